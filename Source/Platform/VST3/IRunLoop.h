#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** Linux has no shared event loop: a host lends a plug-in its UI thread's loop. */
using FileDescriptor = int;
using TimerInterval = uint64;

/** Called by the host's loop when a registered descriptor is readable. */
class IEventHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

    virtual void onFDIsSet(FileDescriptor fd) = 0;

protected:
    ~IEventHandler() = default;
};

/** Called by the host's loop every period of a registered timer. */
class ITimerHandler : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};

/** The host's UI loop, queried from the view's frame or the factory's host context; handlers
    are called on the host's UI thread and unregistered by handler. */
class IRunLoop : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

} // namespace Velmor::Platform::VST3
