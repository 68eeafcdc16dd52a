#pragma once

#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>

namespace Velmor::System
{

/** A lock joined with a flag that its owner reads and writes while holding or after trying the
    lock (the processing lock and its "active" flag). The flag is atomic so that a reader that
    did not get the lock still reads a whole value. */
class CLockableBool : public CCriticalSection
{
public:
    explicit CLockableBool(bool initialValue = false) : mValue(initialValue) {}

    bool GetValue() const { return mValue.load(std::memory_order_relaxed); }
    void SetValue(bool value) { mValue.store(value, std::memory_order_relaxed); }

private:
    std::atomic<bool> mValue;
};

} // namespace Velmor::System
