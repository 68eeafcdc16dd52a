/*
 * Embeds a plug-in's view in an X11 parent window and keeps the editor's size in step with it. The
 * constructor becomes the view's frame, Open attaches it, resizeView serves its size requests, and
 * Detach ends the relation for good. The run loop is made on the first query for it and is kept
 * until the adapter is destroyed. mParent doubles as the mark that the view is attached.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3EditorAdapter.h"

namespace Velmor::Audio::VST3Host
{

CVST3EditorAdapter::CVST3EditorAdapter(VST3::IPlugView* view) : mView(view)
{
    if (mView != nullptr)
    {
        mView->addRef();
        (void)mView->setFrame(this);
    }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    // Detach may have run already; with mView null it only resets the size and clears the loop
    // again.
    Detach();
    if (mRunLoop != nullptr)
        mRunLoop->release();
}

VST3::tresult CVST3EditorAdapter::queryInterface(const VST3::TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return VST3::kInvalidArgument;
    if (VST3::IsSameId(interfaceId, VST3::IPlugFrame::iid))
    {
        addRef();
        *obj = static_cast<VST3::IPlugFrame*>(this);
        return VST3::kResultOk;
    }
    if (VST3::IsSameId(interfaceId, VST3::IRunLoop::iid))
    {
        if (mRunLoop == nullptr)
            mRunLoop = MakeHostedViewRunLoop();
        if (mRunLoop == nullptr)
        {
            *obj = nullptr;
            return VST3::kNoInterface;
        }
        // The loop answers the query itself, so the reference handed out counts on the loop and
        // not on this adapter.
        return mRunLoop->queryInterface(interfaceId, obj);
    }
    return VST3FUnknown::queryInterface(interfaceId, obj);
}

void CVST3EditorAdapter::ReadSize()
{
    VST3::ViewRect rect;
    if (mView != nullptr && mView->getSize(&rect) == VST3::kResultOk)
        SetEditorRect(rect.left, rect.top, rect.right, rect.bottom);
}

bool CVST3EditorAdapter::Open(void* parent)
{
    if (mView == nullptr || parent == nullptr ||
        mView->isPlatformTypeSupported(VST3::kPlatformTypeX11EmbedWindowID) != VST3::kResultTrue)
        return false;
    // Read before attaching, and once more afterwards because the view may settle on another size
    // while it attaches.
    ReadSize();
    if (mView->attached(parent, VST3::kPlatformTypeX11EmbedWindowID) != VST3::kResultOk)
        return false;
    mParent = parent;
    ReadSize();
    return true;
}

void CVST3EditorAdapter::Close()
{
    if (mParent != nullptr && mView != nullptr)
        (void)mView->removed();
    mParent = nullptr;
    SetEditorSize(Core::C2DSize());
}

void CVST3EditorAdapter::Detach()
{
    // As hosts end a view: no frame, then removed, then the last reference.
    if (mView != nullptr)
        (void)mView->setFrame(nullptr);
    // Close needs mView to call removed, so the view is released only after it.
    Close();
    if (mView != nullptr)
    {
        mView->release();
        mView = nullptr;
    }
    if (mRunLoop != nullptr)
        mRunLoop->Clear();
}

VST3::tresult CVST3EditorAdapter::resizeView(VST3::IPlugView* view, VST3::ViewRect* newSize)
{
    if (newSize == nullptr || view == nullptr || view != mView)
        return VST3::kInvalidArgument;
    const Core::C2DSize before = GetSize();
    SetEditorRect(newSize->left, newSize->top, newSize->right, newSize->bottom);
    // The window followed the size event above; the view hears of a change only, and not again
    // when it resizes from its onSize, so the two cannot chase each other.
    if (!mResizing && GetSize() != before)
    {
        // The size held may differ from the one asked for, so the rectangle is rebuilt from it:
        // left 10 and a held width of 800 give right 810. The sum is made in 64 bits before
        // narrowing.
        const Core::C2DSize size = GetSize();
        VST3::ViewRect rect;
        rect.left = newSize->left;
        rect.top = newSize->top;
        rect.right = static_cast<VST3::int32>(newSize->left + static_cast<std::int64_t>(size.width));
        rect.bottom = static_cast<VST3::int32>(newSize->top + static_cast<std::int64_t>(size.height));
        mResizing = true;
        (void)view->onSize(&rect);
        mResizing = false;
    }
    return VST3::kResultOk;
}

} // namespace Velmor::Audio::VST3Host
