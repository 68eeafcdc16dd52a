#pragma once

#include "Velmor/GUI/Private/BackendEvents.h"

namespace Velmor::GUI
{
class IKeyboardTarget;
class IMouseTarget;
} // namespace Velmor::GUI

namespace Velmor::GUI::Private
{

/** What a native widget gives the dispatcher of its view's input. */
class INativeInputClient
{
public:
    virtual IMouseTarget& GetNativeMouseTarget() = 0;
    virtual IKeyboardTarget& GetNativeKeyboardTarget() = 0;
    /** Whether the widget takes the mouse at that point of its view. */
    virtual bool AcceptsMouseAt(Core::C2DPoint point) = 0;
    /** Whether a key filter of the widget takes a key its keyboard target did not. */
    virtual bool KeyFiltersAccept(IKeyEvent& event, bool down) = 0;
    virtual void NotifyKeyFilters(IKeyEvent& event, bool down) = 0;
    /** The platform's own handling of what the widget did not take (for a plug-in's view: the
        host's). */
    virtual void DefaultProc(INativeEvent& event) = 0;
    /** The mouse-over flag changed. */
    virtual void OnMouseOverChanged(bool over) = 0;
    /** A left or right drag that the mouse target did not handle: the widget may start a drag of
        its drag sources. */
    virtual void OnUnhandledDrag(IMouseEvent&) {}
    /** Every left press and release, before the targets see it (drag sources note the press). */
    virtual void OnLeftButton(IMouseEvent&, bool) {}
    virtual ~INativeInputClient() = default;
};

/** Turns a view's backend input into the toolkit's handler calls: clicks and double clicks from
    the derived click count, mouse enter, hover and leave, modifier changes as key events (Alt,
    Shift, Ctrl, Cmd in that order), special keys also as characters, and keys nobody takes to the
    default handling. [main thread] only. */
class CNativeInputDispatcher
{
public:
    explicit CNativeInputDispatcher(INativeInputClient& client) : mClient(client) {}

    void Dispatch(const SBackendInput& input);

    bool IsMouseOver() const { return mMouseOver; }
    /** A view covering the widget took the mouse: the flag is cleared and OnMouseLeave sent, so
        that what the widget shows as hovered is left too. */
    void CoveredByOtherView(const SBackendInput& input);
    std::uint32_t GetButtons() const { return mButtons; }

private:
    void ButtonDown(const SBackendInput& input);
    void ButtonUp(const SBackendInput& input);
    void Motion(const SBackendInput& input);
    void Leave(const SBackendInput& input);
    void LeaveWidget();
    void KeyDown(const SBackendInput& input);
    void KeyUp(const SBackendInput& input);
    void Modifiers(const SBackendInput& input);

    INativeInputClient& mClient;
    CClickCounter mClicks;
    std::uint32_t mButtons = 0; // as the widget saw them
    std::uint32_t mModifiers = 0;
    bool mMouseOver = false;
    bool mPressedInside = false;
};

} // namespace Velmor::GUI::Private
