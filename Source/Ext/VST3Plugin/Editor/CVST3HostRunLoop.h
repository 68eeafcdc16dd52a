#pragma once

#include "Platform/VST3/IRunLoop.h"
#include "Velmor/GUI/CHostRunLoopDriver.h"

#include <map>
#include <memory>

namespace VelmorExt::VST3Plugin::Detail
{

/** A VST3 host's run loop as the X11 layer drives its GUI loop from it: each handler of ours
    registered with the host through a small handler object of its own. Holds one reference to
    the host's loop; unregisters everything at its teardown. [main thread] */
class CVST3HostRunLoop final : public Velmor::GUI::IHostRunLoop
{
public:
    /** Takes over one reference of the loop. */
    explicit CVST3HostRunLoop(Velmor::Platform::VST3::IRunLoop* loop);
    ~CVST3HostRunLoop() override;
    CVST3HostRunLoop(const CVST3HostRunLoop&) = delete;
    CVST3HostRunLoop& operator=(const CVST3HostRunLoop&) = delete;

    Velmor::Platform::VST3::IRunLoop* GetLoop() const { return mLoop; }

    bool RegisterDescriptor(Velmor::GUI::IHostDescriptorHandler* handler, int descriptor) override;
    bool UnregisterDescriptor(Velmor::GUI::IHostDescriptorHandler* handler) override;
    bool RegisterTimer(Velmor::GUI::IHostTimerHandler* handler, int periodMs) override;
    bool UnregisterTimer(Velmor::GUI::IHostTimerHandler* handler) override;

private:
    class CEventHandler;
    class CTimerHandler;

    Velmor::Platform::VST3::IRunLoop* mLoop;
    std::multimap<Velmor::GUI::IHostDescriptorHandler*, CEventHandler*> mEvents;
    std::map<Velmor::GUI::IHostTimerHandler*, CTimerHandler*> mTimers;
};

} // namespace VelmorExt::VST3Plugin::Detail
