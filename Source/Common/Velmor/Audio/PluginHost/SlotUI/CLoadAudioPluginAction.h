#pragma once

#include "Velmor/AppEngine/CBaseCustomAction.h"
#include "Velmor/Audio/PluginHost/CCapturePluginAsImpulseAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/ISlotMappingBinding.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotPluginEditor.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin
{
class IAudioPlugin;
class IPluginEditor;
} // namespace Velmor::Audio::Plugin
namespace Velmor::GUI
{
class CPopupMenu;
class IMenu;
} // namespace Velmor::GUI
namespace Velmor::Runtime
{
class INamedObjectsFactory;
}
namespace Velmor::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Velmor::System

namespace Velmor::AppEngine::GUIActions
{
class CLoadObjectAction;
}

namespace Velmor::Audio::PluginHost
{

class CAudioPluginPropertyValue;
struct SPluginSlotFolderMenu;

/** The controller of one plug-in slot of a skin ("load_plugin_action", "PluginHost::ShowPluginMenu"):
    it follows the slot property's value and keeps the plug-in's name, the loaded, error and bypass
    parameters, the editor window and its parameters, and the recording of the hosted plug-in's
    edits in step with it; executing it pops up the slot menu, whose entries load, copy, paste and
    remove plug-ins through the slot property. [main thread], except the hosted plug-in's
    notifications, which come from any thread and are handed to the model's thread. */
class CLoadAudioPluginAction final : public AppEngine::CBaseCustomAction,
                                     public ISlotMappingBinding,
                                     private IPluginSlotEditorWindow::IListener
{
public:
    /** The action element's attributes, as the factory reads them. */
    struct SAttributes
    {
        std::string pluginPropertyId;
        std::string sampleRateParamId = "dsp.sample_rate";
        std::string maxBlockSizeParamId = "dsp.max_block_size";
        std::string nameStringId;
        std::string customNameStringId;
        std::string errorParamId;
        std::string bypassParamId;
        std::string loadedParamId;
        std::string showEditorParamId;
        std::string editorHPositionParamId;
        std::string editorVPositionParamId;
        std::string trackUndoParamId;
        std::string alwaysOnTopParamId;
        std::string pluginFoldersStringId;
        std::string paramMappingPropertyId;
        std::string midiRoutingPropertyId;
        std::string messageStringId;
        std::string noPluginString = "No Plug-in";
        std::string displayPrefix;
        std::string genericEditorSkinPath;
        std::vector<std::string> mappingParamIds;
        std::vector<std::string> mappingNameStringIds;
        std::vector<std::string> mappingEnabledParamIds;
        std::vector<std::string> midiInputPorts;
        std::vector<std::string> midiOutputPorts;
        bool copyPasteEnabled = true;
    };
    /** A MIDI input of the slot menu: port (-1 every port) and channel (0 all, 1 to 16). */
    struct MIDIInSpec
    {
        int port = -1;
        int channel = 0;
    };
    /** The value a position parameter holds when no position is stored. */
    static constexpr double kNoPosition = 9999999.0;

    explicit CLoadAudioPluginAction(SPluginSlotServices services = {});
    ~CLoadAudioPluginAction() override;
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;

    SAttributes& GetAttributes() { return mAttributes; }
    /** The "load_save_" objects: "Save As...", the load of a chosen file and the shared "Select"
        menu of the folders (with its key in the process-wide table). */
    void SetLoadSave(std::unique_ptr<AppEngine::ICustomAction> saveAs,
                     std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> loadObject,
                     std::shared_ptr<SPluginSlotFolderMenu> folderMenu, std::string folderKey);
    const SAttributes& GetAttributes() const { return mAttributes; }

    /** Pops up the slot menu over the widget. */
    void Execute() override;
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    /** True when the slot property, the sample-rate parameter and "alive" were found. */
    bool ConnectToModel(AppEngine::IAppModelConnect& model) override;
    void DisconnectFromModel() override;

    /** Opens or closes the editor window; with update, writes the show-editor parameter. */
    void ShowEditor(bool show, bool updateParameter);
    /** ShowEditor, then reports a plug-in that is named but not loaded. */
    void ShowEditorOrReportError(bool show, bool updateParameter);
    /** -1: every assignment of the slot. False when the mapping could not assign. */
    bool ToggleMappedParam(int parameterIndex);
    void UpdateMappedParameters();
    void StartLearning();
    void StopLearning();

    // The slot menu's entries.
    void ToggleEditor();
    void CenterEditor();
    void ToggleBypass();
    void RenamePlugin();
    void ToggleTrackUndo();
    void ToggleLearnMode() override;
    void MapAllParams() override;
    void MapParam(int parameterIndex) override;
    void AddMIDIInput(MIDIInSpec spec);
    void RemoveMIDIInput(MIDIInSpec spec);
    void AddMIDIOutput(int port);
    void RemoveMIDIOutput(int port);
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();
    void LoadVSTPlugin();
    void LoadVST3Plugin();
    void LoadPluginPresetFile();
    void SavePluginPresetFile();
    void CutPlugin();
    void CopyPlugin();
    void PastePlugin();
    void PastePluginWithMap();
    void RemovePlugin();
    void EditAudioIO();

    /** What the mapping, the tests and the menu read. */
    int GetSlotIndex() const override { return mSlotIndex; }
    /** The slot index of a property identifier: the number after "dsp.input_property", -1 without one. */
    static int ParseSlotIndex(const std::string& propertyId);
    Plugin::IAudioPlugin* GetPlugin() const override { return mPlugin.get(); }
    bool IsTrackingUndo() const;
    bool IsLearning() const override { return mLearning; }
    IPluginSlotEditorWindow* GetEditorWindow() const { return mEditorWindow.get(); }
    /** Where the slot's last menu popped up, in the skin widget's coordinates. */
    Core::C2DPoint GetPopupPosition() const { return mPopupPosition; }
    GUI::CWindow* GetRenameDialog() const { return mRenameDialog.get(); }
    const std::string& GetLastPresetPath() const { return mLastPresetPath; }
    DataModel::ICaptureCustomProperty* GetSlotProperty() const override { return mSlot; }
    DataModel::ICaptureCustomProperty* GetMappingProperty() const override { return mMapping; }
    DataModel::ICaptureCustomProperty* GetRoutingProperty() const { return mRouting; }
    DataModel::ICaptureString* GetMessageString() const override { return mMessage; }
    DataModel::ICaptureString* GetCustomNameString() const { return mCustomName; }
    const std::vector<DataModel::ICaptureParam*>& GetMappingControls() const override { return mControls; }
    const std::vector<DataModel::ICaptureString*>& GetMappingNameStrings() const override { return mControlNames; }
    const std::vector<DataModel::ICaptureParam*>& GetMappingEnabledParams() const override { return mEnabledParams; }
    System::IThreadInvoker* GetThreadInvoker() const override { return mInvoker; }
    const SPluginSlotServices& GetServices() const override { return mServices; }
    /** The clipboard data type of slot values and of slot names. */
    static constexpr const char* kSlotDataType = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
    static constexpr const char* kNameDataType = "PluginName";
    static constexpr const char* kNamePayload = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
    static constexpr const char* kMapDataType = "PluginParamsMap";
    /** The longest slot name taken from the clipboard. */
    static constexpr int kMaxPastedNameBytes = 4096;

private:
    void OnSlotValueChanged();
    void ReleasePlugin();
    void UpdatePluginName();
    void OpenEditorWindow();
    void CloseEditorWindow();
    void UpdateEditorPosition();
    void ApplyAlwaysOnTop();
    void WriteShowEditor(double value);
    void OnTrackUndoChanged();
    void OnAliveChanged();
    void OnBypassParamChanged();
    void OnShowEditorChanged();
    void OnPositionChanged();
    /** The skin widget's native window came, was made again or went. */
    void OnWidgetWindowChanged();
    /** A file of the "Select" menu was chosen. */
    void OnFileSelected();
    void OnEditorWindowClosed() override;
    void OnEditorWindowMoved() override;

    // Edit tracking of the hosted parameters, from any thread.
    void OnHostedBeginEdit();
    void OnHostedValueChanged();
    void OnHostedEndEdit();
    void OnHostedBypassChanged();
    void PollBypass();
    void SignalChange();
    void RecordGesture();
    /** Runs the function on the model's thread: at once on it, else posted; dropped once the
        controller is gone. */
    void RunOnModelThread(std::function<void(CLoadAudioPluginAction&)> function, bool directWhenCurrent);
    void ListenToHostedPlugin(bool listen);

    // Menu and operations helpers.
    const CAudioPluginPropertyValue* GetSlotValue() const;
    bool IsPluginPresent() const { return GetSlotValue() != nullptr; }
    bool IsEditorShown() const;
    void SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value, bool inCapture);
    void HandHostContext(Runtime::IDynamicObject* value) const;
    void LoadFileOfFormat(bool vst3);
    /** After the file dialog: the plug-in of the file (asked for when it holds several). */
    void LoadChosenFile(bool vst3, const std::string& path);
    void LoadChosenPlugin(bool vst3, const std::string& path, const std::string& id);
    void RelocateOfFormat(bool vst3);
    void ShowMessage(int style, const std::string& title, const std::string& text) const;
    void WriteParam(DataModel::ICaptureParam* param, double value) const;
    void WriteString(DataModel::ICaptureString* string, const std::string& text) const;
    void ChangeRouting(bool add, bool input, int port, int channel);
    void AddRoutingMenus(GUI::IMenu& menu);
    void PopupOverWidget(GUI::CPopupMenu& menu, std::function<void()> onClosed);
    std::string GetInitialPluginFolder(bool vst3) const;
    std::uint64_t GetOwnerWindow() const;
    /** The slot name a copy put beside the slot value, or "". */
    static std::string ReadPastedName();

