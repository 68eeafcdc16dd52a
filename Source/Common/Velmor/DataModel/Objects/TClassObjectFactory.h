#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Runtime/TypeIds.h"

namespace Velmor::DataModel::Objects
{

/** A metadata item that makes objects of class C seen as interface I under one name: GetObject
    answers a new C (owned by the caller, deleted through I) only for exactly that name and I's
    identifier. Lists no names. */
template <class I, class C>
class TClassObjectFactory final : public Runtime::IClonableNamedObjectsFactory
{
public:
    explicit TClassObjectFactory(const char* name) : mName(name) {}

    void* GetObject(const char* name, const char* interfaceId, void*) const override
    {
        if (!HasObject(name, interfaceId))
            return nullptr;
        I* object = new C();
        return object;
    }
    bool HasObject(const char* name, const char* interfaceId) const override
    {
        return name != nullptr && mName == name &&
               Runtime::AreIdsEqual(interfaceId, Runtime::TTypeIds<I>::GetInterfaceId());
    }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new TClassObjectFactory(mName.GetString()); }

    const char* GetName() const noexcept { return mName.GetString(); }

private:
    Core::CCharString mName;
};

} // namespace Velmor::DataModel::Objects
