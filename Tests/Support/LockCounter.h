#pragma once

#include <cstdint>

namespace Velmor::Testing
{

/** Counts the calls of pthread_mutex_lock made by the current thread (std::mutex and the
    framework's critical sections end there); the test support library interposes the function
    in each test binary, beside the allocation counter. */
std::int64_t GetThreadLockCount() noexcept;

/** The locks the current thread took since construction. */
class CLockCounter
{
public:
    CLockCounter() noexcept : mStart(GetThreadLockCount()) {}
    std::int64_t GetCount() const noexcept { return GetThreadLockCount() - mStart; }

private:
    std::int64_t mStart;
};

} // namespace Velmor::Testing
