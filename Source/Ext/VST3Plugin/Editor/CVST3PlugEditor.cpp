/*
 * Presents a plug-in's GUI to a host as an embeddable view. A host may ask for the size before
 * attaching, so getSize can open the GUI in a hidden window first, and attached then opens it in
 * the host's parent. Both prepare the shared run loop before they call OpenGUI, which remembers a
 * failure until removed clears it. In the other direction, the GUI's size changes reach the host's
 * frame through a command. After DetachGUI the view object lives on without a GUI.
 */
#include "Ext/VST3Plugin/Editor/CVST3PlugEditor.h"

#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/Editor/CEditorRunLoop.h"
#include "Platform/VST3/HostRunLoop.h"
#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IRunLoop.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/GUI/CWindow.h"

#include <cstdint>
#include <cstring>

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;

namespace
{
// What a GUI that never showed anything is given: a window a host can place and close.
constexpr Velmor::Core::C2DSize kFallbackSize{400, 300};
} // namespace

CVST3PlugEditor::CVST3PlugEditor(Velmor::Audio::Plugin::IPluginGUI* gui, FUnknown* component,
                                 CVST3Controller* controller)
    : mGUI(gui), mComponent(component), mController(controller)
{
    if (mComponent != nullptr)
        mComponent->addRef();
    if (mController != nullptr)
        mController->addRef();
    if (mGUI != nullptr)
        mGUI->GetSizeChangedEventProvider().AddListener(&mSizeChangedCommand);
}

CVST3PlugEditor::~CVST3PlugEditor()
{
    // Comes first because the GUI may still be open in the hidden window, and because SetAttached
    // may report to the controller, which has to be held until then.
    DetachGUI();
    mOffscreen.reset();
    if (mController != nullptr)
    {
        // The controller must drop its pointer to this view before the release, which may be the
        // last one.
        mController->ForgetView(this);
        mController->release();
    }
    if (mComponent != nullptr)
        mComponent->release();
}

void CVST3PlugEditor::DetachGUI()
{
    if (mGUI == nullptr)
        return;
    // The listener goes before Close, so a size change raised while closing does not come back to
    // this view.
    mGUI->GetSizeChangedEventProvider().PurgeListener(&mSizeChangedCommand);
    mGUI->Close();
    // Makes a repeated call, such as the one from the destructor, return at once.
    mGUI = nullptr;
    SetAttached(false);
}

void CVST3PlugEditor::SetAttached(bool attached)
{
    // Only real changes are reported, so a removed call after a failed attached does not tell the
    // controller a second time that nothing is shown.
    if (attached == mAttached)
        return;
    mAttached = attached;
    if (mController != nullptr)
        mController->OnEditorShown(attached);
}

tresult CVST3PlugEditor::queryInterface(const TUID iid, void** obj)
{
    if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPlugView::iid))
    {
        *obj = static_cast<IPlugView*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CVST3PlugEditor::addRef()
{
    return static_cast<uint32>(mRefCount.fetch_add(1) + 1);
}

uint32 CVST3PlugEditor::release()
{
    const int32 count = mRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<uint32>(count);
}

tresult CVST3PlugEditor::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kInvalidArgument;
}

void CVST3PlugEditor::PrepareLoop()
{
    if (mLoop == nullptr)
        mLoop = Detail::CEditorRunLoop::Acquire();
    // Returns before a host loop is asked for, so no reference is obtained that would have to be
    // given back.
    if (mLoop->IsDriven())
        return;
    void* loop = nullptr;
    // The reference that queryInterface hands out passes to Drive, so it is not released here.
    if (mFrame != nullptr && mFrame->queryInterface(IRunLoop::iid.data(), &loop) == kResultOk && loop != nullptr)
        mLoop->Drive(static_cast<IRunLoop*>(loop));
    else
        mLoop->Drive(AcquireModuleHostRunLoop());
}

