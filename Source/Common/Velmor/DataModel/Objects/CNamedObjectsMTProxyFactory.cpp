#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"

#include "Velmor/Core/IValueChangedEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/CEventProviderMTProxy.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/CPostedRelay.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/System/CMTEventProvider.h"
#include "Velmor/System/IThreadInvoker.h"

#include <atomic>
#include <string>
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
    CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker& sourceInvoker,
                          System::IThreadInvoker* localInvoker)
        : mSource(&source),
          mSourceInvoker(&sourceInvoker),
          mLocalInvoker(localInvoker),
          mNotifyCommand(this, &CConstObjectInfoProxy::NotifyIfDirty),
          mReadCommand(this, &CConstObjectInfoProxy::ReadFromSource),
          mRelay(new CPostedRelay(mNotifyCommand))
    {
        mSourceInvoker->Invoke(new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::ConnectToSource),
                               true);
    }

    ~CConstObjectInfoProxy() override
    {
        mSourceInvoker->Invoke(
            new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::DisconnectFromSource), true);
        mRelay->Detach();
        mRelay->Release();
    }

    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;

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
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return mCopy.GetMetadata(); }
    Core::IEventProvider* GetEventProvider() const override { return &mChangeEvent; }

private:
    void ReadIfDirty() const
    {
        if (mDirty.load(std::memory_order_acquire))
            mSourceInvoker->Invoke(&mReadCommand, false);
    }

    void ConnectToSource()
    {
        mSourceListener = new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnSourceChanged);
        mSource->GetEventProvider()->AddListener(mSourceListener);
        ReadFromSource();
    }

    void DisconnectFromSource() { mSource->GetEventProvider()->RemoveListener(mSourceListener, true); }

    void ReadFromSource()
    {
        mCopy.CopyNameAndCommentFrom(*mSource);
        mCopy.AttachMetadata(mSource->GetMetadata(), false);
        mDirty.store(false, std::memory_order_release);
    }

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
        if (mDirty.load(std::memory_order_acquire))
            mChangeEvent.Notify();
    }

    const IConstObjectInfo* mSource;
    System::IThreadInvoker* mSourceInvoker;
    CObjectInfo mCopy;
    System::IThreadInvoker* mLocalInvoker;
    mutable System::CMTEventProvider mChangeEvent;
    Core::ICommand* mSourceListener = nullptr;
    std::atomic<bool> mDirty{true};
    Core::TCommand<CConstObjectInfoProxy> mNotifyCommand;
    mutable Core::TCommand<CConstObjectInfoProxy> mReadCommand;
    CPostedRelay* mRelay;
};

/** The value-changed event of an object of another thread, re-raised on the local thread. */
class CValueChangedEventProviderMTProxy : public Core::IValueChangedEventProvider
{
public:
    CValueChangedEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* localInvoker,
                                      System::IThreadInvoker& sourceInvoker)
        : mProxy(source, localInvoker, sourceInvoker)
    {
    }

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mProxy; }

private:
    CEventProviderMTProxy mProxy;
};

struct CProxyCreatorEntry
{
    CNamedObjectsMTProxyFactory::Creator creator = nullptr;
    CNamedObjectsMTProxyFactory::Destroyer destroyer = nullptr;
    // What the source must answer for a proxy to be made.
    const char* sourceInterfaceId = nullptr;
};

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
    return static_cast<IConstObjectInfo*>(new CConstObjectInfoProxy(*info, sourceInvoker, localInvoker));
}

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

using CRegistry = std::unordered_map<std::string, CProxyCreatorEntry>;

void Register(CRegistry& registry, const char* interfaceId, CProxyCreatorEntry entry)
{
    if (interfaceId == nullptr || *interfaceId == '\0')
        return;
    registry.emplace(interfaceId, entry); // the first entry of an identifier stays
}

CRegistry BuildRegistry()
{
    CRegistry registry;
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

const CProxyCreatorEntry* FindEntry(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    const CRegistry& registry = GetRegistry();
    auto found = registry.find(interfaceId);
    return found != registry.end() ? &found->second : nullptr;
}

} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(const Runtime::CDynamicObjectsDictionary& objects,
                                                         System::IThreadInvoker& sourceInvoker)
    : mObjects(&objects), mSourceInvoker(&sourceInvoker)
{
    GetRegistry();
}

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

bool CNamedObjectsMTProxyFactory::HasObject(const char* name, const char* interfaceId) const
{
    Runtime::IDynamicObject* source = name != nullptr ? mObjects->GetObject(name) : nullptr;
    const CProxyCreatorEntry* entry = FindEntry(interfaceId);
    return source != nullptr && entry != nullptr && entry->creator != nullptr &&
           source->QueryInterface(entry->sourceInterfaceId) != nullptr;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::GetNames() const
{
    return mObjects->CreateNamesIterator();
}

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
