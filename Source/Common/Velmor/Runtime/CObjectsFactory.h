#pragma once

#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Runtime/TObjectFactory.h"
#include "Velmor/Runtime/TypeIds.h"

namespace Velmor::Runtime
{

/** The process-wide class registry: factories keyed by class identifier, "-" and interface
    identifier. Filled by static initialisers on the loading thread and only read afterwards,
    so lookups from any thread need no lock. Factories are borrowed (static objects). */
class CObjectsFactory
{
public:
    /** The one registry, created on first use and destroyed at process exit. */
    static CObjectsFactory& GetInstance();

    /** A new object of the class seen as the interface (the caller owns it), or null. */
    virtual void* CreateObject(const char* classId, const char* interfaceId);
    virtual ~CObjectsFactory() = default;

    /** False, keeping the first factory, when the pair is already registered. */
    bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
    bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId) const;

    /** The key text: class identifier, "-", interface identifier (null counts as empty). */
    static std::string MakeKey(const char* classId, const char* interfaceId);

private:
    CObjectsFactory() = default;

    Containers::TTextHashMap<IObjectFactory*> mFactories;
};

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
void* CreateObject(const char* classId, const char* interfaceId);
bool IsObjectFactoryRegistered(const char* classId, const char* interfaceId);

/** A new object of class classId seen as interface I, or null. */
template <class I>
I* CreateTypedObject(const char* classId)
{
    return static_cast<I*>(CreateObject(classId, TTypeIds<I>::GetInterfaceId()));
}

/** Registers class C under interface I with a function-local static factory; call it from a
    static initialiser at the end of the file that defines C, once per interface. */
template <class C, class I>
bool RegisterClass()
{
    static TObjectFactory<C, I> factory;
    return RegisterObjectFactory(TTypeIds<C>::GetClassId(), TTypeIds<I>::GetInterfaceId(), &factory);
}

} // namespace Velmor::Runtime
