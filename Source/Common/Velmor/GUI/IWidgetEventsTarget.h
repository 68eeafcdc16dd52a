#pragma once

namespace Velmor::GUI
{

class IEnableEvent;
class IEvent;
class IPositionEvent;
class ISizeEvent;
class IWindowCreateEvent;

/** The platform notifications of a native widget or window. */
class IWidgetBaseEventsTarget
{
public:
    /** After every change of the view's frame, followed by OnMove. */
    virtual void OnSize(ISizeEvent& event) = 0;
    virtual void OnMove(IPositionEvent& event) = 0;
    /** The view was enabled or disabled. */
    virtual void OnEnable(IEnableEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    /** Right after the platform object was created; false makes the creation fail. */
    virtual bool OnCreate(IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(IEvent& event) = 0;
    /** The view has been moved into another backend window. */
    virtual void OnNativeEvent(IEvent& event) = 0;
};

/** The handler a widget or window has unless it answers another: does nothing and accepts
    creation. */
class CNativeWidgetEventsHandler final : public IWidgetEventsTarget
{
public:
    void OnSize(ISizeEvent&) override {}
    void OnMove(IPositionEvent&) override {}
    void OnEnable(IEnableEvent&) override {}
    bool OnCreate(IWindowCreateEvent&) override { return true; }
    void OnDestroy(IEvent&) override {}
    void OnNativeEvent(IEvent&) override {}
};

/** Passes every notification on to the next handler (not owned, never null). A widget that
    wants the notifications derives from it, answers itself as its handler and binds the next
    one to the handler it would otherwise have answered; its overrides do their work and then
    call these. */
class CWidgetEventsTarget : public IWidgetEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget& next) : mNext(&next) {}

    void OnSize(ISizeEvent& event) override { mNext->OnSize(event); }
    void OnMove(IPositionEvent& event) override { mNext->OnMove(event); }
    void OnEnable(IEnableEvent& event) override { mNext->OnEnable(event); }
    bool OnCreate(IWindowCreateEvent& event) override { return mNext->OnCreate(event); }
    void OnDestroy(IEvent& event) override { mNext->OnDestroy(event); }
    void OnNativeEvent(IEvent& event) override { mNext->OnNativeEvent(event); }

private:
    IWidgetEventsTarget* mNext;
};

} // namespace Velmor::GUI
