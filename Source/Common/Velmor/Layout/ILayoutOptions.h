#pragma once

#include "Velmor/Core/Geometry/Align.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Layout
{

/** How one child sits in its group: alignment, an explicit position, a size relative to the
    group's inner area and a share of its free space. Setters notify the changed event only on a
    real change. */
class ILayoutOptions
{
public:
    virtual void SetVAlign(int align) = 0;
    virtual void SetHAlign(int align) = 0;
    /** Also marks the position as set: from then on it is used. */
    virtual void SetHPosition(int position) = 0;
    virtual void SetVPosition(int position) = 0;
    /** Fractions of the parent's inner size; negative = not set. A value that is not finite is
        refused. */
    virtual void SetWidth(float width) = 0;
    virtual void SetHeight(float height) = 0;
    virtual void SetFlex(float flex) = 0;
    virtual Core::Align::EVAlign GetVAlign() const = 0;
    virtual Core::Align::EHAlign GetHAlign() const = 0;
    virtual int GetHPosition() const = 0;
    virtual int GetVPosition() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual float GetFlex() const = 0;
    virtual Core::IEventProvider* GetChangedEvent() = 0;
    virtual ~ILayoutOptions() = default;
};

} // namespace Velmor::Layout
