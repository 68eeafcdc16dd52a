#pragma once

#include "Platform/X11/CSharedDisplay.h"

#include <memory>

namespace Velmor::Platform::VST3
{
class IRunLoop;
}
namespace Velmor::GUI
{
class CHostRunLoopDriver;
}

namespace VelmorExt::VST3Plugin::Detail
{

class CVST3HostRunLoop;

/** What the module's editor views share on the host's main thread: the display, its run loop,
    and that loop driven from the first run loop a host offers (through a frame or the factory's
    context). Without one, nothing runs the loop: posted work waits for the next opening.
    [main thread] */
class CEditorRunLoop
{
public:
    ~CEditorRunLoop();
    CEditorRunLoop(const CEditorRunLoop&) = delete;
    CEditorRunLoop& operator=(const CEditorRunLoop&) = delete;

    static std::shared_ptr<CEditorRunLoop> Acquire();

    Velmor::Platform::X11::CSharedDisplay& GetDisplay() { return *mDisplay; }
    /** Drives the loop from the host's unless it is driven already; takes over one reference. */
    void Drive(Velmor::Platform::VST3::IRunLoop* loop);
    bool IsDriven() const { return mDriver != nullptr; }

private:
    CEditorRunLoop();

    std::shared_ptr<Velmor::Platform::X11::CSharedDisplay> mDisplay;
    std::unique_ptr<CVST3HostRunLoop> mHostLoop;
    std::unique_ptr<Velmor::GUI::CHostRunLoopDriver> mDriver;
};

} // namespace VelmorExt::VST3Plugin::Detail
