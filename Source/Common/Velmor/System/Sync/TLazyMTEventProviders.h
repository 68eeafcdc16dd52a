#pragma once

#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>
#include <memory>

namespace Velmor::System
{

/** The N guarded event providers of an object that most often nobody listens to (an output
    nobody shows, a gesture nobody follows): made together when one is first asked for, on the
    thread that asks, never the audio thread. Two threads asking first both make them and one
    keeps its own. A notice before that has nobody to go to: it does nothing and allocates
    nothing, so an audio thread may raise it. */
template <int N>
class TLazyMTEventProviders
{
public:
    TLazyMTEventProviders() = default;
    TLazyMTEventProviders(const TLazyMTEventProviders&) = delete;
    TLazyMTEventProviders& operator=(const TLazyMTEventProviders&) = delete;
    ~TLazyMTEventProviders() { delete[] mProviders.load(std::memory_order_acquire); }

    CMTEventProvider& Get(int index)
    {
        CMTEventProvider* providers = mProviders.load(std::memory_order_acquire);
        if (providers == nullptr)
        {
            std::unique_ptr<CMTEventProvider[]> made(new CMTEventProvider[N]);
            // Release: a notifying thread that finds the pointer finds the providers built.
            if (mProviders.compare_exchange_strong(providers, made.get(), std::memory_order_acq_rel,
                                                   std::memory_order_acquire))
                providers = made.release();
        }
        return providers[index];
    }

    void Notify(int index)
    {
        if (CMTEventProvider* providers = mProviders.load(std::memory_order_acquire))
            providers[index].Notify();
    }

    bool AreMade() const noexcept { return mProviders.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<CMTEventProvider*> mProviders{nullptr};
};

} // namespace Velmor::System
