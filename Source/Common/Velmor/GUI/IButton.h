#pragma once

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::GUI
{

/** A push button as its window's default-button manager sees it. Only the operations the
    manager needs so far; the widget interfaces it belongs under come with the native widgets. */
class IButton
{
public:
    /** Raised when the button gains or loses the keyboard focus. */
    virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
    /** Whether the button is its window's default button (drawn as such, pressed by Return). */
    virtual void SetDefault(bool isDefault) = 0;
    /** Acts as if the user clicked it. */
    virtual void Click() = 0;
    virtual ~IButton() = default;
};

} // namespace Velmor::GUI
