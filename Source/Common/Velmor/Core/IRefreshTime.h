#pragma once

namespace Velmor::Core
{

/** The refresh period of a timer-driven object, in milliseconds. */
class IRefreshTime
{
public:
    virtual void SetRefreshTime(int milliseconds) = 0;
    virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() = default;
};

} // namespace Velmor::Core
