#include "Velmor/GUI/CHostRunLoopDriver.h"

#include "Velmor/GUI/Private/CGUIRunLoop.h"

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

class CHostRunLoopDriver::CTimer final : public IHostTimerHandler
{
public:
    explicit CTimer(CHostRunLoopDriver& driver) : mDriver(driver) {}
    void OnHostTimer() override { mDriver.Run(); }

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
    mTimer = std::make_unique<CTimer>(*this);
    if (!mHost.RegisterTimer(mTimer.get(), kTimerPeriodMs))
    {
        mTimer.reset();
        return false;
    }
    mAttached = true;
    mLoop.SetDrivenFromOutside(true);
    SyncDescriptors();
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
    for (auto& entry : mDescriptors)
        mHost.UnregisterDescriptor(entry.second.get());
    mDescriptors.clear();
    if (mTimer)
        mHost.UnregisterTimer(mTimer.get());
    mTimer.reset();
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
}

} // namespace Velmor::GUI