bool CVST3PlugEditor::OpenGUI(void* parent)
{
    // A failure met in getSize also counts for attached, which then answers kResultFalse until
    // removed has run.
    if (mOpenFailed)
        return false;
    // A GUI whose skin choice ended without a skin still answers true, but has no view.
    mOpenFailed = !mGUI->Open(parent) || mGUI->GetNativeView() == nullptr;
    return !mOpenFailed;
}

tresult CVST3PlugEditor::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultOk)
        return kInvalidArgument;
    if (mGUI == nullptr || parent == nullptr)
        return kResultFalse;
    PrepareLoop();
    const bool opened = OpenGUI(parent);
    if (opened)
        mGUI->SetVisible(true);
    // Also runs after a failed opening, so a view that was attached before is then reported as no
    // longer shown.
    SetAttached(opened);
    return opened ? kResultOk : kResultFalse;
}

tresult CVST3PlugEditor::removed()
{
    // The host destroys its window next: the GUI leaves it now, and no resize reaches a frame
    // that may be gone.
    if (mGUI != nullptr)
        mGUI->Close();
    SetAttached(false);
    mOpenFailed = false;
    // The GUI pointer stays, so the view can be attached again, but size changes are forwarded
    // only once the host has set a frame anew.
    mFrame = nullptr;
    return kResultOk;
}

tresult CVST3PlugEditor::HostKey(bool down, char16 key, int16 keyCode, int16 modifiers)
{
    if (!mAttached || mGUI == nullptr || mLoop == nullptr)
        return kResultFalse;
    // The native view is an X11 window id carried in a pointer, hence the cast back to an integer.
    const std::uint64_t window = reinterpret_cast<std::uintptr_t>(mGUI->GetNativeView());
    return mLoop->GetDisplay().GetBackend().HandleHostKey(window, down, key, keyCode, modifiers) ? kResultTrue
                                                                                                 : kResultFalse;
}

tresult CVST3PlugEditor::getSize(ViewRect* size)
{
    if (size == nullptr || mGUI == nullptr)
        return kResultFalse;
    // Once the GUI is open, hidden or attached, it has a native view and this step is skipped.
    if (mGUI->GetNativeView() == nullptr)
    {
        PrepareLoop();
        if (mOffscreen == nullptr)
        {
            mOffscreen = std::make_unique<Velmor::GUI::CWindow>(mLoop->GetDisplay().GetBackend());
            mOffscreen->SetSize({1, 1});
        }
        // Hosts ask for the size again and again: a failed opening is not rerun for each.
        if (!mOpenFailed && (mOffscreen->IsCreated() || mOffscreen->Create()))
            (void)OpenGUI(reinterpret_cast<void*>(static_cast<std::uintptr_t>(mOffscreen->GetNativeHandle())));
    }
    const Velmor::Core::C2DSize guiSize = mGUI->GetSize();
    // A size counts only when both sides are positive. If 640 by 480 was answered before and the
    // GUI now says 0 by 0, the host still gets 640 by 480; with no earlier size it gets the
    // fallback.
    if (guiSize.width > 0 && guiSize.height > 0)
        mLastSize = guiSize;
    else if (mLastSize.width <= 0 || mLastSize.height <= 0)
        mLastSize = kFallbackSize;
    size->left = 0;
    size->top = 0;
    size->right = mLastSize.width;
    size->bottom = mLastSize.height;
    return kResultOk;
}

tresult CVST3PlugEditor::setFrame(IPlugFrame* frame)
{
    mFrame = frame;
    // Gives the loop a chance to be driven from this frame before the view is attached. A null
    // frame only clears the pointer.
    if (frame != nullptr)
        PrepareLoop();
    return kResultOk;
}

void CVST3PlugEditor::OnGUISizeChanged()
{
    // While the GUI sits in the hidden window, or is still opening inside attached, mAttached is
    // false and the host is not asked to resize.
    if (mFrame == nullptr || mGUI == nullptr || !mAttached)
        return;
    const Velmor::Core::C2DSize guiSize = mGUI->GetSize();
    ViewRect rect;
    rect.right = guiSize.width;
    rect.bottom = guiSize.height;
    (void)mFrame->resizeView(this, &rect);
}

} // namespace VelmorExt::VST3Plugin
