#pragma once

namespace Velmor::Core
{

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
