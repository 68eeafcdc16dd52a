#pragma once

#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/GUI/IWidget.h"

namespace Velmor::AppEngine
{

/** Creates a native widget inside its parent when the parent opens, just above the sibling (at
    the back without one). Owns none of them; without a widget or parent it answers false.
    P is GUI::ILightWidget, GUI::IWidget or GUI::IWindow. [main thread] */
template <class P>
class TOpenWidgetCommand final : public Core::TIReturnCommand<bool>
{
public:
    TOpenWidgetCommand(GUI::ICreatableWidget* widget, P* parent, GUI::IWidget* sibling)
        : mWidget(widget), mParent(parent), mSibling(sibling)
    {
    }

    bool Execute() override
    {
        if (mWidget == nullptr || mParent == nullptr)
            return false;
        const bool created = mWidget->Create(*mParent);
        // The z-order is set whatever the creation answered: a later opening keeps it.
        if (mSibling != nullptr && mSibling != mWidget)
            mWidget->PlaceAbove(*mSibling);
        else
            mWidget->SendToBack();
        return created;
    }

private:
    GUI::ICreatableWidget* mWidget;
    P* mParent;
    GUI::IWidget* mSibling;
};

} // namespace Velmor::AppEngine
