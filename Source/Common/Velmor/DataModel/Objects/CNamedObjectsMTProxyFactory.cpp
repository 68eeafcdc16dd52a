/*
 * Lets one thread use the objects of a dictionary that another thread owns, through proxies that
 * do their work on the source thread. The factory finds the object by name and a creator by
 * interface identifier; the creator asks the object for the interface it needs and wraps it.
 * Source and invokers are borrowed, so they must outlive the proxies. Proxies leave the factory as
 * void*, so a creator casts to the exact interface first, and DestroyObject needs the same
 * identifier to cast back. The table of creators is built once and shared by every factory.
 */
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"

#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CEventProviderMTProxy.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/CPostedRelay.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/CaptureObjectMTProxies.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectProxy.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <atomic>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace Velmor::DataModel::Objects
{

namespace
{

/** An object info of another thread: name and comment are copied there when a reader finds
    the copy out of date; the metadata is the source's own object. Its change event fires on
    the local thread (at once on the source's notifying thread without a local invoker). */
class CConstObjectInfoProxy : public IConstObjectInfo
{
public:
    // Returns only after ConnectToSource has run on the source thread, so the copy is filled and
    // the listener attached before anyone can read the proxy.
    CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker& sourceInvoker,
                          System::IThreadInvoker* localInvoker)
        : mSource(&source),
          mSourceInvoker(&sourceInvoker),
          mLocalInvoker(localInvoker),
          mNotifyCommand(this, &CConstObjectInfoProxy::NotifyIfDirty),
          mReadCommand(this, &CConstObjectInfoProxy::ReadFromSource),
          mRelay(new CPostedRelay(mNotifyCommand))
    {
        // A command made with new is passed with true, the member command in ReadIfDirty with
        // false, because the member must survive for the next read.
        mSourceInvoker->Invoke(new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::ConnectToSource),
                               true);
    }

    ~CConstObjectInfoProxy() override
    {
        // The listener goes first, so that no source change can reach the relay once it is
        // detached and released.
        mSourceInvoker->Invoke(
            new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::DisconnectFromSource), true);
        mRelay->Detach();
        mRelay->Release();
    }

    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;

    // The text belongs to mCopy, so a later refresh, started by either text getter, may replace
    // it.
    const char* GetName() const override
    {
        ReadIfDirty();
        return mCopy.GetName();
    }
    const char* GetComment() const override
    {
        ReadIfDirty();
        return mCopy.GetComment();
    }
    // Does not refresh: this is the pointer taken at the last read, so metadata swapped in the
    // source shows only after a later refresh.
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return mCopy.GetMetadata(); }
    Core::IEventProvider* GetEventProvider() const override { return &mChangeEvent; }

private:
    // A clean copy costs one atomic load and no thread switch; with a dirty one the caller waits
    // until the source thread has refilled it.
    void ReadIfDirty() const
    {
        if (mDirty.load(std::memory_order_acquire))
            mSourceInvoker->Invoke(&mReadCommand, false);
    }

    // Runs on the source thread. Listening starts before the first read, so a change cannot slip
    // in unnoticed between the two.
    void ConnectToSource()
    {
        mSourceListener = new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnSourceChanged);
        mSource->GetEventProvider()->AddListener(mSourceListener);
        ReadFromSource();
    }

    // Runs on the source thread, as the adding of the listener did.
    void DisconnectFromSource() { mSource->GetEventProvider()->RemoveListener(mSourceListener, true); }

    // Runs on the source thread. The flag is lowered last and with release order, so a reader
    // whose acquire load sees false also sees the finished copy.
    void ReadFromSource()
    {
        mCopy.CopyNameAndCommentFrom(*mSource);
        mCopy.AttachMetadata(mSource->GetMetadata(), false);
        mDirty.store(false, std::memory_order_release);
    }

    // The flag is raised before the post. The other way round, the local thread could run
    // NotifyIfDirty first, find false and drop the event.
    void OnSourceChanged()
    {
        mDirty.store(true, std::memory_order_release);
        if (mLocalInvoker != nullptr)
            mRelay->PostTo(*mLocalInvoker);
        else
            mChangeEvent.Notify();
    }

    // A reader that refreshed the copy in the meantime has seen the change already.
    void NotifyIfDirty()
    {
        // If two posted changes are both pending and a listener reads the name during the first
        // event, the flag is false by the second, which then raises nothing. If nobody reads, the
        // flag stays true and the second event is raised as well.
        if (mDirty.load(std::memory_order_acquire))
            mChangeEvent.Notify();
    }

    const IConstObjectInfo* mSource;
    System::IThreadInvoker* mSourceInvoker;
    // Written on the source thread by ReadFromSource and read by the getters after their check of
    // mDirty.
    CObjectInfo mCopy;
    System::IThreadInvoker* mLocalInvoker;
    mutable System::CMTEventProvider mChangeEvent;
    Core::ICommand* mSourceListener = nullptr;
    // Starts true; the first ReadFromSource lowers it before the constructor returns.
    std::atomic<bool> mDirty{true};
    // Must be declared ahead of mRelay, whose initializer takes this command: members are built in
    // the order of declaration.
    Core::TCommand<CConstObjectInfoProxy> mNotifyCommand;
    // Mutable because const getters hand it to the invoker; the same command serves each refresh.
    mutable Core::TCommand<CConstObjectInfoProxy> mReadCommand;
    CPostedRelay* mRelay;
};

