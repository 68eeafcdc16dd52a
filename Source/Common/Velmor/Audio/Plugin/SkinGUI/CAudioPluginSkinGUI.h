#pragma once

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Audio/Plugin/SkinGUI/CGUIWorkQueue.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Actions/TActionWrapper.h"
#include "Velmor/DataModel/Objects/Actions/TConstAsyncActionWrapper.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/CWindow.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmor::DataModel::Objects
{
class CCaptureParam;
class CCaptureString;
} // namespace Velmor::DataModel::Objects

namespace Velmor::Audio::Plugin
{

class CEditorPresets;
class CPluginSettingsDialog;
struct SEditorLinks;

/** The product's editor: one skin widget showing a skin chosen from the global settings or the
    preset's state, the GUI actions and values published to every skin it loads, and its own
    state inside the plug-in state. Lives as long as the plug-in; its windows exist while a host
    shows it. Every public operation takes a recursive lock. Work that needs the [main thread]
    while another thread calls (state reads, restore brackets, zoom, undo steps, the
    asynchronous actions) is posted to a queue the editor owns, which runs on the run loop of
    the thread that opened it, or at the next Open when there is none, and is dropped unrun at
    teardown. [main thread], except SerializeTo, DeSerializeFrom, SetZoom and the restore
    brackets. */
class CAudioPluginSkinGUI : public ICustomPluginGUI
{
public:
    /** The zoom a skin may be given by the user ("gui.zoom" is 100 times it). */
    static constexpr double kMinSkinZoom = 0.7;
    static constexpr double kMaxSkinZoom = 2.0;

    /** The skin widget's invoker and timer default to its native widget's (tests hand their own). */
    explicit CAudioPluginSkinGUI(const GUI::CGUIContext& context, System::IThreadInvoker* guiInvoker = nullptr,
                                 System::ITimerProvider* guiTimer = nullptr);
    ~CAudioPluginSkinGUI() override;
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;

    // IPluginGUI
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    void SetConnections(const IPluginGUIConnections* connections) override;
    [[nodiscard]] bool Open(void* parentView) override;
    void Close() override;
    [[nodiscard]] bool SetZoom(double zoom) override;
    void SetVisible(bool visible) override;
    void SetBounds(const Core::C2DRectangle& bounds) override;
    void Idle() override {}
    Core::C2DSize GetSize() const override;
    const char* GetName() const override { return ""; }
    void* GetNativeView() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() override { return mSizeChangedEvent; }
    Core::IEventProvider& GetStateChangedEventProvider() override { return mStateChangedEvent; }
    double GetWindowOpacity() const override;
    Core::IEventProvider& GetWindowOpacityChangedEventProvider() override;
    void BeginStateRestore() override;
    void EndStateRestore() override;

    // ICustomPluginGUI
    bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                bool owned) override;
    bool RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) override
    {
        return AddCustomActionFactory(name, factory, owned);
    }
    void SetDefine(const char* name, const char* value) override { SetCustomDefine(name, value); }
    void SetScriptEngineFactory(AppEngine::IAppScriptEngineFactory*) override {}

    bool AddCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned);
    void SetCustomDefine(const char* name, const char* value);

    /** The menus, dialogs and links of the editor; what they do lives beside this class. */
    virtual void ShowAbout();
    virtual void OpenSkinsWebPage();
    virtual void OpenWebsite();
    virtual void OpenManual();
    virtual void ShowMainMenu();
    virtual void ShowPresetsMenu();
    virtual void OpenLegalInformation();

    /** The "GUI" object of the plug-in state, read and written now on the calling thread. */
    void WriteState(Serialization::IWriteDataStream& stream) const;
    void ReadState(const Serialization::IReadDataStream& stream);
    void SuspendModelForRestore();
    void ResumeModelAfterRestore();

    /** The preset's own skin from now on; the skin is not reloaded. */
    void SetSkinFile(const char* path);
    /** Handed to the exposure of the plug-in at the next skin load: parameters are re-read at
        every refresh, for plug-ins that change them without telling. */
    void SetOutputPolling(bool poll) { mPollOutputs = poll; }
    bool IsOutputPolling() const { return mPollOutputs; }

    /** Picks the skin file and loads it, through the fallback chain when it fails. */
    bool ChooseAndLoadSkin();

    const char* GetSkinFilePath() const { return mSkinFilePath.GetString(); }
    bool IsUsingGlobalSkin() const { return mUseGlobalSkin; }
    double GetSkinZoom() const { return mSkinZoom; }
    double GetHostZoom() const { return mHostZoom; }
    bool IsChangedSincePresetLoaded() const { return mChangedSincePresetLoaded; }
    Core::IEventProvider& GetChangedSincePresetLoadedEvent() { return mChangedSincePresetLoadedEvent; }
    const CGUIConnections& GetConnections() const { return mConnections; }
    AppEngine::CGUISkinWidget& GetSkinWidget() { return *mSkinWidget; }
    /** The queue of work posted to the [main thread]. */
    CGUIWorkQueue& GetWorkQueue() { return mWorkQueue; }
    /** How many skin loads ran (each ChooseAndLoadSkin step that loads a file). */
    int GetSkinLoadCount() const { return mSkinLoadCount; }

    /** The current preset and the preset operations of the menus and the skin. */
    CEditorPresets& GetPresets();
    /** The web addresses of the links; all empty unless set. */
    void SetLinks(const SEditorLinks& links);
    /** "Preset Settings...": tab -1 keeps the remembered tab, 1 inputs, 2 outputs. */
    void OpenPresetSettingsDialog(int tab);
    void OpenGlobalSettingsDialog();
    /** Runs when a settings dialog is shown, before its modal loop (tests answer it there). */
    void SetSettingsDialogObserver(std::function<void(CPluginSettingsDialog&)> observer);

