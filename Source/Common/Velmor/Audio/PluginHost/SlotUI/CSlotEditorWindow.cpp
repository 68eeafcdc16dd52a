/*
 * Forwards a slot's window requests to the toolkit's plug-in editor window and turns that window's
 * close and frame events into calls on a single listener. Both events arrive through command
 * members, which the constructor registers and the destructor purges. Without a listener the
 * events are dropped. The factory at the end builds the window from the context of the widget that
 * receives its keys.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CSlotEditorWindow.h"

#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::Audio::PluginHost
{

CSlotEditorWindow::CSlotEditorWindow(const GUI::CGUIContext& context, GUI::CWidget* keyTarget)
    : mWindow(context, keyTarget), mKeyTarget(keyTarget)
{
    mWindow.GetUserCloseEvent().AddListener(&mCloseCommand);
    mWindow.GetFrameChangedEvent().AddListener(&mFrameCommand);
}

CSlotEditorWindow::~CSlotEditorWindow()
{
    // Cleared first, so that no event raised during the teardown below reaches the listener.
    mListener = nullptr;
    // The commands are declared after mWindow and are therefore destroyed before it. Purging them
    // here keeps the window from holding pointers to commands that are gone.
    mWindow.GetUserCloseEvent().PurgeListener(&mCloseCommand);
    mWindow.GetFrameChangedEvent().PurgeListener(&mFrameCommand);
    mWindow.Destroy();
}

void CSlotEditorWindow::SetTitlePrefix(const std::string& prefix)
{
    mWindow.SetTitlePrefix(prefix.c_str());
}

void CSlotEditorWindow::OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo& product)
{
    (void)mWindow.OpenEditor(editor, &product, mKeyTarget);
}

void CSlotEditorWindow::DetachEditor()
{
    (void)mWindow.AttachEditor(nullptr, nullptr, 0);
}

void CSlotEditorWindow::Destroy()
{
    mWindow.Destroy();
}

bool CSlotEditorWindow::HasNativeWindow() const
{
    return mWindow.IsCreated();
}

void CSlotEditorWindow::Show(bool show)
{
    mWindow.Show(show);
}

Core::C2DPoint CSlotEditorWindow::GetPosition() const
{
    return mWindow.GetPosition();
}

void CSlotEditorWindow::Move(const Core::C2DPoint& position)
{
    mWindow.SetPosition(position);
}

void CSlotEditorWindow::Center()
{
    const GUI::SBackendRect screen = mWindow.GetContext().GetBackend().GetScreenBounds();
    const Core::C2DSize size = mWindow.GetSize();
    // The screen's origin is added because it need not be zero. On a screen at x 0 that is 1920
    // wide, a window 800 wide lands at x 560.
    mWindow.SetPosition(
        Core::C2DPoint(screen.x + (screen.width - size.width) / 2.0, screen.y + (screen.height - size.height) / 2.0));
}

void CSlotEditorWindow::BringToFront(bool floating)
{
    if (floating)
        mWindow.ShowOnTop();
    else
        mWindow.BringToFront();
}

void CSlotEditorWindow::OnUserClose()
{
    if (mListener != nullptr)
        mListener->OnEditorWindowClosed();
}

void CSlotEditorWindow::OnFrameChanged()
{
    if (mListener != nullptr)
        mListener->OnEditorWindowMoved();
}

std::unique_ptr<IPluginSlotEditorWindow> MakeSlotEditorWindow(GUI::CWidget* keyTarget)
{
    // A widget that has no context yet gives null as well, so callers must check the result.
    if (keyTarget == nullptr || keyTarget->GetContext() == nullptr)
        return nullptr;
    return std::make_unique<CSlotEditorWindow>(*keyTarget->GetContext(), keyTarget);
}

} // namespace Velmor::Audio::PluginHost
