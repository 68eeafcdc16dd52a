#pragma once

#include "Velmor/Core/Geometry/C2DDoubleVector.h"
#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Geometry/C2DVector.h"
#include "Velmor/Graphics/I2DSize.h"

namespace Velmor::Layout
{

class IGroupLayoutCell;
class ILayoutOptions;

/** One node of a layout tree. Sizes travel up (Update re-measures a cell and asks its parent to
    re-measure), positions travel down (Place gives a cell its position and the cell places its
    content). Geometry is integer pixels; -1 in a limit means "not set". */
class ILayoutCell : public virtual Graphics::I2DSize
{
public:
    // Declared again so that the size can be bound as a member of the cell itself.
    Core::C2DSize GetSize() const override = 0;

    /** Removes every child (groups). */
    virtual void Clear() = 0;
    /** UpdateSize, then Place at the absolute position with the local position (0, 0). */
    virtual void PlaceAt(const Core::C2DDoubleVector& absolute) = 0;
    /** PlaceAt the stored absolute position. */
    virtual void ApplyPosition() = 0;
    /** Recomputes the natural size when it is dirty. */
    virtual void UpdateSize() = 0;
    /** Applies the shown state to the widgets of the subtree. */
    virtual void UpdateVisibility() = 0;
    virtual void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) = 0;
    virtual ILayoutCell* GetParent() const = 0;
    /** Called by the group that adds the cell; the options belong to the group's element. */
    virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
    /** Leaves the parent group, which does not destroy the cell. */
    virtual void RemoveFromParent() = 0;
    virtual void SetDisplayed(bool displayed) = 0;
    virtual bool IsDisplayed() const = 0;
    virtual bool IsShownInTree() const = 0;
    /** A value that is not finite is refused. */
    virtual void SetScaling(double scaling) = 0;
    virtual double GetScaling() const = 0;
    virtual double GetTotalScaling() const = 0;
    virtual void SetLayoutEnabled(bool enabled, bool update) = 0;
    virtual bool IsLayoutEnabled() const = 0;
    virtual void Update() = 0;
    /** Answers the previous state. */
    virtual bool EnableNotifications(bool enabled) = 0;
    virtual Core::C2DPoint GetPosition() const = 0;
    virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
    virtual void SetFixedSize(const Core::C2DSize& size) = 0;
    /** Only the height of the size is used. */
    virtual void SetFixedHeight(const Core::C2DSize& size) = 0;
    /** Only the width of the size is used. */
    virtual void SetFixedWidth(const Core::C2DSize& size) = 0;
    virtual void SetMaxSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMaxSize() const = 0;
    virtual void SetMinSize(const Core::C2DSize& size) = 0;
    virtual Core::C2DSize GetMinSize() const = 0;
    virtual Core::C2DVector GetOffset() const = 0;
    virtual void SetOffset(const Core::C2DVector& offset) = 0;
};

/** The cell's size times its scaling, rounded half away from zero; (0, 0) for no cell. */
Core::C2DSize ScaledSize(const ILayoutCell* cell) noexcept;
/** Sets the cell's size from a scaled size (divided by its scaling; (0, 0) for a scaling of 0
    or below). */
void SetScaledSize(ILayoutCell* cell, const Core::C2DSize& size);

} // namespace Velmor::Layout
