#include "Platform/X11/CSharedDisplay.h"

#include "Velmor/GUI/Private/GUIServices.h"

#include <mutex>

namespace Velmor::Platform::X11
{

namespace
{

std::mutex gLock;
std::weak_ptr<CSharedDisplay> gDisplay;

} // namespace

std::shared_ptr<CSharedDisplay> CSharedDisplay::Acquire()
{
    std::lock_guard<std::mutex> lock(gLock);
    std::shared_ptr<CSharedDisplay> display = gDisplay.lock();
    if (display == nullptr)
    {
        display.reset(new CSharedDisplay());
        gDisplay = display;
    }
    return display;
}

CSharedDisplay::CSharedDisplay()
{
    mBackend.SetDropSink(&mDropSink);
}

CSharedDisplay::~CSharedDisplay()
{
    // Boxes still up close while the loop they watch exists (the backend would forget them only
    // after the loop went).
    if (GUI::Private::IMessageBoxPresenter* presenter = GUI::Private::GetMessageBoxPresenter())
        presenter->Forget(mBackend);
    mBackend.SetDropSink(nullptr);
    if (mWatchingLoop != nullptr && mBackend.GetDescriptor() >= 0)
        mWatchingLoop->RemoveDescriptor(mBackend.GetDescriptor());
    // A loop is ended on its own thread only; elsewhere it is left to the process (its thread
    // still names it as its loop).
    if (mOwnLoop != nullptr && !mOwnLoop->IsLoopThread())
        (void)mOwnLoop.release();
}

GUI::Private::CGUIRunLoop& CSharedDisplay::GetRunLoop()
{
    GUI::Private::CGUIRunLoop* loop = GUI::Private::CGUIRunLoop::GetCurrent();
    if (loop == nullptr)
    {
        mOwnLoop = std::make_unique<GUI::Private::CGUIRunLoop>();
        loop = mOwnLoop.get();
    }
    if (mWatchingLoop != loop && mBackend.GetDescriptor() >= 0)
    {
        if (mWatchingLoop != nullptr)
            mWatchingLoop->RemoveDescriptor(mBackend.GetDescriptor());
        loop->AddDescriptor(mBackend.GetDescriptor(), [this] { mBackend.DispatchEvents(); });
        mWatchingLoop = loop;
    }
    return *loop;
}

} // namespace Velmor::Platform::X11
