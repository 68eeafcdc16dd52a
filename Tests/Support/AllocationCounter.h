#pragma once

#include <cstdint>

namespace Velmor::Testing
{

/** Counts the heap allocations (every form of operator new) made by the current thread; the
    test support library replaces the global operator new of each test binary to do so. */
std::int64_t GetThreadAllocationCount() noexcept;

/** The allocations the current thread made since construction. */
class CAllocationCounter
{
public:
    CAllocationCounter() noexcept : mStart(GetThreadAllocationCount()) {}
    std::int64_t GetCount() const noexcept { return GetThreadAllocationCount() - mStart; }

private:
    std::int64_t mStart;
};

} // namespace Velmor::Testing
