#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DVector.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/Events/TIArgEventProvider.h"
#include "Velmor/Graphics/I2DSize.h"

#include <cstdint>

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::GUI
{

class IEvent;

/** A platform object as the framework sees it: a backend window id, or the address of a view
    record. 0 is none. */
using NativeHandle = std::uint64_t;

/** Every object the user sees: a native widget, a light widget or a window. Positions are in
    the parent's coordinates, y down. [main thread] */
class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
    /** The backend window that contains the object (for a window: the window that owns it); 0
        when none. */
    virtual NativeHandle GetNativeWindow() const = 0;
    /** Sets the object's own shown flag; the show event only on a change. */
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;
    /** Shown, and so is every container up to the backend window. */
    virtual bool IsVisible() const = 0;
    virtual Core::IEventProvider& GetShowChangedEvent() = 0;
    virtual void SetPosition(Core::C2DPoint position) = 0;
    virtual void Move(Core::C2DVector vector) = 0;
    virtual Core::C2DPoint GetPosition() const = 0;
    /** Above its siblings. */
    virtual void BringToFront() = 0;
    /** Pixels behind the object can show through it. */
    virtual bool IsTransparent() const = 0;
    /** True takes the keyboard focus, false gives it up. */
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() const = 0;
    virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
    /** Clamped to 0..1 (NaN is 0). */
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
    /** Raised with every input event the object receives. */
    virtual Core::TIArgEventProvider<const IEvent&>& GetEventProvider() = 0;
};

} // namespace Velmor::GUI