    SPluginSlotServices mServices;
    SAttributes mAttributes;
    CCapturePluginAsImpulseAction mCaptureAction;
    std::shared_ptr<CLoadAudioPluginAction*> mLifeline;

    Core::TCommand<CLoadAudioPluginAction> mSlotChangedCommand{this, &CLoadAudioPluginAction::OnSlotValueChanged};
    Core::TCommand<CLoadAudioPluginAction> mMappingChangedCommand{this,
                                                                  &CLoadAudioPluginAction::UpdateMappedParameters};
    Core::TCommand<CLoadAudioPluginAction> mCustomNameCommand{this, &CLoadAudioPluginAction::UpdatePluginName};
    Core::TCommand<CLoadAudioPluginAction> mTrackUndoCommand{this, &CLoadAudioPluginAction::OnTrackUndoChanged};
    Core::TCommand<CLoadAudioPluginAction> mAliveCommand{this, &CLoadAudioPluginAction::OnAliveChanged};
    Core::TCommand<CLoadAudioPluginAction> mBypassCommand{this, &CLoadAudioPluginAction::OnBypassParamChanged};
    Core::TCommand<CLoadAudioPluginAction> mShowEditorCommand{this, &CLoadAudioPluginAction::OnShowEditorChanged};
    Core::TCommand<CLoadAudioPluginAction> mPositionCommand{this, &CLoadAudioPluginAction::OnPositionChanged};
    Core::TCommand<CLoadAudioPluginAction> mBeginEditCommand{this, &CLoadAudioPluginAction::OnHostedBeginEdit};
    Core::TCommand<CLoadAudioPluginAction> mValueEditCommand{this, &CLoadAudioPluginAction::OnHostedValueChanged};
    Core::TCommand<CLoadAudioPluginAction> mEndEditCommand{this, &CLoadAudioPluginAction::OnHostedEndEdit};
    Core::TCommand<CLoadAudioPluginAction> mHostedBypassCommand{this, &CLoadAudioPluginAction::OnHostedBypassChanged};
    Core::TCommand<CLoadAudioPluginAction> mPollBypassCommand{this, &CLoadAudioPluginAction::PollBypass};
    Core::TCommand<CLoadAudioPluginAction> mWidgetWindowCommand{this, &CLoadAudioPluginAction::OnWidgetWindowChanged};
    bool mListeningToWidget = false;
    Core::TCommand<CLoadAudioPluginAction> mFileSelectedCommand{this, &CLoadAudioPluginAction::OnFileSelected};
    std::unique_ptr<AppEngine::ICustomAction> mSaveAsAction;
    std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> mLoadObjectAction;
    std::shared_ptr<SPluginSlotFolderMenu> mFolderMenu;
    std::string mFolderKey;
    DataModel::Objects::CCaptureString mSelectedFile;

