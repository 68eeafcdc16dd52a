#pragma once

#include "Velmor/Runtime/INamedObjectsFactory.h"

namespace Velmor::Runtime
{
class CDynamicObjectsDictionary;
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Velmor::Runtime

namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::DataModel::Objects
{

/** Serves the objects of a dictionary that another thread owns: for a name and an interface
    identifier it answers a new thread-safe proxy of that object for the caller's thread, never
    the object itself. The extra argument of GetObject is the caller's thread invoker
    (System::IThreadInvoker*, may be null: the proxy is then polled on reads). Proxies are made
    by a process-wide table of creators, one per interface identifier.

    Cheap to build; owns nothing. Dictionary and source invoker are borrowed. Building and
    releasing a proxy waits for the source thread. */
class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
    /** Makes a proxy of source for interfaceId, or null. */
    using Creator = void* (*)(Runtime::IDynamicObject& source, const char* interfaceId,
                              System::IThreadInvoker* localInvoker, System::IThreadInvoker& sourceInvoker);
    /** Releases a non-null proxy through the interface interfaceId names. */
    using Destroyer = void (*)(void* object);

    CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary& objects,
                                System::IThreadInvoker& sourceInvoker);

    /** A new proxy, owned by the caller (release it with DestroyObject or through the
        interface's own teardown); null when the name, a creator for the identifier or the
        source's interface is missing. */
    void* GetObject(const char* name, const char* interfaceId, void* localInvoker) const override;
    /** Whether GetObject would answer a proxy, without making one. */
    bool HasObject(const char* name, const char* interfaceId) const override;
    Containers::IConstValueIterator<const char*>* GetNames() const override;
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const { return GetNames(); }

    /** Releases object through the interface interfaceId names; false for an identifier the
        factory does not make. */
    bool DestroyObject(void* object, const char* interfaceId) const;

private:
    const Runtime::IConstDynamicObjectsDictionary* mObjects;
    System::IThreadInvoker* mSourceInvoker;
};

} // namespace Velmor::DataModel::Objects
