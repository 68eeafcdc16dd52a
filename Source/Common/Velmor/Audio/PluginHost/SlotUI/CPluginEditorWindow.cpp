/*
 * Hosts a plug-in's own editor in a native window and keeps the editor, the window and an idle
 * timer in step. Attaching first detaches the previous editor, then stores the new one and creates
 * the window, during which OnCreate opens the editor and starts the timer. Closing can begin with
 * the user, with Destroy, with the native window's end or with the destructor, and each path
 * closes the editor. Keys typed into the window are passed on to the forward widget's window
 * through the router.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CPluginEditorWindow.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"

#include <cstdint>

namespace Velmor::Audio::PluginHost
{

namespace
{
constexpr std::int32_t kStyleMiniaturizable = 4;
}

CPluginEditorWindow::CPluginEditorWindow(const GUI::CGUIContext& context, GUI::CWidget* forwardWidget)
    : CFrameWindow(context), mKeyEvents(forwardWidget)
{
    // The content is what the editor's size is given to; the window's frame follows it.
    SetContent(*new GUI::CWidget(), true);
    // The target and the commands below are members registered by address, so the destructor has
    // to take them back before they die.
    SetKeyboardTarget(&mKeyEvents);
    GetDestroyedEvent().AddListener(mDestroyedCommand);
    GetUserCloseEvent().AddListener(mUserCloseCommand);
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    if (mEditor != nullptr)
    {
        // Removed before Close, so a size change announced while closing no longer reaches this
        // window.
        mEditor->GetSizeChangedEvent().PurgeListener(&mSizeCommand);
        mEditor->Close();
        mEditor = nullptr;
    }
    // The timer holds a pointer to mIdleCommand, so it must not outlive this object.
    StopIdle();
    GetDestroyedEvent().PurgeListener(&mDestroyedCommand);
    GetUserCloseEvent().PurgeListener(&mUserCloseCommand);
    SetKeyboardTarget(nullptr);
}

void CPluginEditorWindow::Detach()
{
    if (mEditor == nullptr)
        return;
    // Forgotten first: the window's going closes the attached editor, which is closed already.
    Plugin::IPluginEditor* editor = mEditor;
    mEditor = nullptr;
    editor->GetSizeChangedEvent().PurgeListener(&mSizeCommand);
    editor->Close();
    CWindow::Destroy();
}

bool CPluginEditorWindow::OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                                     GUI::CWidget* parentWidget)
{
    // Detached before the parent is looked up, so a failed lookup leaves no editor attached; the
    // Detach inside AttachEditor then returns at once.
    Detach();
    GUI::NativeHandle parent = 0;
    if (parentWidget != nullptr)
    {
        // A skin in a window of its own answers no native window: the editor belongs to that one.
        parent = GetSlotWidgetWindow(parentWidget);
        if (parent == 0)
            return false;
    }
    return AttachEditor(editor, info, parent);
}

bool CPluginEditorWindow::AttachEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                                       GUI::NativeHandle parent)
{
    Detach();
    // Set before the window is created, because OnCreate opens whatever mEditor points to.
    mEditor = editor;
    if (editor == nullptr)
        return false;
    // Remembered because the window is hidden while it is rebuilt and shown again at the end if it
    // was visible.
    const bool shown = IsShown();
    Show(false);
    editor->GetSizeChangedEvent().AddListener(mSizeCommand);
    SetTitle(kLoadingTitle);
    const bool created = CreateStyled(parent, kKindNormal, kStyleTitled | kStyleClosable | kStyleMiniaturizable);
    const char* name = info != nullptr ? info->GetName() : nullptr;
    // Without product information the name is "Plug-In"; information with a null name gives an
    // empty one, leaving the prefix alone as title.
    mPluginName = info == nullptr ? kDefaultName : (name != nullptr ? name : "");
    UpdateTitle();
    if (shown)
        Show(true);
    return created;
}

bool CPluginEditorWindow::OnCreate()
{
    bool opened = false;
    // The plug-in looks for our window over a connection of its own, which the server may serve
    // first: a round trip on ours (the backend asks the server where the window lies) makes sure
    // the window exists by then.
    std::int32_t x = 0;
    std::int32_t y = 0;
    (void)GetDisplayBackend().ToScreen(GetNativeHandle(), x, y);
    // The handle's value itself travels in the pointer argument; it is not the address of a
    // handle.
    if (mEditor != nullptr && mEditor->Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetNativeHandle()))))
    {
        opened = true;
        // Takes the size once by hand, so the first layout does not depend on the editor
        // announcing a change.
        OnEditorSizeChanged();
    }
    GetTimerProvider().StartTimer(kIdlePeriodMs, &mIdleCommand);
    // Records the running timer, so StopIdle acts once however many closing paths reach it.
    mIdling = true;
    return opened;
}

void CPluginEditorWindow::OnNativeDestroyed()
{
    // mEditor stays set after closing, so an editor already closed by the user or by Destroy gets
    // Close again here and has to accept that.
    CloseEditor();
    StopIdle();
}

void CPluginEditorWindow::CloseEditor()
{
    if (mEditor != nullptr)
        mEditor->Close();
}

void CPluginEditorWindow::StopIdle()
{
    if (!mIdling)
        return;
    mIdling = false;
    GetTimerProvider().StopTimer(&mIdleCommand, false);
}

void CPluginEditorWindow::OnIdle()
{
    if (mEditor != nullptr)
        mEditor->Idle();
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    GUI::CWidget* content = GetContent();
    if (content == nullptr || mEditor == nullptr)
        return;
    // A size of 640 by 480 is applied, while 640 by 0 is ignored like 0 by 0.
    const Core::C2DSize size = mEditor->GetSize();
    // A closed editor's 0 by 0 leaves the window as it was.
    if (size.width > 0 && size.height > 0)
        content->SetSize(size);
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    // A null prefix counts as an empty one, and an unchanged prefix leaves the title alone.
    const std::string text = prefix != nullptr ? prefix : "";
    if (text == mTitlePrefix)
        return;
    mTitlePrefix = text;
    UpdateTitle();
}

void CPluginEditorWindow::UpdateTitle()
{
    // No separator is added, so the prefix brings its own: "A: " and "Reverb" give "A: Reverb".
    SetTitle(mTitlePrefix + mPluginName);
}

void CPluginEditorWindow::Destroy()
{
    // The editor must leave while its native window still exists, hence the close before the base
    // class destroys it.
    CloseEditor();
    CFrameWindow::Destroy();
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(GUI::IKeyEvent& event)
{
    if (mForward == nullptr)
        CKeyboardTarget::OnKeyDown(event);
    else
        Forward(event, mDownDepth);
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(GUI::IKeyEvent& event)
{
    if (mForward == nullptr)
        CKeyboardTarget::OnKeyUp(event);
    else
        Forward(event, mUpDepth);
}

// Re-sends the native input to the forward widget's window. The depth counts nested calls: the
// first enters with 0, a key that comes back enters with 1 and is sent once more, and the next
// enters with 2 and returns. Down and up keep separate counters, so one direction does not block
// the other.
void CPluginEditorWindow::CWindowKeyEvents::Forward(GUI::IKeyEvent& event, int& depth)
{
    if (depth > 1)
        return;
    const auto* input = static_cast<const GUI::SBackendInput*>(event.GetNativeEvent().GetBackendInput());
    const GUI::CGUIContext* context = mForward->GetContext();
    const GUI::NativeHandle target = mForward->GetNativeWindow();
    if (input == nullptr || context == nullptr || target == 0)
        return;
    // A copy is changed because the original belongs to the event; everything but the window stays
    // as received.
    GUI::SBackendInput resent = *input;
    resent.window = target;
    ++depth;
    context->GetRouter().OnBackendInput(resent);
    --depth;
}

} // namespace Velmor::Audio::PluginHost