/** The value-changed event of an object of another thread, re-raised on the local thread. */
class CValueChangedEventProviderMTProxy : public Core::IValueChangedEventProvider
{
public:
    // Mind the order: the local invoker comes before the source invoker here, unlike in
    // CConstObjectInfoProxy.
    CValueChangedEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* localInvoker,
                                      System::IThreadInvoker& sourceInvoker)
        : mProxy(source, localInvoker, sourceInvoker)
    {
    }

    // Answers the same event object on each call, so a listener can be removed through a later
    // call.
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mProxy; }

private:
    CEventProviderMTProxy mProxy;
};

/** Runs a callable; lives on the caller's stack for one Invoke. */
template <class F>
class TCallCommand : public Core::ICommand
{
public:
    explicit TCallCommand(F& function) : mFunction(function) {}
    void Execute() override { mFunction(); }

private:
    // Only a reference, so the callable must outlive the command; in InvokeOn both last until
    // Invoke has returned.
    F& mFunction;
};

// For a lambda written in the call, F is the lambda type itself; for a named callable, F is a
// reference type, which remove_reference_t strips before it becomes the template argument.
template <class F>
void InvokeOn(System::IThreadInvoker& invoker, F&& function)
{
    TCallCommand<std::remove_reference_t<F>> command(function);
    // The command lives on this stack, so it is passed with false and Invoke must be done with it
    // on return.
    invoker.Invoke(&command, false);
}

/** Restores the value of an object of another thread: the read runs there, on the caller's
    holder, while the caller waits. One call at a time. */
class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize
{
public:
    CValueDeSerializeProxy(Serialization::IValueDeSerialize& target, System::IThreadInvoker& sourceInvoker)
        : mTarget(&target), mSourceInvoker(&sourceInvoker)
    {
    }

    bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
    {
        // Holder and result travel through members, as the lambda captures only this. Two
        // overlapping calls would overwrite each other's holder and result.
        mPending = &holder;
        InvokeOn(*mSourceInvoker, [this] {
            if (mPending != nullptr)
                mResult = mTarget->DeSerializeValue(*mPending);
        });
        return mResult;
    }

private:
    Serialization::IValueDeSerialize* mTarget;
    System::IThreadInvoker* mSourceInvoker;
    const Serialization::IReadDataHolder* mPending = nullptr;
    bool mResult = false;
};

/** Writes the value of an object of another thread, there, through the caller's holder. */
class CValueSerializeProxy : public virtual Serialization::IValueSerialize
{
public:
    CValueSerializeProxy(const Serialization::IValueSerialize& target, System::IThreadInvoker& sourceInvoker)
        : mTarget(&target), mSourceInvoker(&sourceInvoker)
    {
    }

    bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
    {
        // The same hand-over as in DeSerializeValue; the method is const, hence the mutable holder
        // pointer and result.
        mPending = &holder;
        InvokeOn(*mSourceInvoker, [this] {
            if (mPending != nullptr)
                mResult = mTarget->SerializeValue(*mPending);
        });
        return mResult;
    }

private:
    const Serialization::IValueSerialize* mTarget;
    System::IThreadInvoker* mSourceInvoker;
    mutable Serialization::IWriteDataHolder* mPending = nullptr;
    mutable bool mResult = false;
};

// Joins both directions. The interfaces are inherited virtually, so the overrides in the two base
// proxies also implement IValueSerializable. Each base has its own holder pointer and result, so a
// read and a write do not share them.
class CValueSerializableProxy : public CValueDeSerializeProxy,
                                public CValueSerializeProxy,
                                public virtual Serialization::IValueSerializable
{
public:
    CValueSerializableProxy(Serialization::IValueSerializable& target, System::IThreadInvoker& sourceInvoker)
        : CValueDeSerializeProxy(target, sourceInvoker), CValueSerializeProxy(target, sourceInvoker)
    {
    }
};

// One row of the table. With a null creator or destroyer, the factory treats the identifier as
// unknown for that operation.
struct CProxyCreatorEntry
{
    CNamedObjectsMTProxyFactory::Creator creator = nullptr;
    CNamedObjectsMTProxyFactory::Destroyer destroyer = nullptr;
    // What the source must answer for a proxy to be made.
    const char* sourceInterfaceId = nullptr;
};

// The pointer must have been an I* when it became void*. Any other base of the same proxy may lie
// at another address, and the delete would then go through a wrong pointer.
template <class I>
void DestroyAs(void* object)
{
    delete static_cast<I*>(object);
}

void* CreateObjectInfoProxy(Runtime::IDynamicObject& source, const char* interfaceId,
                            System::IThreadInvoker* localInvoker, System::IThreadInvoker& sourceInvoker)
{
    auto* info = static_cast<const IConstObjectInfo*>(source.QueryInterface(interfaceId));
    if (info == nullptr)
        return nullptr;
    // Cast to the interface before it turns into void*, because DestroyAs<IConstObjectInfo> casts
    // back from exactly that type.
    return static_cast<IConstObjectInfo*>(new CConstObjectInfoProxy(*info, sourceInvoker, localInvoker));
}

// Answers null, with nothing allocated, both when the source lacks the interface and when its
// provider has no event.
void* CreateValueChangedProxy(Runtime::IDynamicObject& source, const char* interfaceId,
                              System::IThreadInvoker* localInvoker, System::IThreadInvoker& sourceInvoker)
{
    auto* provider = static_cast<Core::IValueChangedEventProvider*>(source.QueryInterface(interfaceId));
    Core::IEventProvider* event = provider != nullptr ? provider->GetValueChangedEventProvider() : nullptr;
    if (event == nullptr)
        return nullptr;
    return static_cast<Core::IValueChangedEventProvider*>(
        new CValueChangedEventProviderMTProxy(*event, localInvoker, sourceInvoker));
}

/** The proxies of one kind of model object, read-only or writable. Each answers two
    identifiers: the object interface and the proxy interface, one object either way. A writable
    proxy is made only for a writable source. */
template <class IInfo, bool Writable>
struct TModelObjectProxies
{
    using Kind = TCaptureObjectKind<IInfo>;
    using TIConst = TIConstCaptureObject<typename Kind::ValueType, IInfo>;
    using TI = TICaptureObject<typename Kind::ValueType, IInfo>;
    using CInfo = typename Kind::InfoClass;
    using IObject = std::conditional_t<Writable, TI, TIConst>;
    using IProxy = std::conditional_t<Writable, TICaptureObjectProxy<TIConst, TI>, TIConstCaptureObjectProxy<TIConst>>;
    using CProxy = std::conditional_t<Writable, TCaptureObjectMTProxy<TI, TIConst, CInfo>,
                                      TConstCaptureObjectMTProxy<TIConst, CInfo>>;

