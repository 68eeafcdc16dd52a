/*
 * Replaces the global operator new and delete so that a test can count the heap allocations of its
 * own thread. Blocks come from malloc and go back through free in all the forms below, which must
 * stay paired.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// One count per thread needs no lock.
thread_local int64_t tAllocations = 0;

void* Allocate(std::size_t size)
{
    ++tAllocations;
    // malloc may return null for size 0, which would be taken for a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace

int64_t Velmor::Testing::GetThreadAllocationCount() noexcept
{
    return tAllocations;
}

// Only the plain forms: the aligned ones keep the library's pair of new and delete.
void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Does not go through Allocate, whose exception would end the program in a noexcept function.
    ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
