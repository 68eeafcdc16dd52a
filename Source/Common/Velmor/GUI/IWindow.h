#pragma once

#include "Velmor/GUI/ISystemObject.h"

#include <functional>

namespace Velmor::GUI
{

class CDefaultButtonManager;
class IWidget;

/** A window backed by a platform window. */
class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    /** The backend window, 0 while it does not exist. */
    virtual NativeHandle GetNativeHandle() const = 0;
    /** Raises the window above the others and gives it the keyboard. */
    virtual void ShowOnTop() = 0;
    /** Raised when the window closes after the user asked to close it. */
    virtual Core::IEventProvider& GetUserCloseEvent() = 0;
    /** Raised when the window is moved or resized. */
    virtual Core::IEventProvider& GetFrameChangedEvent() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() const = 0;
    virtual IWidget* GetContent() const = 0;
    /** The widget filling the window; owned, it is deleted with the window or its successor. */
    virtual void SetContent(IWidget& content, bool owned) = 0;
    virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
    /** Escape destroys the window before its keyboard target sees the key. */
    virtual void SetCloseOnEscape(bool close) = 0;
    /** The backend window that owns this one (0: none). */
    virtual void SetParent(NativeHandle parent) = 0;
    /** Runs the window's modal loop until EndModal or the window closes: for programs of our
        own that run their loop themselves, never inside a host's call. */
    virtual void DoModal() = 0;
    /** Shows the window modal and returns at once: made now if it was not (owned by parent),
        while it is up our other windows take no input from the user, and onClose runs on a
        later turn of the run loop once it was closed (EndModal, the close box, Escape, or its
        backend window destroyed). The window must live until then; deleted first, it drops
        onClose. False when the window cannot be made. */
    virtual bool DoModalAsync(NativeHandle parent, std::function<void()> onClose) = 0;
    virtual void EndModal() = 0;
    /** On, the modal loop starts from the run loop soon after; off ends it. */
    virtual void SetModal(bool modal) = 0;
};

/** A window that can be created inside a parent. */
class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
};

} // namespace Velmor::GUI
