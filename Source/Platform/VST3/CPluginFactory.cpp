/*
 * Implements the class factory through which a VST3 host lists a module's classes and creates
 * instances of them. Registration stores one entry per class with its descriptions and create
 * function; the info getters read those entries by index, and createInstance searches them by
 * class id. Registration takes no lock, so it has to finish before other threads use the factory.
 * The host's run loop is kept apart from the factory object, in a module-wide pointer behind its
 * own mutex, where code without access to the factory can acquire it.
 */
#include "Platform/VST3/CPluginFactory.h"

#include "Platform/VST3/HostRunLoop.h"
#include "Platform/VST3/IRunLoop.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace Velmor::Platform::VST3
{

namespace
{

// Zeroes the whole target first, then copies at most N - 1 characters, so the result is terminated
// even when the source fills its field without a zero.
template <std::size_t N>
void Widen(char16 (&target)[N], const char8* source, std::size_t sourceSize) noexcept
{
    std::fill(std::begin(target), std::end(target), char16{0});
    // The step through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, where a
    // signed char would give 0xFFE9.
    for (std::size_t i = 0; i + 1 < N && i < sourceSize && source[i] != '\0'; ++i)
        target[i] = static_cast<char16>(static_cast<unsigned char>(source[i]));
}

// Only name, vendor, version and sdkVersion are widened; category and subCategories are copied
// unit for unit.
PClassInfoW Widened(const PClassInfo2& info) noexcept
{
    PClassInfoW wide{};
    std::copy(std::begin(info.cid), std::end(info.cid), wide.cid);
    wide.cardinality = info.cardinality;
    std::copy(std::begin(info.category), std::end(info.category), wide.category);
    Widen(wide.name, info.name, sizeof(info.name));
    wide.classFlags = info.classFlags;
    std::copy(std::begin(info.subCategories), std::end(info.subCategories), wide.subCategories);
    Widen(wide.vendor, info.vendor, sizeof(info.vendor));
    Widen(wide.version, info.version, sizeof(info.version));
    Widen(wide.sdkVersion, info.sdkVersion, sizeof(info.sdkVersion));
    return wide;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mInfo(info)
{
}

CPluginFactory::~CPluginFactory()
{
    // Drops the module's reference to the host's run loop, which would otherwise outlive the
    // factory.
    SetModuleHostContext(nullptr);
    if (mOwnerSlot == nullptr)
        return;
    std::lock_guard lock(*mOwnerSlotLock);
    // The owner may have stored another factory since this one's count reached zero, so the slot
    // is cleared only while it still points here.
    if (*mOwnerSlot == this)
        *mOwnerSlot = nullptr;
}

bool CPluginFactory::RegisterClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    // Refusing null here is what lets createInstance call entry.create without a check.
    if (create == nullptr)
        return false;
    mClasses.push_back(SClass{info, Widened(info), false, create, context});
    return true;
}

bool CPluginFactory::RegisterClass(const PClassInfo& info, CreateFunction create, void* context)
{
    // Value-initialised, so the fields that PClassInfo lacks, such as vendor and version, reach
    // the host empty rather than as stray bytes.
    PClassInfo2 info2{};
    std::copy(std::begin(info.cid), std::end(info.cid), info2.cid);
    info2.cardinality = info.cardinality;
    std::copy(std::begin(info.category), std::end(info.category), info2.category);
    std::copy(std::begin(info.name), std::end(info.name), info2.name);
    return RegisterClass(info2, create, context);
}

bool CPluginFactory::RegisterClass(const PClassInfoW& info, CreateFunction create, void* context)
{
    if (create == nullptr)
        return false;
    // The 8-bit description stays empty and the unicode mark keeps the 8-bit getters from serving
    // it. info16 is filled for both kinds of class, so createInstance can compare ids there alone.
    mClasses.push_back(SClass{PClassInfo2{}, info, true, create, context});
    return true;
}

tresult CPluginFactory::queryInterface(const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (IsSameId(interfaceId, FUnknown::iid) || IsSameId(interfaceId, IPluginFactory::iid) ||
        IsSameId(interfaceId, IPluginFactory2::iid) || IsSameId(interfaceId, IPluginFactory3::iid))
    {
        // One object, one vtable: every factory generation is the same pointer.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Raises the count only from a nonzero value. A plain increment could turn 0 into 1 while the
// destructor is already running and hand out a dying object.
bool CPluginFactory::TryAddRef() noexcept
{
    uint32 count = mRefCount.load(std::memory_order_relaxed);
    // A failed exchange reloads count with the current value, so each retry tests for zero again.
    while (count != 0)
        if (mRefCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
            return true;
    return false;
}

uint32 CPluginFactory::release()
{
    // Release ordering publishes this thread's writes and acquire lets the last owner see those of
    // the others before it deletes. The result is kept in a local because the member is gone after
    // the delete.
    const uint32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = mInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

const CPluginFactory::SClass* CPluginFactory::FindClass(int32 index) const noexcept
{
    if (index < 0 || static_cast<std::size_t>(index) >= mClasses.size())
        return nullptr;
    // Points into the vector, so a later RegisterClass that reallocates would leave it dangling.
    return &mClasses[static_cast<std::size_t>(index)];
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const SClass* entry = FindClass(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = PClassInfo{};
    // The caller's record has already been cleared, so a kResultFalse answer comes with an empty
    // description, not old contents.
    if (entry->unicode)
        return kResultFalse;
    std::copy(std::begin(entry->info8.cid), std::end(entry->info8.cid), info->cid);
    info->cardinality = entry->info8.cardinality;
    std::copy(std::begin(entry->info8.category), std::end(entry->info8.category), info->category);
    std::copy(std::begin(entry->info8.name), std::end(entry->info8.name), info->name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const SClass* entry = FindClass(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = PClassInfo2{};
    if (entry->unicode)
        return kResultFalse;
    *info = entry->info8;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const SClass* entry = FindClass(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = entry->info16;
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || interfaceId == nullptr)
        return kInvalidArgument;
    // The first entry with a matching id decides the outcome. A duplicate registered later is
    // never reached, even when the first one fails to create.
    for (const SClass& entry : mClasses)
    {
        if (!IsSameId(cid, entry.info16.cid))
            continue;
        FUnknown* instance = nullptr;
        try
        {
            instance = entry.create(entry.context);
        }
        catch (const std::bad_alloc&)
        {
            // What a new instance reads (its default preset, its model) must not end the host.
            return kOutOfMemory;
        }
        catch (...)
        {
            return kInternalError;
        }
        if (instance == nullptr)
            return kNoInterface;
        // The new object arrives with one reference and a successful query adds the host's.
        // Releasing the first leaves the host as sole owner, or destroys the object when the query
        // failed.
        const tresult result = instance->queryInterface(interfaceId, obj);
        instance->release();
        if (result != kResultOk || *obj == nullptr)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    // A host's run loop, when it offers one, drives editors opened before any frame.
    SetModuleHostContext(context);
    return kResultOk;
}

namespace
{

// The run loop of the factory's host context (kept here, beside the factory, which every module
// compiles).
std::mutex gRunLoopLock;
// Owns the one reference that queryInterface added, until SetModuleHostContext replaces it.
IRunLoop* gRunLoop = nullptr;

} // namespace

// Queries the new context before taking the lock and releases the old run loop after dropping it.
// Both calls enter host code, which could deadlock on this non-recursive mutex if it called back
// in. A null context, or one without a run loop, clears the stored pointer.
void SetModuleHostContext(FUnknown* context)
{
    void* found = nullptr;
    if (context != nullptr && context->queryInterface(IRunLoop::iid.data(), &found) != kResultOk)
        found = nullptr;
    IRunLoop* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(gRunLoopLock);
        previous = gRunLoop;
        gRunLoop = static_cast<IRunLoop*>(found);
    }
    if (previous != nullptr)
        previous->release();
}

// Takes the reference under the lock, since another thread could otherwise swap out and release
// the run loop between the read and the addRef. The caller must release a non-null result.
IRunLoop* AcquireModuleHostRunLoop()
{
    std::lock_guard<std::mutex> lock(gRunLoopLock);
    if (gRunLoop != nullptr)
        gRunLoop->addRef();
    return gRunLoop;
}

} // namespace Velmor::Platform::VST3
