/*
 * Keeps two running totals for each thread, the calls to operator new and the bytes they asked
 * for. Every replaced form adds to both totals and then calls the definition that dlsym finds
 * after this one, looked up on the first use of that form. The totals are not reset here, so a
 * caller measures a stretch of code by subtracting two readings taken on the same thread, as
 * CAllocationCounter does.
 */
#include "Support/AllocationCounter.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

// Each replacement counts, then hands the request to the next definition in the process: the
// sanitizer's when one is loaded (so it still checks that new and delete match), else the
// standard library's. operator delete is left alone, so every pair stays the library's own.

namespace
{
// Thread-local, so counting needs no lock and other threads' allocations don't show up. The
// constant initialisers mean no constructor has to run inside operator new.
thread_local std::int64_t tAllocations = 0;
thread_local std::int64_t tAllocatedBytes = 0;

// The cast is unchecked: Function must match the signature that the mangled symbol encodes.
template <class Function>
Function Next(const char* symbol) noexcept
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (found == nullptr)
    {
        std::fputs("AllocationCounter: no operator new to forward to\n", stderr);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

using PlainNew = void* (*)(std::size_t);
using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
using AlignedNew = void* (*)(std::size_t, std::align_val_t);
using AlignedNothrowNew = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept;
} // namespace

std::int64_t Velmor::Testing::GetThreadAllocationCount() noexcept
{
    return tAllocations;
}

std::int64_t Velmor::Testing::GetThreadAllocatedBytes() noexcept
{
    return tAllocatedBytes;
}

void* operator new(std::size_t size)
{
    // The "m" in the mangled name is unsigned long, so the lookup relies on std::size_t being that
    // type.
    static const PlainNew next = Next<PlainNew>("_Znwm");
    // Counted before forwarding, so a request that then throws is included. Plain requests of 24
    // and 8 bytes add 2 and 32.
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size);
}
void* operator new[](std::size_t size)
{
    static const PlainNew next = Next<PlainNew>("_Znam");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size);
}
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
    // A null result goes back to the caller unchanged, with the totals already raised.
    static const NothrowNew next = Next<NothrowNew>("_ZnwmRKSt9nothrow_t");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    static const NothrowNew next = Next<NothrowNew>("_ZnamRKSt9nothrow_t");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    static const AlignedNew next = Next<AlignedNew>("_ZnwmSt11align_val_t");
    ++tAllocations;
    // Adds the size asked for without alignment padding: 100 bytes aligned to 64 add 100.
    tAllocatedBytes += std::int64_t(size);
    return next(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    static const AlignedNew next = Next<AlignedNew>("_ZnamSt11align_val_t");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    static const AlignedNothrowNew next = Next<AlignedNothrowNew>("_ZnwmSt11align_val_tRKSt9nothrow_t");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size, alignment, tag);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    static const AlignedNothrowNew next = Next<AlignedNothrowNew>("_ZnamSt11align_val_tRKSt9nothrow_t");
    ++tAllocations;
    tAllocatedBytes += std::int64_t(size);
    return next(size, alignment, tag);
}
