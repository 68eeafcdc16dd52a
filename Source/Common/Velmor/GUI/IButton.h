#pragma once

#include "Velmor/GUI/IWidget.h"

namespace Velmor::GUI
{

/** A push button: a native widget its window's default-button manager can choose, which hears
    of its focus changes (GetFocusChangedEvent). */
class IButton : public virtual IWidget
{
public:
    /** Whether the button is its window's default button (drawn as such, pressed by Return). */
    virtual void SetDefault(bool isDefault) = 0;
    /** Acts as if the user clicked it. */
    virtual void Click() = 0;
};

} // namespace Velmor::GUI
