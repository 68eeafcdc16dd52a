#pragma once

namespace Velmor::Core
{

class IEventProvider;

/** An object whose value can change, with the event raised when it does. */
class IValueChangedEventProvider
{
public:
    static constexpr const char* InterfaceId = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
    static constexpr const char* InterfaceName = "Core::IValueChangedEventProvider";

    /** Owned by the object; never null. */
    virtual IEventProvider* GetValueChangedEventProvider() = 0;
    virtual ~IValueChangedEventProvider() = default;
};

} // namespace Velmor::Core
