/*
 * Maps joined class and interface identifiers to borrowed factories. Creation looks up the pair
 * and passes both identifiers on to the factory found, which makes the object. The free functions
 * forward to the single instance.
 */
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Runtime
{

CObjectsFactory& CObjectsFactory::GetInstance()
{
    // Built on the first call, so static initialisers in different source files can register in
    // whatever order they run.
    static CObjectsFactory instance;
    return instance;
}

std::string CObjectsFactory::MakeKey(const char* classId, const char* interfaceId)
{
    std::string key(Containers::CTextEqual::NotNull(classId));
    key += '-';
    key += Containers::CTextEqual::NotNull(interfaceId);
    return key;
}

void* CObjectsFactory::CreateObject(const char* classId, const char* interfaceId)
{
    const auto found = mFactories.Find(MakeKey(classId, interfaceId).c_str());
    // A null factory can be registered and occupies its key: the pair then counts as registered,
    // yet creation answers null.
    if (found == mFactories.end() || found->second == nullptr)
        return nullptr;
    return found->second->CreateObject(classId, interfaceId);
}

bool CObjectsFactory::RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return mFactories.emplace(MakeKey(classId, interfaceId), factory).second;
}

bool CObjectsFactory::IsObjectFactoryRegistered(const char* classId, const char* interfaceId) const
{
    return mFactories.Contains(MakeKey(classId, interfaceId).c_str());
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return CObjectsFactory::GetInstance().RegisterObjectFactory(classId, interfaceId, factory);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().CreateObject(classId, interfaceId);
}

bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().IsObjectFactoryRegistered(classId, interfaceId);
}

} // namespace Velmor::Runtime
