#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/GUI/IObject.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Velmor::System

namespace Velmor::GUI
{

class ILightWidget;
class IWidget;
class IWindow;

/** Destroys the platform object and keeps the framework object. */
class ISystemObjectDestroy
{
public:
    virtual void Destroy() = 0;
    virtual ~ISystemObjectDestroy() = default;
};

/** Called with the platform handle of an object that has one. */
class INativeHandleVisitor
{
public:
    virtual void Visit(NativeHandle handle) = 0;
    virtual ~INativeHandleVisitor() = default;
};

/** An object backed by a platform object: created in a parent, destroyed, and reached from
    other threads only through its invoker and timers. */
class ISystemObject : public virtual ISystemObjectDestroy
{
public:
    /** Raised after the platform object was created. */
    virtual Core::IEventProvider& GetCreatedEvent() = 0;
    /** Raised when the platform object is destroyed. */
    virtual Core::IEventProvider& GetDestroyedEvent() = 0;
    virtual bool IsCreated() const = 0;
    virtual Core::C2DSize GetClientSize() const = 0;
    /** ((0, 0), size). */
    virtual Core::C2DRectangle GetBounds() const = 0;
    virtual System::ITimerProvider& GetTimerProvider() = 0;
    virtual System::IThreadInvoker& GetThreadInvoker() = 0;
    /** Calls the visitor with the handle when the platform object exists. */
    virtual void VisitNativeHandle(INativeHandleVisitor& visitor) = 0;
};

/** Creation of a platform object inside a parent; each answers whether the object now exists. */
class IChildCreate
{
public:
    /** Into the light widget's native host, at the light widget's place. */
    virtual bool Create(ILightWidget& parent) = 0;
    virtual bool Create(IWidget& parent) = 0;
    /** A widget so created becomes the window's content. */
    virtual bool Create(IWindow& parent) = 0;
    virtual ~IChildCreate() = default;
};

} // namespace Velmor::GUI
