#pragma once

#include "Velmor/System/Sync/TLazyMTEventProviders.h"

#include <atomic>

namespace Velmor::Audio::Plugin::Detail
{

/** The edit-gesture state of a capture factory. The flag is atomic because other threads read
    it without any lock; begin and end notify only on a real change, on the caller's thread. */
class CFactoryCapture
{
public:
    void Begin()
    {
        if (!mCapturing.exchange(true, std::memory_order_acq_rel))
            mEvents.Notify(kBegin);
    }

    void End()
    {
        if (mCapturing.exchange(false, std::memory_order_acq_rel))
            mEvents.Notify(kEnd);
    }

    bool IsCapturing() const noexcept { return mCapturing.load(std::memory_order_acquire); }
    Core::IEventProvider* GetBeginEvent() { return &mEvents.Get(kBegin); }
    Core::IEventProvider* GetEndEvent() { return &mEvents.Get(kEnd); }
    bool AreEventsMade() const noexcept { return mEvents.AreMade(); }

private:
    static constexpr int kBegin = 0;
    static constexpr int kEnd = 1;
    // An output's gestures are followed by an editor at most.
    System::TLazyMTEventProviders<2> mEvents;
    std::atomic<bool> mCapturing{false};
};

} // namespace Velmor::Audio::Plugin::Detail
