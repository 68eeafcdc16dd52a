#pragma once

#include <cstdint>

namespace Velmor::Testing
{

/** A stand-in until the shared test support lands. Counts the heap allocations (operator new) made by the current thread; this test binary
    replaces the global operator new to do so. */
int64_t GetThreadAllocationCount() noexcept;

/** The allocations the current thread made since construction. */
class CAllocationCounter
{
public:
    CAllocationCounter() noexcept : mStart(GetThreadAllocationCount()) {}
    int64_t GetCount() const noexcept { return GetThreadAllocationCount() - mStart; }

private:
    int64_t mStart;
};

} // namespace Velmor::Testing
