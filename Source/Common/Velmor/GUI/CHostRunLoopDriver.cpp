#include "Velmor/GUI/CHostRunLoopDriver.h"

#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Velmor::GUI
{

// One handler per descriptor, since the host unregisters by handler.
class CHostRunLoopDriver::CDescriptor final : public IHostDescriptorHandler
{
public:
    explicit CDescriptor(CHostRunLoopDriver& driver) : mDriver(driver) {}
    void OnDescriptorReadable(int) override { mDriver.Run(); }

private:
    CHostRunLoopDriver& mDriver;
};

// The timer descriptor's handler: takes the expiry, then runs the loop.
class CHostRunLoopDriver::CTimer final : public IHostDescriptorHandler
{
public:
    explicit CTimer(CHostRunLoopDriver& driver) : mDriver(driver) {}
    void OnDescriptorReadable(int descriptor) override
    {
        std::uint64_t expiries = 0;
        if (read(descriptor, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries))
            ++mDriver.mTimerWakes;
        mDriver.mArmedDue = -2; // a one-shot that went off is unset
        mDriver.Run();
    }

private:
    CHostRunLoopDriver& mDriver;
};

CHostRunLoopDriver::CHostRunLoopDriver(CGUIRunLoop& loop, IHostRunLoop& host) : mLoop(loop), mHost(host)
{
}

CHostRunLoopDriver::~CHostRunLoopDriver()
{
    Detach();
}

bool CHostRunLoopDriver::Attach()
{
    if (mAttached)
        return true;
    mTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    mTimer = std::make_unique<CTimer>(*this);
    if (mTimerFd < 0 || !mHost.RegisterDescriptor(mTimer.get(), mTimerFd))
    {
        mTimer.reset();
        if (mTimerFd >= 0)
            close(mTimerFd);
        mTimerFd = -1;
        return false;
    }
    mAttached = true;
    mArmedDue = -2;
    mLoop.SetDrivenFromOutside(true);
    mLoop.SetTimersChangedHandler([this] { ArmTimer(); });
    SyncDescriptors();
    ArmTimer();
    if (mDescriptors.count(mLoop.GetWakeDescriptor()) == 0)
    {
        Detach();
        return false;
    }
    return true;
}

void CHostRunLoopDriver::Detach()
{
    if (!mAttached)
        return;
    mAttached = false;
    mLoop.SetDrivenFromOutside(false);
    mLoop.SetTimersChangedHandler({});
    for (auto& entry : mDescriptors)
        mHost.UnregisterDescriptor(entry.second.get());
    mDescriptors.clear();
    if (mTimer)
        mHost.UnregisterDescriptor(mTimer.get());
    mTimer.reset();
    if (mTimerFd >= 0)
        close(mTimerFd);
    mTimerFd = -1;
}

void CHostRunLoopDriver::ArmTimer()
{
    if (!mAttached || mTimerFd < 0)
        return;
    const std::int64_t due = mLoop.GetNextTimerDueMs();
    if (due == mArmedDue)
        return;
    itimerspec spec{};
    if (due >= 0)
    {
        // Whole milliseconds on the loop's clock, which truncates: a wait of what is left of the
        // due millisecond never wakes the loop before its timer is due. Zero would unset it.
        const std::int64_t wait = due - mLoop.GetNowMs();
        if (wait <= 0)
            spec.it_value.tv_nsec = 1;
        else
        {
            spec.it_value.tv_sec = static_cast<time_t>(wait / 1000);
            spec.it_value.tv_nsec = static_cast<long>(wait % 1000) * 1000000L;
        }
    }
    if (timerfd_settime(mTimerFd, 0, &spec, nullptr) == 0)
        mArmedDue = due;
    else
        mArmedDue = -2;
}

std::vector<int> CHostRunLoopDriver::GetRegisteredDescriptors() const
{
    std::vector<int> descriptors;
    for (const auto& entry : mDescriptors)
        descriptors.push_back(entry.first);
    return descriptors;
}

void CHostRunLoopDriver::SyncDescriptors()
{
    if (!mAttached)
        return;
    std::vector<int> wanted = mLoop.GetDescriptors();
    if (mLoop.GetWakeDescriptor() >= 0)
        wanted.push_back(mLoop.GetWakeDescriptor());
    for (auto entry = mDescriptors.begin(); entry != mDescriptors.end();)
    {
        bool keep = false;
        for (int descriptor : wanted)
            keep = keep || descriptor == entry->first;
        if (keep)
            ++entry;
        else
        {
            mHost.UnregisterDescriptor(entry->second.get());
            entry = mDescriptors.erase(entry);
        }
    }
    for (int descriptor : wanted)
    {
        if (mDescriptors.count(descriptor) != 0)
            continue;
        auto handler = std::make_unique<CDescriptor>(*this);
        if (mHost.RegisterDescriptor(handler.get(), descriptor))
            mDescriptors.emplace(descriptor, std::move(handler));
    }
}

void CHostRunLoopDriver::Run()
{
    // A modal loop inside a handler runs the GUI loop itself; the host may still call us from
    // its own nested dispatching meanwhile, which must not run the GUI loop a second time.
    if (mDepth > 0)
        return;
    ++mDepth;
    mLoop.RunPending();
    --mDepth;
    SyncDescriptors();
    ArmTimer();
}

} // namespace Velmor::GUI