protected:
    /** The skin's state read on another thread, applied on the [main thread]. */
    struct CTempState
    {
        bool reload = false;
        AppEngine::CModelState state;
    };

    /** The preset operations and MIDI reset behind the named actions. */
    virtual void LoadPresetWithDialog();
    virtual void SavePresetWithDialog();
    virtual void SaveCurrentPreset();
    virtual void RevertCurrentPreset();
    virtual void SaveAsUserDefault();
    virtual void ClearUserDefault();
    virtual void LoadNextPreset();
    virtual void LoadPreviousPreset();
    virtual void CheckForUpdates() { OpenWebsite(); }
    virtual void ResetPresetMIDISettings();
    virtual void CopyPreset();
    virtual void PastePreset();
    virtual bool CanPaste() const;
    virtual void UpdateCurrentPresetInfo();

    void SetChangedSincePresetLoaded(bool changed);
    /** Posts a load of the current skin file to the [main thread]; it runs if the editor is open then. */
    void ScheduleSkinReload();
    /** Posts an undo snapshot for the [main thread], taken there if still wanted. */
    void RecordUndoStepAsync();
    bool IsGUIThread();
    GUI::IGUIBackend& GetBackend() const { return mContext.GetBackend(); }

private:
    class CZoomParam;
    /** The menus, dialogs, links and preset operations around the editor. */
    class CWiring;
    struct SNamedAction
    {
        const char* name;
        DataModel::Objects::CAction* action;
    };

    bool LoadSkinFile();
    /** Whether the editor at the zoom stays on the screen; the present zoom and smaller ones
        always do. */
    bool FitsTheScreen(double zoom) const;
    /** Lets the user pick skin files without a loop of our own until one loads: onDone(loaded)
        once a skin loaded or the user gave up; nothing once the editor went. */
    void ChooseSkinFileDialogAsync(std::function<void(bool)> onDone);
    void AddSkinDefines();
    void PublishToSkin(AppEngine::ISkinModelExposure& required);
    std::vector<SNamedAction> GetNamedActions();
    /** True when the skin must be reloaded. */
    bool ReadGUIValues(const Serialization::IReadDataStream& stream);
    void ApplyTempState(CTempState& temp);
    void PostReload();
    void RunDeferredReload();
    void DetachRoot();
    void ShowError(const char* text);
    void FollowGlobalSkin();
    std::uintptr_t GetParkingWindow();
    GUI::BackendWindow GetRootWindow() const;

    void OnRootSizeChanged();
    void RaiseSizeChangedIfPending();
    void OnSkinStateChanged();
    void OnEditRecorded();
    void OnZoomParamChanged();
    void ModelChanged();
    void RecordUndoStepNow();

    const GUI::CGUIContext mContext;
    mutable std::recursive_mutex mLock;
    CGUIWorkQueue mWorkQueue;

    Core::TCommand<CAudioPluginSkinGUI> mModelChangedCommand{this, &CAudioPluginSkinGUI::ModelChanged};
    bool mUseGlobalSkin = true;
    Core::CCharString mSkinFilePath;
    double mSkinZoom = 1.0;
    double mHostZoom = 1.0;
    Core::CCharString mDataFolder;
    Core::TCommand<CAudioPluginSkinGUI> mRootSizeHandler{this, &CAudioPluginSkinGUI::OnRootSizeChanged};
    Core::CEventProvider mSizeChangedEvent;
    Core::CEventProvider mStateChangedEvent;
    Core::TCommand<CAudioPluginSkinGUI> mSkinStateChangedHandler{this, &CAudioPluginSkinGUI::OnSkinStateChanged};
    Core::TCommand<CAudioPluginSkinGUI> mEditRecordedHandler{this, &CAudioPluginSkinGUI::OnEditRecorded};
    Core::TCommand<CAudioPluginSkinGUI> mZoomParamHandler{this, &CAudioPluginSkinGUI::OnZoomParamChanged};
    Core::TCommand<CAudioPluginSkinGUI> mDeferredReload{this, &CAudioPluginSkinGUI::RunDeferredReload};
    Core::TCommand<CAudioPluginSkinGUI> mRecordUndoStep{this, &CAudioPluginSkinGUI::RecordUndoStepNow};
    Core::TCommand<CAudioPluginSkinGUI> mSuspendModel{this, &CAudioPluginSkinGUI::SuspendModelForRestore};
    Core::TCommand<CAudioPluginSkinGUI> mResumeModel{this, &CAudioPluginSkinGUI::ResumeModelAfterRestore};
    bool mSizeChangePending = false;
    bool mSizeNotificationBlocked = false;
    bool mSkinAttached = true;
    bool mReloadPosted = false;
    void* mParentView = nullptr;
    bool mListeningToRoot = false;
    Core::CEventProvider mChangedSincePresetLoadedEvent;
    Containers::CNamedAttributes mCustomDefines;
    CGUIConnections mConnections;
    std::unique_ptr<AppEngine::CGUISkinWidget> mSkinWidget;
    /** Holds the root window while no host window does. */
    std::unique_ptr<GUI::CWindow> mParking;
    CZoomParam* mZoomParam = nullptr;
    /** "current_preset.name" and "current_preset.modified" of the loaded skin; owned by its model. */
    DataModel::Objects::CCaptureString* mPresetNameString = nullptr;
    DataModel::Objects::CCaptureParam* mPresetModifiedParam = nullptr;
    void RefreshPresetObjects();
    Core::TCommand<CAudioPluginSkinGUI> mPresetModifiedHandler{this, &CAudioPluginSkinGUI::RefreshPresetObjects};

    using CAsyncAction = DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI>;
    using CSyncAction = DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI>;
    CAsyncAction mMainMenuAction{*this, &CAudioPluginSkinGUI::ShowMainMenu, mWorkQueue};
    CAsyncAction mPresetsMenuAction{*this, &CAudioPluginSkinGUI::ShowPresetsMenu, mWorkQueue};
    CAsyncAction mLoadAction{*this, &CAudioPluginSkinGUI::LoadPresetWithDialog, mWorkQueue};
    CAsyncAction mNextPresetAction{*this, &CAudioPluginSkinGUI::LoadNextPreset, mWorkQueue};
    CAsyncAction mPreviousPresetAction{*this, &CAudioPluginSkinGUI::LoadPreviousPreset, mWorkQueue};
    CAsyncAction mAboutAction{*this, &CAudioPluginSkinGUI::ShowAbout, mWorkQueue};
    CAsyncAction mRevertAction{*this, &CAudioPluginSkinGUI::RevertCurrentPreset, mWorkQueue};
    CSyncAction mSaveAction{*this, &CAudioPluginSkinGUI::SaveCurrentPreset};
    CSyncAction mSaveAsAction{*this, &CAudioPluginSkinGUI::SavePresetWithDialog};
    CSyncAction mSaveAsDefaultAction{*this, &CAudioPluginSkinGUI::SaveAsUserDefault};
    CSyncAction mClearDefaultAction{*this, &CAudioPluginSkinGUI::ClearUserDefault};
    CSyncAction mManualAction{*this, &CAudioPluginSkinGUI::OpenManual};
    CSyncAction mUpdatesAction{*this, &CAudioPluginSkinGUI::CheckForUpdates};
    CSyncAction mResetMIDIAction{*this, &CAudioPluginSkinGUI::ResetPresetMIDISettings};
    CSyncAction mLegalAction{*this, &CAudioPluginSkinGUI::OpenLegalInformation};
    CSyncAction mCopyAction{*this, &CAudioPluginSkinGUI::CopyPreset};
    CSyncAction mPasteAction{*this, &CAudioPluginSkinGUI::PastePreset};
    std::unique_ptr<DataModel::Objects::CAction> mUndoAction;
    std::unique_ptr<DataModel::Objects::CAction> mRedoAction;

    bool mChangedSincePresetLoaded = false;
    int mSavedChangeCounter = 0;
    bool mPollOutputs = false;
    bool mPresetLoading = false;
    // State restores begun and not yet resumed on the [main thread]: the skin's model refreshes
    // its values then, which records no edit.
    std::atomic<int> mRestoresUnderway{0};
    int mSkinLoadCount = 0;
    std::unique_ptr<CWiring> mWiring;
    /** Dialogs answering after the editor went find it expired. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

/** The product's editor on the display the plug-in's editors share. */
ICustomPluginGUI* CreatePluginSkinGUI();

} // namespace Velmor::Audio::Plugin
