#pragma once

namespace Velmor::GUI
{
class IEvent;
class IKeyEvent;
} // namespace Velmor::GUI

namespace Velmor::AppEngine
{

/** The keys of a custom widget. True from a key handler: handled, nothing else sees it. */
class ICustomKeyboardHandler
{
public:
    virtual bool HandlesKey(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyDown(const GUI::IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const GUI::IKeyEvent& event) = 0;
    /** The answers of the focus handlers are ignored. */
    virtual bool OnFocusGained(const GUI::IEvent& event) = 0;
    virtual bool OnFocusLost(const GUI::IEvent& event) = 0;
    virtual ~ICustomKeyboardHandler() = default;
};

} // namespace Velmor::AppEngine