    System::IThreadInvoker* mInvoker = nullptr;
    System::ITimerProvider* mTimers = nullptr;
    bool mPolling = false;

    DataModel::IConstCaptureCustomProperty* mSlotView = nullptr;
    DataModel::ICaptureCustomProperty* mSlot = nullptr;
    DataModel::IConstCaptureParam* mSampleRate = nullptr;
    DataModel::IConstCaptureParam* mBlockSize = nullptr;
    DataModel::IConstCaptureParam* mCounts[4] = {};
    DataModel::IConstCaptureParam* mAlive = nullptr;
    DataModel::IConstCaptureParam* mAlwaysOnTop = nullptr;
    DataModel::ICaptureString* mName = nullptr;
    DataModel::ICaptureString* mCustomName = nullptr;
    DataModel::IConstCaptureString* mFolders = nullptr;
    DataModel::ICaptureString* mMessage = nullptr;
    DataModel::ICaptureParam* mError = nullptr;
    DataModel::ICaptureParam* mLoaded = nullptr;
    DataModel::ICaptureParam* mBypass = nullptr;
    DataModel::ICaptureParam* mShowEditorParam = nullptr;
    DataModel::ICaptureParam* mHPosition = nullptr;
    DataModel::ICaptureParam* mVPosition = nullptr;
    DataModel::ICaptureParam* mTrackUndoParam = nullptr;
    DataModel::ICaptureCustomProperty* mMapping = nullptr;
    DataModel::ICaptureCustomProperty* mRouting = nullptr;
    Runtime::INamedObjectsFactory* mGlobal = nullptr;
    std::vector<DataModel::ICaptureParam*> mControls;
    std::vector<DataModel::ICaptureString*> mControlNames;
    std::vector<DataModel::ICaptureParam*> mEnabledParams;

