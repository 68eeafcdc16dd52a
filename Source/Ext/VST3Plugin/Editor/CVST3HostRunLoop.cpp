/*
 * Forwards descriptor and timer registrations to the host's run loop. Each registration creates a
 * counted wrapper that the host calls and that passes the call on to the GUI handler; the maps
 * keep the wrapper together with one reference. Unregistering always goes in the same order: cut
 * the wrapper off from its handler, tell the host, release the reference. A wrapper the host still
 * holds afterwards does nothing when called.
 */
#include "Ext/VST3Plugin/Editor/CVST3HostRunLoop.h"

#include <atomic>

namespace VelmorExt::VST3Plugin::Detail
{

using namespace Velmor::Platform::VST3;
using Velmor::GUI::IHostDescriptorHandler;
using Velmor::GUI::IHostTimerHandler;

namespace
{

/** Reference counting of the small handler objects: a host may keep one a little longer. */
template <class Interface>
class TRefCounted : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, Interface::iid))
        {
            *obj = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(mRefCount.fetch_add(1) + 1); }
    uint32 release() override
    {
        // The count comes from the subtraction itself. Reading mRefCount again could touch an
        // object that another holder has just deleted.
        const int32 count = mRefCount.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return static_cast<uint32>(count);
    }

protected:
    // Virtual because release deletes through this base, while the object is one of the derived
    // handlers.
    virtual ~TRefCounted() = default;

private:
    // Starts at 1 for the creator, whose reference passes to the map once registration succeeds.
    std::atomic<int32> mRefCount{1};
};

} // namespace

class CVST3HostRunLoop::CEventHandler final : public TRefCounted<IEventHandler>
{
public:
    CEventHandler(IHostDescriptorHandler* handler, int descriptor) : mHandler(handler), mDescriptor(descriptor) {}
    void onFDIsSet(FileDescriptor fd) override
    {
        if (mHandler != nullptr && fd == mDescriptor)
            mHandler->OnDescriptorReadable(fd);
    }
    void Forget() { mHandler = nullptr; }

private:
    IHostDescriptorHandler* mHandler;
    int mDescriptor;
};

class CVST3HostRunLoop::CTimerHandler final : public TRefCounted<ITimerHandler>
{
public:
    explicit CTimerHandler(IHostTimerHandler* handler) : mHandler(handler) {}
    void onTimer() override
    {
        if (mHandler != nullptr)
            mHandler->OnHostTimer();
    }
    void Forget() { mHandler = nullptr; }

private:
    IHostTimerHandler* mHandler;
};

CVST3HostRunLoop::CVST3HostRunLoop(IRunLoop* loop) : mLoop(loop)
{
}

CVST3HostRunLoop::~CVST3HostRunLoop()
{
    // Each call erases all entries of the handler it is given, so the first entry changes until
    // the map is empty. The host's loop is released last because the unregistering still calls it.
    while (!mEvents.empty())
        (void)UnregisterDescriptor(mEvents.begin()->first);
    while (!mTimers.empty())
        (void)UnregisterTimer(mTimers.begin()->first);
    if (mLoop != nullptr)
        mLoop->release();
}

bool CVST3HostRunLoop::RegisterDescriptor(IHostDescriptorHandler* handler, int descriptor)
{
    if (mLoop == nullptr || handler == nullptr || descriptor < 0)
        return false;
    auto* event = new CEventHandler(handler, descriptor);
    if (mLoop->registerEventHandler(event, descriptor) != kResultOk)
    {
        // Gives up the creator's reference, which deletes the wrapper unless the host has kept one
        // of its own.
        event->release();
        return false;
    }
    // The multimap lets one handler watch several descriptors, each through its own wrapper.
    mEvents.emplace(handler, event);
    return true;
}

bool CVST3HostRunLoop::UnregisterDescriptor(IHostDescriptorHandler* handler)
{
    // Ends all of the handler's registrations at once: one registered for descriptors 5 and 9
    // loses both. A handler without entries answers false.
    auto range = mEvents.equal_range(handler);
    if (range.first == range.second)
        return false;
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        CEventHandler* event = entry->second;
        event->Forget();
        if (mLoop != nullptr)
            (void)mLoop->unregisterEventHandler(event);
        event->release();
    }
    mEvents.erase(range.first, range.second);
    return true;
}

bool CVST3HostRunLoop::RegisterTimer(IHostTimerHandler* handler, int periodMs)
{
    // A handler has at most one timer. A second emplace under the same key would insert nothing
    // and leave its wrapper without an owner.
    if (mLoop == nullptr || handler == nullptr || periodMs <= 0 || mTimers.count(handler) != 0)
        return false;
    auto* timer = new CTimerHandler(handler);
    if (mLoop->registerTimer(timer, static_cast<TimerInterval>(periodMs)) != kResultOk)
    {
        timer->release();
        return false;
    }
    mTimers.emplace(handler, timer);
    return true;
}

bool CVST3HostRunLoop::UnregisterTimer(IHostTimerHandler* handler)
{
    auto found = mTimers.find(handler);
    if (found == mTimers.end())
        return false;
    CTimerHandler* timer = found->second;
    // Comes before the host is told, so a tick during or after unregisterTimer no longer reaches
    // the handler.
    timer->Forget();
    if (mLoop != nullptr)
        (void)mLoop->unregisterTimer(timer);
    timer->release();
    mTimers.erase(found);
    return true;
}

} // namespace VelmorExt::VST3Plugin::Detail
