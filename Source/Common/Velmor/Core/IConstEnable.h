#pragma once

namespace Velmor::Core
{

class IEventProvider;

/** Read-only view of an enabled state with its change event. */
class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    /** Notified after every real change of the state; owned by the object. */
    virtual IEventProvider* GetEnabledChangedEventProvider() = 0;
    virtual ~IConstEnable() = default;
};

} // namespace Velmor::Core