    std::unique_ptr<IPluginSlotEditorWindow> mEditorWindow;
    std::unique_ptr<GUI::CWindow> mRenameDialog;
    std::unique_ptr<GUI::CWindow> mPluginChooser; // asks which plug-in of a file, while up
    /** The Audio I/O window and the map it edits, while up. */
    struct SAudioIOEditor
    {
        virtual ~SAudioIOEditor() = default;
    };
    std::unique_ptr<SAudioIOEditor> mIOEditor;
    void ApplyAudioIO(const DSP::CProcessorIOMap& map);
    /** Answers of dialogs arriving after the action went find it expired. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
    Core::C2DPoint mPopupPosition;
    std::unique_ptr<IPluginSlotMapping> mSlotMapping;
    std::shared_ptr<Plugin::IAudioPlugin> mPlugin;
    CSlotPluginEditor mSlotEditor;

    mutable std::mutex mEditLock;
    int mEditCount = 0;
    bool mChanged = false;
    bool mTrackUndo = true;

    bool mFollowShowEditor = true;
    /** An editor waits for the skin's window on the model's thread. */
    bool mEditorRetryPosted = false;
    bool mFollowPosition = true;
    bool mFollowMoves = true;
    int mSlotIndex = -1;
    bool mLearning = false;
    std::string mLastPresetPath;
    std::string mTitlePrefix;
    /** The slot menu while it is up; last, so it closes before what its items use goes. */
    std::unique_ptr<GUI::CPopupMenu> mMenu;
};

} // namespace Velmor::Audio::PluginHost
