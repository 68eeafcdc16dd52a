/*
 * Shares one run loop object among its users and couples it to a host's loop. The global pointer
 * is weak, so the object dies with its last owner and the next Acquire builds a fresh one.
 */
#include "Ext/VST3Plugin/Editor/CEditorRunLoop.h"

#include "Ext/VST3Plugin/Editor/CVST3HostRunLoop.h"
#include "Velmor/GUI/CHostRunLoopDriver.h"

namespace VelmorExt::VST3Plugin::Detail
{

namespace
{

std::weak_ptr<CEditorRunLoop> gShared;

} // namespace

std::shared_ptr<CEditorRunLoop> CEditorRunLoop::Acquire()
{
    std::shared_ptr<CEditorRunLoop> shared = gShared.lock();
    if (shared == nullptr)
    {
        shared.reset(new CEditorRunLoop());
        gShared = shared;
    }
    return shared;
}

CEditorRunLoop::CEditorRunLoop() : mDisplay(Velmor::Platform::X11::CSharedDisplay::Acquire())
{
    (void)mDisplay->GetRunLoop();
}

CEditorRunLoop::~CEditorRunLoop()
{
    // The driver was built on a reference to the host loop, so it goes first.
    mDriver.reset();
    mHostLoop.reset();
}

void CEditorRunLoop::Drive(Velmor::Platform::VST3::IRunLoop* loop)
{
    if (loop == nullptr)
        return;
    if (mDriver != nullptr)
    {
        loop->release();
        return;
    }
    auto hostLoop = std::make_unique<CVST3HostRunLoop>(loop);
    auto driver = std::make_unique<Velmor::GUI::CHostRunLoopDriver>(mDisplay->GetRunLoop(), *hostLoop);
    // On failure the two locals are destroyed, which also gives back the loop's reference, and a
    // later call may try again.
    if (!driver->Attach())
        return;
    mHostLoop = std::move(hostLoop);
    mDriver = std::move(driver);
}

} // namespace VelmorExt::VST3Plugin::Detail