    // Also the interface the source is asked for, whichever of the two identifiers the caller
    // requested.
    static constexpr const char* ObjectId = Writable ? Kind::ObjectId : Kind::ConstObjectId;
    static constexpr const char* ProxyId = Writable ? Kind::ProxyId : Kind::ConstProxyId;

    // A request for ProxyId sets asProxy, yet the source is queried for ObjectId; the new proxy is
    // then returned as IProxy. A request for ObjectId takes the same path and returns IObject.
    static void* Create(Runtime::IDynamicObject& source, const char* interfaceId, System::IThreadInvoker* localInvoker,
                        System::IThreadInvoker& sourceInvoker)
    {
        // Needs a non-null identifier; FindEntry turns null away before a creator is called.
        const std::string_view requested(interfaceId);
        const bool asProxy = requested == ProxyId;
        if (!asProxy && requested != ObjectId)
            return nullptr;
        auto* object = static_cast<IObject*>(source.QueryInterface(ObjectId));
        if (object == nullptr)
            return nullptr;
        CProxy* proxy;
        // The two constructors take different arguments, so only the fitting branch may be
        // compiled. The writable proxy receives its source twice, as the object to read and as the
        // object to write.
        if constexpr (Writable)
            proxy = new CProxy(*object, object, localInvoker, sourceInvoker);
        else
            proxy = new CProxy(*object, localInvoker, sourceInvoker);
        // The two interfaces may have different addresses inside one proxy, so the cast has to
        // match the destroyer registered for the requested identifier.
        return asProxy ? static_cast<void*>(static_cast<IProxy*>(proxy))
                       : static_cast<void*>(static_cast<IObject*>(proxy));
    }

    // Both entries share Create and the source interface, but each has the destroyer for its own
    // pointer type.
    static void Register(std::unordered_map<std::string, CProxyCreatorEntry>& registry)
    {
        registry.emplace(ObjectId, CProxyCreatorEntry{&Create, &DestroyAs<IObject>, ObjectId});
        registry.emplace(ProxyId, CProxyCreatorEntry{&Create, &DestroyAs<IProxy>, ObjectId});
    }
};

// The local invoker stays unnamed because these proxies raise no event; they only carry calls to
// the source thread.
template <class I, class CProxy>
void* CreateSerializationProxy(Runtime::IDynamicObject& source, const char* interfaceId, System::IThreadInvoker*,
                               System::IThreadInvoker& sourceInvoker)
{
    auto* target = static_cast<I*>(source.QueryInterface(interfaceId));
    return target != nullptr ? static_cast<I*>(new CProxy(*target, sourceInvoker)) : nullptr;
}

using CRegistry = std::unordered_map<std::string, CProxyCreatorEntry>;

// A null or empty identifier gets no entry, so a later lookup of it finds nothing.
void Register(CRegistry& registry, const char* interfaceId, CProxyCreatorEntry entry)
{
    if (interfaceId == nullptr || *interfaceId == '\0')
        return;
    registry.emplace(interfaceId, entry); // the first entry of an identifier stays
}

