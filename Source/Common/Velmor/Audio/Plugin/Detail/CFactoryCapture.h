#pragma once

#include "Velmor/System/Sync/CMTEventProvider.h"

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
            mBegin.Notify();
    }

    void End()
    {
        if (mCapturing.exchange(false, std::memory_order_acq_rel))
            mEnd.Notify();
    }

    bool IsCapturing() const noexcept { return mCapturing.load(std::memory_order_acquire); }
    Core::IEventProvider* GetBeginEvent() noexcept { return &mBegin; }
    Core::IEventProvider* GetEndEvent() noexcept { return &mEnd; }

private:
    System::CMTEventProvider mBegin;
    System::CMTEventProvider mEnd;
    std::atomic<bool> mCapturing{false};
};

} // namespace Velmor::Audio::Plugin::Detail
