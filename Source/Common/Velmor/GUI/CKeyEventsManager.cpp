/*
 * Sends a key event to the listeners of each filter that accepts it, with one provider per filter
 * made on request. Accepts and Notify first discard providers nobody listens to. Notify is built
 * to survive its listeners: nested calls, new providers and even deletion of the manager.
 */
#include "Velmor/GUI/CKeyEventsManager.h"

#include <vector>

namespace Velmor::GUI
{

CKeyEventsManager::CKeyEventsManager()
{
    mProviders.max_load_factor(1.0f);
    mProviders.rehash(16);
}

CKeyEventsManager::~CKeyEventsManager()
{
    // Reaches the innermost running Notify through a flag on its stack, which outlives this
    // object.
    if (mDeleted != nullptr)
        *mDeleted = true;
}

Core::TArgEventProvider<const IKeyEvent&>& CKeyEventsManager::GetEventProvider(IKeyEventFilter* filter)
{
    std::unique_ptr<CProvider>& provider = mProviders[filter];
    if (provider == nullptr)
        provider = std::make_unique<CProvider>();
    return *provider;
}

void CKeyEventsManager::DropSilentProviders()
{
    // A running Notify holds raw provider pointers, so nothing may be erased until the outermost
    // call ends.
    if (mNotifying > 0)
        return;
    std::erase_if(mProviders, [](const auto& entry) { return !entry.second->HasListeners(); });
}

bool CKeyEventsManager::Accepts(const IKeyEvent& event)
{
    DropSilentProviders();
    for (const auto& [filter, provider] : mProviders)
        if (provider->HasListeners() && (filter == nullptr || filter->Accepts(event)))
            return true;
    return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event)
{
    DropSilentProviders();
    if (mProviders.empty())
        return;
    // Chosen before any listener runs: listeners may add providers, which rehashes the map.
    std::vector<CProvider*> chosen;
    for (const auto& [filter, provider] : mProviders)
        if (provider->HasListeners() && (filter == nullptr || filter->Accepts(event)))
            chosen.push_back(provider.get());
    bool deleted = false;
    bool* outer = mDeleted;
    mDeleted = &deleted;
    ++mNotifying;
    for (CProvider* provider : chosen)
    {
        provider->Notify(event);
        // Members are gone now: pass the news to the enclosing Notify and leave without touching
        // them.
        if (deleted)
        {
            if (outer != nullptr)
                *outer = true;
            return;
        }
    }
    --mNotifying;
    mDeleted = outer;
}

} // namespace Velmor::GUI
