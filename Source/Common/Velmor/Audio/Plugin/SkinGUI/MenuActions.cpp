/*
 * Wraps plain functions in actions, so that menu code can add an item from a lambda in one call.
 */
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"

#include "Velmor/GUI/IMenu.h"

namespace Velmor::Audio::Plugin
{

DataModel::Objects::CAction* MakeAction(const char* name, std::function<void()> function, bool enabled)
{
    auto* action = new DataModel::Objects::CAction(new CFunctionCommand(std::move(function)), true);
    action->GetInfo().SetName(name);
    action->SetEnabled(enabled);
    return action;
}

int AddFunctionItem(GUI::IMenu& menu, const char* name, std::function<void()> function, bool enabled, bool checked)
{
    const int index = menu.AddItem(MakeAction(name, std::move(function), enabled), true, "");
    // CheckItem takes the index AddItem answered, so the item must be in the menu first.
    if (checked)
        menu.CheckItem(index, true);
    return index;
}

} // namespace Velmor::Audio::Plugin
