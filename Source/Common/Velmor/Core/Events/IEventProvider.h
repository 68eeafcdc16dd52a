#pragma once

namespace Velmor::Core
{

class ICommand;

/** An event: an ordered list of listener commands. The provider never owns its listeners;
    it destroys one only when RemoveListener is asked to. */
class IEventProvider
{
public:
    static constexpr const char* InterfaceId = "{BC06277B-720E-490E-A863-C52138618F0B}";
    static constexpr const char* InterfaceName = "Core::IEventProvider";

    virtual void AddListener(ICommand* listener) = 0;
    virtual void AddListener(ICommand& listener) = 0;
    /** Removes an entry of the listener; with destroy, also destroys it and nulls the pointer. */
    virtual void RemoveListener(ICommand*& listener, bool destroy) = 0;
    /** Removes every entry of the listener. */
    virtual void PurgeListener(ICommand* listener) = 0;
    virtual ~IEventProvider() = default;
};

} // namespace Velmor::Core
