/*
 * Wraps a plain function in a command and an action, so that menus can be filled with lambdas;
 * AddSlotItem builds on MakeSlotMenuAction and puts the result into the menu.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotMenuItems.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/CMenu.h"

namespace Velmor::Audio::PluginHost::Detail
{

namespace
{

/** A menu entry's command: a step of the controller with its argument bound. */
class CSlotMenuCommand final : public Core::ICommand
{
public:
    explicit CSlotMenuCommand(std::function<void()> function) : mFunction(std::move(function)) {}
    void Execute() override
    {
        // An empty std::function throws when called, so an entry without a function does nothing
        // instead.
        if (mFunction)
            mFunction();
    }

private:
    std::function<void()> mFunction;
};

} // namespace

DataModel::Objects::CAction* MakeSlotMenuAction(std::function<void()> function)
{
    return new DataModel::Objects::CAction(new CSlotMenuCommand(std::move(function)), true);
}

int AddSlotItem(GUI::IMenu& menu, const char* name, std::function<void()> function, bool enabled, bool checked)
{
    auto* action = MakeSlotMenuAction(std::move(function));
    action->GetInfo().SetName(name);
    action->SetEnabled(enabled);
    // The tick is set by index, so it can only follow once the item is in the menu.
    const int index = menu.AddItem(action, true, "");
    if (checked)
        menu.CheckItem(index, true);
    return index;
}

} // namespace Velmor::Audio::PluginHost::Detail
