#pragma once

#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/GUI/IKeyEventFilter.h"

#include <memory>
#include <unordered_map>

namespace Velmor::GUI
{

/** The key-down (or key-up) listeners of one widget, grouped by the filter that chooses their
    keys (null: all keys). A provider is made on its first request and dropped at the next
    Accepts or Notify once it has no listener. Filters are not owned. [main thread] */
class CKeyEventsManager final : public IKeyEventFilter, public Core::TIArgNotify<const IKeyEvent&>
{
public:
    CKeyEventsManager();
    ~CKeyEventsManager() override;
    CKeyEventsManager(const CKeyEventsManager&) = delete;
    CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;

    /** The same provider for the same filter until it is dropped. */
    Core::TArgEventProvider<const IKeyEvent&>& GetEventProvider(IKeyEventFilter* filter);
    /** Whether a filter with listeners takes the key. */
    bool Accepts(const IKeyEvent& event) override;
    /** Every provider whose filter takes the key notifies its listeners; a listener may delete
        the manager (the widget) or ask for new providers meanwhile. */
    void Notify(const IKeyEvent& event) override;
    /** Providers held, for tests. */
    int GetProviderCount() const { return static_cast<int>(mProviders.size()); }

private:
    using CProvider = Core::TArgEventProvider<const IKeyEvent&>;
    void DropSilentProviders();

    std::unordered_map<IKeyEventFilter*, std::unique_ptr<CProvider>> mProviders;
    /** Set while Notify runs: providers are then not dropped, and the flag tells a running
        Notify that the manager is gone. */
    int mNotifying = 0;
    bool* mDeleted = nullptr;
};

} // namespace Velmor::GUI
