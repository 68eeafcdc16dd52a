#pragma once

namespace Velmor::Containers
{

/** Anything with a number of elements. */
class IConstCount
{
public:
    virtual int GetCount() const = 0;
    virtual ~IConstCount() = default;
};

} // namespace Velmor::Containers
