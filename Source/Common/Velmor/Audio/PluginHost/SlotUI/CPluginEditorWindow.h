#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <string>

namespace Velmor::Audio::DSP
{
class IConstFilterProductInfo;
}
namespace Velmor::Audio::Plugin
{
class IPluginEditor;
}

namespace Velmor::Audio::PluginHost
{

/** The window in which a plug-in slot shows the hosted plug-in's own editor: titled, closable and
    minimisable, not resizable; its size follows the editor's. The editor is opened in the
    window's backend window (on X11 the window's id), idled every kIdlePeriodMs while the window
    exists, and closed before the window goes (its close button, Destroy, a new editor). Keys the
    editor leaves alone go to the forward widget's window, at most two forwards deep per
    direction, so a key that comes back ends. The editor is borrowed: its plug-in's adapter owns
    it. [main thread] */
class CPluginEditorWindow : public GUI::Widgets::CFrameWindow
{
public:
    static constexpr int kIdlePeriodMs = 50;
    /** The title's name part without product information. */
    static constexpr const char* kDefaultName = "Plug-In";
    static constexpr const char* kLoadingTitle = "Loading...";

    /** forwardWidget (may be null) receives the keys typed into the window; it must outlive the
        window. */
    CPluginEditorWindow(const GUI::CGUIContext& context, GUI::CWidget* forwardWidget);
    ~CPluginEditorWindow() override;

    /** AttachEditor in the backend window of the parent widget; false (no editor attached) when
        the widget has none. Without a parent widget the window has no owner. */
    bool OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                    GUI::CWidget* parentWidget);
    /** Detaches the editor attached before, then makes the window (owned by parent, 0: none) with
        the editor open in it; the window keeps its shown state. False for a null editor and when
        the editor refuses to open: the window then has no backend window and the editor stays
        attached, closed. */
    bool AttachEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                      GUI::NativeHandle parent);
    void SetTitlePrefix(const char* prefix);
    /** Closes the editor, then destroys the backend window. */
    void Destroy() override;

    Plugin::IPluginEditor* GetEditor() const { return mEditor; }
    bool IsIdling() const { return mIdling; }

protected:
    bool OnCreate() override;

private:
    class CWindowKeyEvents final : public GUI::CKeyboardTarget
    {
    public:
        explicit CWindowKeyEvents(GUI::CWidget* forward) : mForward(forward) {}
        bool HandlesKey(GUI::IKeyEvent&) override { return mForward != nullptr; }
        void OnKeyDown(GUI::IKeyEvent& event) override;
        void OnKeyUp(GUI::IKeyEvent& event) override;

    private:
        void Forward(GUI::IKeyEvent& event, int& depth);

        GUI::CWidget* mForward;
        int mDownDepth = 0;
        int mUpDepth = 0;
    };

    void Detach();
    void UpdateTitle();
    void CloseEditor();
    void StopIdle();
    void OnEditorSizeChanged();
    void OnIdle();
    void OnNativeDestroyed();

    Plugin::IPluginEditor* mEditor = nullptr;
    Core::TCommand<CPluginEditorWindow> mSizeCommand{this, &CPluginEditorWindow::OnEditorSizeChanged};
    Core::TCommand<CPluginEditorWindow> mIdleCommand{this, &CPluginEditorWindow::OnIdle};
    Core::TCommand<CPluginEditorWindow> mDestroyedCommand{this, &CPluginEditorWindow::OnNativeDestroyed};
    // The user's close comes before the backend window goes: the editor leaves it while it exists.
    Core::TCommand<CPluginEditorWindow> mUserCloseCommand{this, &CPluginEditorWindow::CloseEditor};
    bool mIdling = false;
    CWindowKeyEvents mKeyEvents;
    std::string mTitlePrefix;
    std::string mPluginName;
};

} // namespace Velmor::Audio::PluginHost
