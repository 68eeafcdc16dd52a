#pragma once

#include <cstddef>

namespace Velmor::Core
{

/** Storage source of an Array that must not take its memory from the general heap. */
class IArrayAllocator
{
public:
    /** Raw storage of the given size, suitably aligned for any element type; null on failure. */
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Free(void* data, std::size_t bytes) = 0;
    /** Called after every Free, so that the allocator can tidy up. */
    virtual void AfterFree() = 0;
    virtual ~IArrayAllocator() = default;
};

} // namespace Velmor::Core
