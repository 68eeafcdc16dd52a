#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/Audio/PluginHost/CCapturePluginAsImpulseAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/ISlotMappingBinding.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditTracker.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotEditorKeeper.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotModelObjects.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotOperations.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include <cstdint>
#include <functional>
#include <memory>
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
class CLoadAudioPluginAction final : public AppEngine::CBaseCustomAction, public ISlotMappingBinding
{
public:
    /** The action element's attributes, as the factory reads them. */
    using SAttributes = Detail::SSlotAttributes;
    /** A MIDI input of the slot menu: port (-1 every port) and channel (0 all, 1 to 16). */
    struct MIDIInSpec
    {
        int port = -1;
        int channel = 0;
    };
    /** The value a position parameter holds when no position is stored. */
    static constexpr double kNoPosition = Detail::kNoSlotPosition;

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
    IPluginSlotEditorWindow* GetEditorWindow() const { return mEditor.GetWindow(); }
    /** Where the slot's last menu popped up, in the skin widget's coordinates. */
    Core::C2DPoint GetPopupPosition() const { return mPopupPosition; }
    GUI::CWindow* GetRenameDialog() const { return mRenameDialog.get(); }
    const std::string& GetLastPresetPath() const { return mOperations.GetLastPresetPath(); }
    DataModel::ICaptureCustomProperty* GetSlotProperty() const override { return mModel.slot; }
    DataModel::ICaptureCustomProperty* GetMappingProperty() const override { return mModel.mapping; }
    DataModel::ICaptureCustomProperty* GetRoutingProperty() const { return mModel.routing; }
    DataModel::ICaptureString* GetMessageString() const override { return mModel.message; }
    DataModel::ICaptureString* GetCustomNameString() const { return mModel.customName; }
    const std::vector<DataModel::ICaptureParam*>& GetMappingControls() const override { return mModel.controls; }
    const std::vector<DataModel::ICaptureString*>& GetMappingNameStrings() const override { return mModel.controlNames; }
    const std::vector<DataModel::ICaptureParam*>& GetMappingEnabledParams() const override { return mModel.enabledParams; }
    System::IThreadInvoker* GetThreadInvoker() const override { return mModel.invoker; }
    const SPluginSlotServices& GetServices() const override { return mServices; }
    /** The clipboard data type of slot values and of slot names. */
    static constexpr const char* kSlotDataType = Detail::kSlotDataType;
    static constexpr const char* kNameDataType = Detail::kSlotNameDataType;
    static constexpr const char* kNamePayload = Detail::kSlotNamePayload;
    static constexpr const char* kMapDataType = Detail::kSlotMapDataType;
    /** The longest slot name taken from the clipboard. */
    static constexpr int kMaxPastedNameBytes = Detail::kMaxPastedSlotNameBytes;

private:
    void OnSlotValueChanged();
    void ReleasePlugin();
    void UpdatePluginName();
    void ListenToModel(bool listen);
    void ConnectSubActions(AppEngine::IAppModelConnect& model, bool& connected);
    void OnTrackUndoChanged();
    void OnAliveChanged() { mEditor.OnAliveChanged(); }
    void OnBypassParamChanged();
    void OnShowEditorChanged() { mEditor.OnShowEditorChanged(); }
    void OnPositionChanged() { mEditor.OnPositionChanged(); }
    void OnWidgetWindowChanged() { mEditor.OnWidgetWindowChanged(); }
    /** A file of the "Select" menu was chosen. */
    void OnFileSelected();

    // Edit tracking of the hosted parameters, from any thread.
    void OnHostedBeginEdit() { mEdits.BeginEdit(); }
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

    // The slot menu.
    const CAudioPluginPropertyValue* GetSlotValue() const { return mModel.SlotValue(); }
    bool IsPluginPresent() const { return GetSlotValue() != nullptr; }
    void AddEditorItems(GUI::IMenu& menu, const CAudioPluginPropertyValue& value, int& bypassIndex);
    void AddLoadedItems(GUI::IMenu& menu);
    void AddPresetsMenu(GUI::IMenu& menu);
    void AddSlotItems(GUI::IMenu& menu, bool present);
    void AddFolderMenu(GUI::IMenu& menu);
    void AddMappingItems(GUI::IMenu& menu, bool present, bool bound, int bypassIndex);
    void ChangeRouting(bool add, bool input, int port, int channel);
    void PopupOverWidget(GUI::CPopupMenu& menu, std::function<void()> onClosed);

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
    bool mPolling = false;

    Detail::SSlotModelObjects mModel;
    std::unique_ptr<GUI::CWindow> mRenameDialog;
    Core::C2DPoint mPopupPosition;
    std::unique_ptr<IPluginSlotMapping> mSlotMapping;
    std::shared_ptr<Plugin::IAudioPlugin> mPlugin;
    Detail::CSlotEditTracker mEdits;
    Detail::CSlotEditorKeeper mEditor;
    Detail::CSlotOperations mOperations;
    int mSlotIndex = -1;
    bool mLearning = false;
    /** The slot menu while it is up; last, so it closes before what its items use goes. */
    std::unique_ptr<GUI::CPopupMenu> mMenu;
};

} // namespace Velmor::Audio::PluginHost
