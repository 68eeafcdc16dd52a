#pragma once

namespace Velmor::Core
{
class IEventProvider;
}
namespace Velmor::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Velmor::DataModel
{

/** What a model object is: display name, comment, metadata and the event raised when any of
    them changes. Text getters never answer null. */
class IConstObjectInfo
{
public:
    static constexpr const char* InterfaceId = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
    static constexpr const char* InterfaceName = "DataModel::IConstObjectInfo";

    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    /** The info's own metadata, null when none; it stays the info's. */
    virtual const Runtime::IClonableNamedObjectsFactory* GetMetadata() const = 0;
    virtual Core::IEventProvider* GetEventProvider() const = 0;
    virtual ~IConstObjectInfo() = default;
};

} // namespace Velmor::DataModel
