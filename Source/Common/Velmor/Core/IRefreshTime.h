#pragma once

namespace Velmor::Core
{

/** The period at which timer-driven objects refresh unless told otherwise: the skin's value
    refreshes, capture proxies and links all tick at it, so an edit shows within one period. */
inline constexpr int kDefaultRefreshPeriodMs = 50;

/** The refresh period of a timer-driven object, in milliseconds. */
class IRefreshTime
{
public:
    static constexpr const char* InterfaceId = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
    static constexpr const char* InterfaceName = "Core::IRefreshTime";

    virtual void SetRefreshTime(int milliseconds) = 0;
    virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() = default;
};

} // namespace Velmor::Core
