#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <map>
#include <memory>
#include <string>

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::Runtime
{
class INamedObjectsFactory;
class IDynamicObjectsDictionary;
} // namespace Velmor::Runtime

namespace Velmor::DataModel
{
class IDataModelPersistencyPolicy;
}

namespace Velmor::AppEngine
{

/** One metadata item seen as a dynamic object: each interface is asked of the metadata once and
    the answer (null included) remembered; the objects it got are released with the proxy. The
    metadata is borrowed and must outlive the proxy. Model thread. */
class CMetadataItemPersistentProxy final : public Runtime::IDynamicObject
{
public:
    CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata, const char* itemName);
    ~CMetadataItemPersistentProxy() override;
    CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
    CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;

private:
    struct SAnswer
    {
        void* object = nullptr;
        void (*release)(void*) = nullptr;
    };

    std::map<std::string, SAnswer> mAnswers;
    const Runtime::INamedObjectsFactory* mMetadata;
    Core::CCharString mItemName;
};

/** Fills the dictionary with a proxy (owned) per metadata item that the policy (may be null)
    lets the context save and that can be written; true when at least one was added. */
bool AddMetadataItemsForSaving(const Runtime::INamedObjectsFactory& metadata,
                               Runtime::IDynamicObjectsDictionary& dictionary,
                               const Containers::IConstNamedAttributes* context,
                               const DataModel::IDataModelPersistencyPolicy* policy);
/** The same for items the context may load and that can be read. */
bool AddMetadataItemsForLoading(const Runtime::INamedObjectsFactory& metadata,
                                Runtime::IDynamicObjectsDictionary& dictionary,
                                const Containers::IConstNamedAttributes* context,
                                const DataModel::IDataModelPersistencyPolicy* policy);

} // namespace Velmor::AppEngine
