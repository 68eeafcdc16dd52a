#pragma once

#include "Velmor/DataModel/IReadableNamedObjects.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Velmor::DataModel::Objects
{

/** Several named-objects factories seen as one: lookups ask them in the order they were added
    and take the first answer; names are those of every factory in that order. Owns its
    factories; copies clone each of them. One thread at a time. */
class CNamedObjectsFactoryAggregate : public Runtime::IClonableNamedObjectsFactory, public IReadableNamedObjects
{
public:
    CNamedObjectsFactoryAggregate() = default;
    CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
    CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
    ~CNamedObjectsFactoryAggregate() override = default;

    /** Null without asking any factory when the name or the identifier is null. */
    void* GetObject(const char* name, const char* interfaceId, void* extra) const override;
    bool HasObject(const char* name, const char* interfaceId) const override;
    /** The factories' names in their order (empty when none has any). */
    Containers::IConstValueIterator<const char*>* GetNames() const override;
    IClonableNamedObjectsFactory* Clone() const override;
    /** GetObject's answer, each factory asked for a read (GetMetadataObjectToRead). */
    void* GetObjectToRead(const char* name, const char* interfaceId) const override;

    /** Takes over the factory (null is ignored); it is asked after those added before. */
    void Add(Runtime::IClonableNamedObjectsFactory* factory);
    size_t GetCount() const noexcept { return mFactories.size(); }

private:
    std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> mFactories;
};

} // namespace Velmor::DataModel::Objects
