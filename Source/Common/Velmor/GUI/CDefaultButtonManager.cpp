/*
 * Keeps one push button marked as default by listening to focus changes: each registration gets a
 * command that calls SetDefaultButton for its button. The entries own these commands, which stay
 * registered as listeners until RemoveAll purges them.
 */
#include "Velmor/GUI/CDefaultButtonManager.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/GUI/IButton.h"

#include <algorithm>

namespace Velmor::GUI
{

CDefaultButtonManager::~CDefaultButtonManager()
{
    RemoveAll();
}

void CDefaultButtonManager::AddButton(IButton& button)
{
    auto command = std::make_unique<CButtonFocusCommand>(*this, button);
    button.GetFocusChangedEvent().AddListener(command.get());
    mEntries.push_back({&button, std::move(command)});
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (button == nullptr)
    {
        mDefaultButton = nullptr;
        return;
    }
    // Adding only unknown buttons keeps repeated focus changes from piling up listeners.
    const bool managed =
        std::any_of(mEntries.begin(), mEntries.end(), [button](const SEntry& entry) { return entry.button == button; });
    if (!managed)
        AddButton(*button);
    // Off comes before on, so choosing the current default again leaves it switched on.
    if (mDefaultButton != nullptr)
        mDefaultButton->SetDefault(false);
    button->SetDefault(true);
    mDefaultButton = button;
}

void CDefaultButtonManager::RemoveAll()
{
    // Listeners go first, because clearing the entries destroys the commands.
    for (SEntry& entry : mEntries)
        entry.button->GetFocusChangedEvent().PurgeListener(entry.command.get());
    mEntries.clear();
    // The buttons may go next: a default kept here would be told SetDefault after its end.
    mDefaultButton = nullptr;
}

} // namespace Velmor::GUI
