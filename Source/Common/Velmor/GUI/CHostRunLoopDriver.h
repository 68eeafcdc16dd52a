#pragma once

#include "Velmor/GUI/GUIBackendFwd.h"

#include <map>
#include <memory>
#include <vector>

namespace Velmor::GUI
{

/** Called by a host's run loop when a registered descriptor is readable. */
class IHostDescriptorHandler
{
public:
    virtual void OnDescriptorReadable(int descriptor) = 0;
    virtual ~IHostDescriptorHandler() = default;
};

/** Called by a host's run loop every period of a registered timer. */
class IHostTimerHandler
{
public:
    virtual void OnHostTimer() = 0;
    virtual ~IHostTimerHandler() = default;
};

/** A host's run loop on the [main thread], such as the one a VST3 host offers on Linux: handlers
    are called on the host's UI thread, and are unregistered by handler. Answers false for a
    null handler, a descriptor registered twice, a zero period or an unknown handler. */
class IHostRunLoop
{
public:
    virtual bool RegisterDescriptor(IHostDescriptorHandler* handler, int descriptor) = 0;
    virtual bool UnregisterDescriptor(IHostDescriptorHandler* handler) = 0;
    virtual bool RegisterTimer(IHostTimerHandler* handler, int periodMs) = 0;
    virtual bool UnregisterTimer(IHostTimerHandler* handler) = 0;
    virtual ~IHostRunLoop() = default;
};

/** Drives the GUI run loop of this thread from a host's loop instead of a loop of our own: the
    wake-up descriptor and every descriptor of the GUI loop (the display connection among them)
    go to the host, with one more descriptor, a timer descriptor set for the GUI loop's next due
    timer (unset while it has none), in place of a periodic timer: a loop with nothing due is
    never called. Every call runs what is pending; the registrations follow the GUI loop's
    descriptors as they come and go. While attached, the GUI loop is marked as driven from
    outside: nothing may run a nested loop of its own on it. [main thread] only. */
class CHostRunLoopDriver
{
public:
    CHostRunLoopDriver(CGUIRunLoop& loop, IHostRunLoop& host);
    ~CHostRunLoopDriver();
    CHostRunLoopDriver(const CHostRunLoopDriver&) = delete;
    CHostRunLoopDriver& operator=(const CHostRunLoopDriver&) = delete;

    /** Registers with the host; false when the host refused the timer descriptor or the wake-up. */
    bool Attach();
    void Detach();
    bool IsAttached() const { return mAttached; }
    /** The descriptors registered with the host now. */
    std::vector<int> GetRegisteredDescriptors() const;
    /** Runs what is pending and brings the registrations up to date. */
    void Run();
    /** The descriptor that becomes readable when the GUI loop's next timer is due; -1 detached. */
    int GetTimerDescriptor() const { return mTimerFd; }
    /** How many times the timer descriptor went off. */
    long long GetTimerWakeCount() const { return mTimerWakes; }

private:
    class CDescriptor;
    class CTimer;
    void SyncDescriptors();
    /** Sets the timer descriptor for the GUI loop's next timer, or unsets it. */
    void ArmTimer();

    CGUIRunLoop& mLoop;
    IHostRunLoop& mHost;
    std::map<int, std::unique_ptr<CDescriptor>> mDescriptors;
    std::unique_ptr<CTimer> mTimer;
    int mTimerFd = -1;
    long long mArmedDue = -2; // the loop's time the descriptor is set for: -1 unset, -2 unknown
    long long mTimerWakes = 0;
    bool mAttached = false;
    int mDepth = 0;
};

} // namespace Velmor::GUI
