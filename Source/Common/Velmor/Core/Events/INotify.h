#pragma once

namespace Velmor::Core
{

/** Raises a notification without saying what changed. */
class INotify
{
public:
    virtual void Notify() = 0;
    virtual ~INotify() = default;
};

} // namespace Velmor::Core