// Five kinds, each writable and read-only with two identifiers, make 20 entries, and the five
// single interfaces bring the table to at most 25. Should two identifiers be equal, the earlier
// registration wins, so the order of these calls matters.
CRegistry BuildRegistry()
{
    CRegistry registry;
    TModelObjectProxies<IConstParamInfo, true>::Register(registry);
    TModelObjectProxies<IConstParamInfo, false>::Register(registry);
    TModelObjectProxies<IConstStringInfo, true>::Register(registry);
    TModelObjectProxies<IConstStringInfo, false>::Register(registry);
    TModelObjectProxies<IConstCurveInfo, true>::Register(registry);
    TModelObjectProxies<IConstCurveInfo, false>::Register(registry);
    TModelObjectProxies<IConstSurfaceInfo, true>::Register(registry);
    TModelObjectProxies<IConstSurfaceInfo, false>::Register(registry);
    TModelObjectProxies<IConstCustomPropertyInfo, true>::Register(registry);
    TModelObjectProxies<IConstCustomPropertyInfo, false>::Register(registry);
    Register(registry, Serialization::IValueDeSerialize::InterfaceId,
             {&CreateSerializationProxy<Serialization::IValueDeSerialize, CValueDeSerializeProxy>,
              &DestroyAs<Serialization::IValueDeSerialize>, Serialization::IValueDeSerialize::InterfaceId});
    Register(registry, Serialization::IValueSerialize::InterfaceId,
             {&CreateSerializationProxy<Serialization::IValueSerialize, CValueSerializeProxy>,
              &DestroyAs<Serialization::IValueSerialize>, Serialization::IValueSerialize::InterfaceId});
    Register(registry, Serialization::IValueSerializable::InterfaceId,
             {&CreateSerializationProxy<Serialization::IValueSerializable, CValueSerializableProxy>,
              &DestroyAs<Serialization::IValueSerializable>, Serialization::IValueSerializable::InterfaceId});
    Register(registry, IConstObjectInfo::InterfaceId,
             {&CreateObjectInfoProxy, &DestroyAs<IConstObjectInfo>, IConstObjectInfo::InterfaceId});
    Register(registry, Core::IValueChangedEventProvider::InterfaceId,
             {&CreateValueChangedProxy, &DestroyAs<Core::IValueChangedEventProvider>,
              Core::IValueChangedEventProvider::InterfaceId});
    return registry;
}

// Written once, on first use from any thread; only read afterwards.
const CRegistry& GetRegistry()
{
    static const CRegistry registry = BuildRegistry();
    return registry;
}

// Null is refused first because the lookup builds a std::string from the identifier. The pointer
// stays valid since the table no longer changes once built.
const CProxyCreatorEntry* FindEntry(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    const CRegistry& registry = GetRegistry();
    auto found = registry.find(interfaceId);
    return found != registry.end() ? &found->second : nullptr;
}

} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary& objects,
                                                         System::IThreadInvoker& sourceInvoker)
    : mObjects(&objects), mSourceInvoker(&sourceInvoker)
{
    // Builds the table now if no earlier call has, so that later lookups find it ready.
    GetRegistry();
}

// An unknown name, an unknown identifier and a source without the interface all end in null.
// localInvoker must have been a System::IThreadInvoker* when it became void*, as it is cast back
// unchecked.
void* CNamedObjectsMTProxyFactory::GetObject(const char* name, const char* interfaceId, void* localInvoker) const
{
    Runtime::IDynamicObject* source = name != nullptr ? mObjects->GetObject(name) : nullptr;
    if (source == nullptr)
        return nullptr;
    const CProxyCreatorEntry* entry = FindEntry(interfaceId);
    if (entry == nullptr || entry->creator == nullptr)
        return nullptr;
    return entry->creator(*source, interfaceId, static_cast<System::IThreadInvoker*>(localInvoker), *mSourceInvoker);
}

// Asks the source for the entry's sourceInterfaceId, not for interfaceId: for a proxy identifier
// the source has to offer the object interface.
bool CNamedObjectsMTProxyFactory::HasObject(const char* name, const char* interfaceId) const
{
    Runtime::IDynamicObject* source = name != nullptr ? mObjects->GetObject(name) : nullptr;
    const CProxyCreatorEntry* entry = FindEntry(interfaceId);
    return source != nullptr && entry != nullptr && entry->creator != nullptr &&
           source->QueryInterface(entry->sourceInterfaceId) != nullptr;
}

// The names are not filtered: a listed name can still yield null from GetObject for a given
// identifier.
Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::GetNames() const
{
    return mObjects->CreateNamesIterator();
}

// Pass the identifier that was given to GetObject, because it selects the type through which the
// object is deleted. A null object with a known identifier is accepted and answers true.
bool CNamedObjectsMTProxyFactory::DestroyObject(void* object, const char* interfaceId) const
{
    const CProxyCreatorEntry* entry = FindEntry(interfaceId);
    if (entry == nullptr || entry->destroyer == nullptr)
        return false;
    if (object != nullptr)
        entry->destroyer(object);
    return true;
}

} // namespace Velmor::DataModel::Objects
