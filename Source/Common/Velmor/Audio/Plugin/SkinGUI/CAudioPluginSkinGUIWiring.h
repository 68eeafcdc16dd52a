#pragma once

// Private to the editor's sources: what ties its menus, dialogs and preset operations to it.

#include "Velmor/Views/SkinUI/CGUISkinAboutDialog.h"
#include "Velmor/Audio/Plugin/MIDIControl/CConstMIDICCMessageTimerProxy.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"
#include "Velmor/Audio/Plugin/SkinGUI/CLearnMark.h"
#include "Velmor/Audio/Plugin/SkinGUI/CMIDIAutomSetupCommand.h"
#include "Velmor/Audio/Plugin/SkinGUI/MainMenu.h"
#include "Velmor/Audio/Plugin/SkinGUI/MIDIMenus.h"
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"
#include "Velmor/Audio/Plugin/SkinGUI/SettingsDialogs.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/System/Timers/CTimerCommandAdapter.h"

#include <functional>
#include <memory>
#include <vector>

namespace Velmor::AppEngine
{
class ISkinModel;
class ISkinModelExposure;
} // namespace Velmor::AppEngine

namespace Velmor::Audio::Plugin
{

class CAudioPluginSkinGUI::CWiring final : public IEditorPresetHost, public IMainMenuHandler, public IControlMenuHost
{
public:
    explicit CWiring(CAudioPluginSkinGUI& gui);
    ~CWiring() override;
    CWiring(const CWiring&) = delete;
    CWiring& operator=(const CWiring&) = delete;

    /** With the connections just copied: listens to the presets manager, makes the MIDI message
        proxy and offers "LoadPresetFile". */
    void Connect();
    /** Before the connections change: undoes Connect, with the skin already unloaded. */
    void Disconnect();
    /** The per-control actions of the skin that goes. */
    void ReleaseSkinActions()
    {
        mShownSetupDialogs.clear(); // they go with their commands
        mSkinActions.clear();
    }
    /** Everything the editor publishes to a skin besides the values of its own file. */
    void Publish(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& required,
                 std::vector<SNamedAction> actions);
    Core::ICommand* GetInputOwnMIDICommand() { return &mInputOwnMIDI; }
    Core::ICommand* GetOutputOwnMIDICommand() { return &mOutputOwnMIDI; }

    void UpdateCurrentPresetInfo();
    void ShowMainMenu();
    void ShowPresetsMenu();
    void ShowAboutBox();
    void OpenManualFile();
    void OpenPresetSettingsDialog(int tab);
    void OpenGlobalSettingsDialog();
    void ResetPresetMIDI();
    /** The editor closes or changes its connections: its menus, dialogs and choosers close
        without running anything, before what they use goes. */
    void CloseMenusAndDialogs();

    CEditorPresets& GetPresets() { return mPresets; }
    const SEditorLinks& GetLinks() const { return mLinks; }
    /** "Check for Updates" is offered only with an address. */
    void SetLinks(const SEditorLinks& links);
    std::function<void(CPluginSettingsDialog&)> settingsObserver;

    // IEditorPresetHost
    void BeginPresetLoad() override;
    void EndPresetLoad(bool refreshSkin) override;
    void RecordUndoStepAsync() override { mGUI.RecordUndoStepAsync(); }
    GUI::BackendWindow GetOwnerWindow() const override;

    // IMainMenuHandler
    void SelectSkin(const std::string& path) override;
    void LoadSkinFile() override;
    void UseGlobalSkin() override;
    void SaveAsGlobalSkin() override;
    void OpenPresetSettings() override { OpenPresetSettingsDialog(-1); }
    void OpenGlobalSettings() override { OpenGlobalSettingsDialog(); }
    void ShowAbout() override { mGUI.ShowAbout(); }
    void OpenManual() override { mGUI.OpenManual(); }
    void OpenLegalInformation() override { mGUI.OpenLegalInformation(); }

    // IControlMenuHost
    const GUI::CGUIContext& GetContext() const override { return mGUI.mContext; }
    void Popup(GUI::CPopupMenu& menu, std::function<void()> onClosed) override;
    /** Pops up a menu of the editor's own, kept until the next one. */
    void PopupOwned(std::unique_ptr<GUI::CPopupMenu> menu);
    void ShowSetupDialog(CGUIControlSetupDialog& dialog) override;
    void ShowWaitingForController(const void* owner, bool waiting, std::function<void()> cancel) override;
    /** The marks of the controls waiting for a controller (for tests). */
    std::vector<const CLearnMark*> GetLearnMarks() const;

private:
    /** The point of the root window below the skin's widget under the mouse. */
    Core::C2DPoint GetPopupPoint() const;
    void AddControlActions(const AppEngine::ISkinModelExposure& required, bool isOutput,
                           std::vector<SNamedAction>& actions);
    void OnPresetsFlagChanged();
    void RecordUndoStepIfIdle();

    CAudioPluginSkinGUI& mGUI;
    CEditorPresets mPresets;
    SEditorLinks mLinks;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> mMessageProxy;
    /** Where the last menu popped up from: the control (root coordinates), empty for none. */
    Core::C2DRectangle mMenuAnchor;
    /** The controls waiting for a controller; before the skin's actions, which clear their own
        as they go. */
    std::vector<std::pair<const void*, std::unique_ptr<CLearnMark>>> mLearnMarks;
    std::vector<std::unique_ptr<DataModel::Objects::CAction>> mSkinActions;
    /** The controls' setup windows shown since the editor last closed; owned by mSkinActions. */
    std::vector<CGUIControlSetupDialog*> mShownSetupDialogs;
    Serialization::CMemDataObject mPresetSettingsState;
    Serialization::CMemDataObject mGlobalSettingsState;
    Core::TCommand<CWiring> mUpdatePresetInfo{this, &CWiring::UpdateCurrentPresetInfo};
    std::unique_ptr<System::CTimerCommandAdapter> mPresetChangedAdapter;
    IPresetsManager* mListenedPresets = nullptr;
    bool mLoadPresetFileOffered = false;
    Core::TCommand<CWiring> mPresetsFlagChanged{this, &CWiring::OnPresetsFlagChanged};
    CFunctionCommand mInputOwnMIDI;
    CFunctionCommand mOutputOwnMIDI;
    CFunctionCommand mOpenInputSettings{[this] { OpenPresetSettingsDialog(1); }};
    CFunctionCommand mOpenOutputSettings{[this] { OpenPresetSettingsDialog(2); }};
    /** The settings dialog while up, with the control messages it shows. */
    std::unique_ptr<CConstMIDICCMessageTimerProxy> mSettingsMessages;
    std::unique_ptr<CSettingsDialogSession> mSettingsDialog;
    void CloseSettingsDialog();
    /** Lets an object go on the next turn of the loop. */
    static void ReleaseLater(std::shared_ptr<void> done);
    std::unique_ptr<AppEngine::CGUISkinAboutDialog> mAboutDialog;
    /** The main or presets menu while up; last, so it closes before what its items use goes. */
    std::unique_ptr<GUI::CPopupMenu> mMenu;
};

} // namespace Velmor::Audio::Plugin
