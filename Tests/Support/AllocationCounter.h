#pragma once

#include <cstdint>

namespace Velmor::Testing
{

/** Counts the heap allocations (every form of operator new) made by the current thread; the
    test support library replaces the global operator new of each test binary to do so. */
std::int64_t GetThreadAllocationCount() noexcept;

/** The bytes those allocations asked for. */
std::int64_t GetThreadAllocatedBytes() noexcept;

/** The allocations the current thread made since construction. */
class CAllocationCounter
{
public:
    CAllocationCounter() noexcept : mStart(GetThreadAllocationCount()), mStartBytes(GetThreadAllocatedBytes()) {}
    std::int64_t GetCount() const noexcept { return GetThreadAllocationCount() - mStart; }
    std::int64_t GetBytes() const noexcept { return GetThreadAllocatedBytes() - mStartBytes; }

private:
    std::int64_t mStart;
    std::int64_t mStartBytes;
};

} // namespace Velmor::Testing
