#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/VST3/IPluginFactory3.h"

namespace Velmor::Platform::VST3
{

/** A module's class factory: the factory information and the classes registered with their
    create functions. Reference counted, starting at 1; the last release destroys it. Classes are
    registered before the factory is handed to a host; the rest may be called from any thread. */
class CPluginFactory final : public IPluginFactory3
{
public:
    /** Answers a new object with one reference, or null; the factory queries it for the host's
        interface and drops that reference. */
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    /** An 8-bit class; the UTF-16 description is its texts widened byte by byte. */
    bool RegisterClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);
    bool RegisterClass(const PClassInfo& info, CreateFunction create, void* context = nullptr);
    /** A UTF-16 class: getClassInfo and getClassInfo2 answer kResultFalse for it. */
    bool RegisterClass(const PClassInfoW& info, CreateFunction create, void* context = nullptr);

    /** A pointer that refers to this factory without a reference, cleared when it is destroyed.
        The slot is cleared under slotLock, which its owner also holds while it reads the slot, so
        a factory being destroyed on another thread is never handed out (see TryAddRef). */
    void SetOwnerSlot(CPluginFactory** slot, std::mutex& slotLock) noexcept
    {
        mOwnerSlot = slot;
        mOwnerSlotLock = &slotLock;
    }
    /** Adds a reference unless the last one is already gone (the factory is being destroyed);
        false then, and the caller must not use the factory. */
    bool TryAddRef() noexcept;

    tresult queryInterface(const TUID interfaceId, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString interfaceId, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

private:
    struct SClass
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        bool unicode;
        CreateFunction create;
        void* context;
    };

    ~CPluginFactory();
    const SClass* FindClass(int32 index) const noexcept;

    PFactoryInfo mInfo;
    std::vector<SClass> mClasses;
    std::atomic<uint32> mRefCount{1};
    CPluginFactory** mOwnerSlot = nullptr;
    std::mutex* mOwnerSlotLock = nullptr;
};

} // namespace Velmor::Platform::VST3
