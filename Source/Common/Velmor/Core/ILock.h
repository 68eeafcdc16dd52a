#pragma once

namespace Velmor::Core
{

/** A lock that one thread at a time holds. */
class ILock
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ILock() = default;
};

} // namespace Velmor::Core
