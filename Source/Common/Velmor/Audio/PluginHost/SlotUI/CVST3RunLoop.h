#pragma once

#include "Velmor/GUI/GUIBackendFwd.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3ComponentHandler.h"
#include "Velmor/Audio/PluginHost/VST3Host/IHostedViewRunLoop.h"

#include "Platform/VST3/IRunLoop.h"

#include <map>
#include <memory>
#include <vector>

namespace Velmor::Audio::VST3Host
{

/** The run loop a hosted view gets from its frame: its descriptors and timers run on the run loop
    of the thread that registers them, our GUI loop, which a host's loop drives when the product
    sits in a host and which runs itself in tools and tests. Made with one reference. A handler is
    never called after it was unregistered or after Clear. [main thread] */
class CVST3RunLoop final : public IHostedViewRunLoop, public VST3FUnknown
{
public:
    /** The longest timer period kept: a plug-in asking more is served every minute. */
    static constexpr VST3::TimerInterval kMaxTimerPeriodMs = 60000;

    CVST3RunLoop();

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return VST3FUnknown::addRef(); }
    VST3::uint32 release() override { return VST3FUnknown::release(); }

    /** kInvalidArgument for a null handler, a negative or already registered descriptor;
        kResultFalse on a thread without a GUI loop. */
    VST3::tresult registerEventHandler(VST3::IEventHandler* handler, VST3::FileDescriptor fd) override;
    VST3::tresult unregisterEventHandler(VST3::IEventHandler* handler) override;
    /** kInvalidArgument for a null handler or a zero period; a handler registered again takes
        the new period. */
    VST3::tresult registerTimer(VST3::ITimerHandler* handler, VST3::TimerInterval milliseconds) override;
    VST3::tresult unregisterTimer(VST3::ITimerHandler* handler) override;

    /** Unregisters everything and refuses what comes later (kResultFalse): the view is gone, and
        its module may go next, closing descriptors that a later registration would leave on our
        loop, where their numbers come back as other files. */
    void Clear() override;
    int GetDescriptorCount() const { return static_cast<int>(mDescriptors.size()); }
    int GetTimerCount() const { return static_cast<int>(mTimers.size()); }

private:
    class CTimerCommand;
    ~CVST3RunLoop() override;
    /** The loop the registrations are on, when it is still the calling thread's. */
    GUI::CGUIRunLoop* GetLiveLoop() const;
    void OnReadable(VST3::FileDescriptor fd);
    void RetireTimer(std::map<VST3::ITimerHandler*, std::unique_ptr<CTimerCommand>>::iterator timer);

    GUI::CGUIRunLoop* mLoop = nullptr;
    std::map<VST3::FileDescriptor, VST3::IEventHandler*> mDescriptors;
    std::map<VST3::ITimerHandler*, std::unique_ptr<CTimerCommand>> mTimers;
    // A handler may unregister its own timer while it runs: the command goes when no call runs.
    std::vector<std::unique_ptr<CTimerCommand>> mRetired;
    int mCalls = 0;
    bool mCleared = false;
};

} // namespace Velmor::Audio::VST3Host
