#pragma once

#include <cstddef>

namespace Velmor::Core
{

/** Read-only bytes and their count; the owner destroys it through this interface. */
class IConstBuffer
{
public:
    virtual const unsigned char* GetData() const = 0;
    virtual std::size_t GetSize() const = 0;
    virtual ~IConstBuffer() = default;
};

} // namespace Velmor::Core
