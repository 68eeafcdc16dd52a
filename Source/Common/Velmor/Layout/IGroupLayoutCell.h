#pragma once

#include "Velmor/Core/Geometry/Align.h"
#include "Velmor/Layout/ILayoutCell.h"

#include <cstdint>

namespace Velmor::Layout
{

class CLayoutOptions;

/** A cell that holds and arranges children. */
class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    /** Adds a child with a copy of the options; owned 1 makes the group destroy it. Answers the
        options of the new element, null for a null child. */
    virtual ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int32_t owned) = 0;
    virtual void RemoveCell(ILayoutCell* cell, bool destroy) = 0;
    virtual void SetInsertionPoint(ILayoutCell* cell) = 0;
    virtual ILayoutCell* GetInsertionPoint() const = 0;
    virtual void SetFitWidth(bool fit) = 0;
    virtual void SetFitHeight(bool fit) = 0;
    virtual void SetExplicitSize(const Core::C2DSize& size) = 0;
    virtual void SetInternalAlign(int32_t hAlign, int32_t vAlign) = 0;
    virtual void SetInternalHAlign(int32_t align) = 0;
    virtual Core::Align::EHAlign GetInternalHAlign() const = 0;
    virtual void SetInternalVAlign(int32_t align) = 0;
    virtual Core::Align::EVAlign GetInternalVAlign() const = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() const = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() const = 0;
};

} // namespace Velmor::Layout
