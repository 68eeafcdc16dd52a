#pragma once

#include "Velmor/Containers/IIterator.h"
#include "Velmor/GUI/ISystemObject.h"
#include "Velmor/GUI/IWidgetBase.h"

#include <cstdint>

namespace Velmor::Graphics
{
class I2DDrawer;
}

namespace Velmor::GUI
{

/** A widget backed by a platform view. */
class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
    /** The platform view, 0 while it does not exist. */
    virtual NativeHandle GetNativeHandle() const = 0;
    /** The view moves into the other widget's view. */
    virtual void SetParent(IWidget& parent) = 0;
    /** A new iterator (the caller destroys it) over the widgets of the child views, bottom to
        top; with adopt, child views without a widget get an adapter on the way. */
    virtual Containers::I2WaysIterator<IWidget*>* GetChildren(bool adopt) = 0;
    /** Z-order among the sibling views. */
    virtual void PlaceAbove(IWidget& sibling) = 0;
    virtual void SendToBack() = 0;
    virtual void PlaceBelow(IWidget& sibling) = 0;
    /** Whether the view can become its window's key view (false at creation); apart from
        AcceptsFocus. */
    virtual bool CanTakeFocus() const = 0;
    virtual void SetCanTakeFocus(bool can) = 0;
    virtual Core::C2DPoint GetScreenPosition() const = 0;
    /** Raised when the view has been moved into another backend window. */
    virtual Core::IEventProvider& GetNativeWindowChangedEvent() = 0;
    /** 0 none, 1 card, 2 buffered (1 at creation). Stored only: drawing does not read it. */
    virtual void SetOffscreenMode(std::int32_t mode) = 0;
    /** On, each redraw request also posts one update of the view to the widget's thread.
        Answers the previous setting. */
    virtual bool SetDeferredUpdate(bool deferred) = 0;
    /** Draws the widget's whole view tree into any surface. */
    virtual Graphics::I2DDrawer& GetRecursiveDrawer() = 0;
};

/** A widget that can be created inside a parent. */
class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

} // namespace Velmor::GUI
