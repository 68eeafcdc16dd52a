/*
 * Presents a list of owned factories as a single one by passing each request along the list.
 * Lookups stop at the first factory that answers, so an earlier factory hides a later one's object
 * of the same name and interface. Names are gathered from the whole list instead.
 */
#include "Velmor/DataModel/Objects/CNamedObjectsFactoryAggregate.h"

#include "Velmor/Containers/TConstValueIteratorStdMux.h"
#include "Velmor/DataModel/MetadataItems.h"

namespace Velmor::DataModel::Objects
{

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
    : IClonableNamedObjectsFactory()
{
    // Cloning in list order keeps the precedence of lookups the same in the copy.
    mFactories.reserve(other.mFactories.size());
    for (const auto& factory : other.mFactories)
        Add(factory->Clone());
}

void* CNamedObjectsFactoryAggregate::GetObject(const char* name, const char* interfaceId, void* extra) const
{
    if (name == nullptr || interfaceId == nullptr)
        return nullptr;
    for (const auto& factory : mFactories)
    {
        if (void* object = factory->GetObject(name, interfaceId, extra))
            return object;
    }
    return nullptr;
}

void* CNamedObjectsFactoryAggregate::GetObjectToRead(const char* name, const char* interfaceId) const
{
    if (name == nullptr || interfaceId == nullptr)
        return nullptr;
    for (const auto& factory : mFactories)
    {
        if (void* object = GetMetadataObjectToRead(*factory, name, interfaceId))
            return object;
    }
    return nullptr;
}

bool CNamedObjectsFactoryAggregate::HasObject(const char* name, const char* interfaceId) const
{
    // Only the identifier is checked here; unlike in GetObject, a null name is passed on to the
    // factories.
    if (interfaceId == nullptr)
        return false;
    for (const auto& factory : mFactories)
    {
        if (factory->HasObject(name, interfaceId))
            return true;
    }
    return false;
}

// The result is never null, even without factories; a factory that returns null for its names is
// skipped. The caller owns the iterator.
Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::GetNames() const
{
    auto names = std::make_unique<Containers::TConstValueIteratorStdMux<const char*>>();
    for (const auto& factory : mFactories)
    {
        std::unique_ptr<Containers::IConstValueIterator<const char*>> own(factory->GetNames());
        if (own)
            names->Add(std::move(own));
    }
    return names.release();
}

Runtime::IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
    return new CNamedObjectsFactoryAggregate(*this);
}

void CNamedObjectsFactoryAggregate::Add(Runtime::IClonableNamedObjectsFactory* factory)
{
    // The list's unique_ptr owns the factory from here on, so the caller must not delete it.
    if (factory != nullptr)
        mFactories.emplace_back(factory);
}

} // namespace Velmor::DataModel::Objects
