#pragma once

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::Runtime
{
class INamedObjectsFactory;
}

namespace Velmor::DataModel
{

class IConstObjectInfo;

/** Decides which model objects and which of their metadata items take part when a data stream
    is written or read. The context is the stream's named attributes (may be null); its
    "ApplicativeContext" names the situation ("Preset", "Undo", ...). */
class IDataModelPersistencyPolicy
{
public:
    virtual bool ShouldSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                                        const Runtime::INamedObjectsFactory& metadata, const char* itemName) const = 0;
    /** By default the same answer as ShouldSaveMetadataItem (through the virtual table). */
    virtual bool ShouldLoadMetadataItem(const Containers::IConstNamedAttributes* context,
                                        const Runtime::INamedObjectsFactory& metadata, const char* itemName) const
    {
        return ShouldSaveMetadataItem(context, metadata, itemName);
    }
    virtual bool ShouldSaveObject(const Containers::IConstNamedAttributes* context,
                                  const IConstObjectInfo* info) const = 0;
    virtual bool ShouldLoadObject(const Containers::IConstNamedAttributes* context,
                                  const IConstObjectInfo* info) const = 0;
    virtual ~IDataModelPersistencyPolicy() = default;
};

} // namespace Velmor::DataModel
