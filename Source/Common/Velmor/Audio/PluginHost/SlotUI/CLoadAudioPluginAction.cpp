/*
 * Links a slot's model objects and its hosted plug-in in both directions. ConnectToModel finds the
 * objects, builds the mapping and runs OnSlotValueChanged, the hub that swaps mPlugin and rewrites
 * the name, loaded, error and bypass values. Parameter changes come back through commands that act
 * on the processor or the editor, while the plug-in's own notifications pass through
 * RunOnModelThread before they touch the model. The editor, the mapping and the listeners depend
 * on mPlugin, so ReleasePlugin lets go of them before it drops the pointer. DisconnectFromModel
 * undoes a connection and also runs at the start of each new one.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"

#include "Velmor/Views/GUIActions/ObjectActions.h"
#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/SlotUI/CPluginSlotParamsMapping.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotStepCommand.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"


namespace Velmor::Audio::PluginHost
{

namespace
{

// At this interval a bypass switched inside the plug-in shows in the parameter up to about a tenth
// of a second late.
constexpr int kBypassPollMs = 100;

// Null stands for an object the model doesn't have and is skipped, so callers can pass optional
// objects untested.
void ListenToSlotObject(Core::IValueChangedEventProvider* object, Core::ICommand& command, bool listen)
{
    if (object == nullptr)
        return;
    if (listen)
        object->GetValueChangedEventProvider()->AddListener(command);
    else
        object->GetValueChangedEventProvider()->PurgeListener(&command);
}

} // namespace

// mEditor and mOperations are built from members declared before them in the class, mOperations
// from mEditor too; that declaration order has to stay.
CLoadAudioPluginAction::CLoadAudioPluginAction(SPluginSlotServices services)
    : mServices(std::move(services)),
      mLifeline(std::make_shared<CLoadAudioPluginAction*>(this)),
      mEditor({mServices, mAttributes, mModel, mPlugin,
               [this](std::function<void()> step) {
                   // False makes the step wait its turn even when it is asked for on the model's
                   // thread, so it doesn't run inside the editor call that requested it. Without
                   // an invoker it still runs at once.
                   RunOnModelThread([step = std::move(step)](CLoadAudioPluginAction&) { step(); }, false);
               }}),
      mOperations({mServices, mModel, mPlugin, mSlotMapping, mEditor})
{
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    // The slot menu (closed without a choice if up) holds the shared folder menu.
    mMenu.reset();
    // Comes before the lifeline is cleared, so steps posted earlier or during the disconnect all
    // find a null controller when they run later.
    DisconnectFromModel();
    *mLifeline = nullptr;
    mSaveAsAction.reset();
    mLoadObjectAction.reset();
    ReleasePluginSlotFolderMenu(mFolderMenu, mFolderKey);
}

void CLoadAudioPluginAction::SetLoadSave(std::unique_ptr<AppEngine::ICustomAction> saveAs,
                                         std::unique_ptr<AppEngine::GUIActions::CLoadObjectAction> loadObject,
                                         std::shared_ptr<SPluginSlotFolderMenu> folderMenu, std::string folderKey)
{
    mSaveAsAction = std::move(saveAs);
    mLoadObjectAction = std::move(loadObject);
    // The old menu has to be released under its old key, so this precedes the two assignments
    // below.
    ReleasePluginSlotFolderMenu(mFolderMenu, mFolderKey);
    mFolderMenu = std::move(folderMenu);
    mFolderKey = std::move(folderKey);
    // Hands on the log already set, so it doesn't matter whether SetMessageLog or this method is
    // called first.
    if (mSaveAsAction != nullptr)
        mSaveAsAction->SetMessageLog(GetMessageLog());
    if (mLoadObjectAction != nullptr)
        mLoadObjectAction->SetMessageLog(GetMessageLog());
}

Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    mCaptureAction.SetMessageLog(log);
    if (mSaveAsAction != nullptr)
        mSaveAsAction->SetMessageLog(log);
    if (mLoadObjectAction != nullptr)
        mLoadObjectAction->SetMessageLog(log);
    return CBaseCustomAction::SetMessageLog(log);
}

int CLoadAudioPluginAction::ParseSlotIndex(const std::string& propertyId)
{
    return Detail::ParseSlotIndex(propertyId);
}

bool CLoadAudioPluginAction::IsTrackingUndo() const
{
    return mEdits.IsTrackingUndo();
}

bool CLoadAudioPluginAction::ConnectToModel(AppEngine::IAppModelConnect& model)
{
    // Connecting twice would otherwise register the listeners twice and keep the plug-in of the
    // former slot.
    DisconnectFromModel();
    mModel.Find(model, mAttributes, GetMessageLog());
    if (mModel.timers == nullptr && mServices.widget != nullptr)
        mModel.timers = &mServices.widget->GetTimerProvider();
    mSlotIndex = ParseSlotIndex(mAttributes.pluginPropertyId);
    // A supplied factory wins and is asked even without a mapping property; the default mapping
    // needs one. This comes before the first OnSlotValueChanged, which already updates the
    // mapping.
    if (mServices.makeMapping)
        mSlotMapping = mServices.makeMapping(*this);
    else if (mModel.mapping != nullptr)
        mSlotMapping = std::make_unique<CPluginSlotParamsMapping>(*this);

    if (mModel.slotView != nullptr)
    {
        ListenToSlotObject(mModel.slotView, mSlotChangedCommand, true);
        // A value the slot already holds raises no event, so the first pass is made by hand.
        OnSlotValueChanged();
    }
    if (mModel.mapping != nullptr)
    {
        ListenToSlotObject(mModel.mapping, mMappingChangedCommand, true);
        UpdateMappedParameters();
    }
    if (mModel.customName != nullptr)
    {
        ListenToSlotObject(mModel.customName, mCustomNameCommand, true);
        UpdatePluginName();
    }
    // The first slot change above ran before the controller listens to what it writes.
    ListenToModel(true);
    bool subActionsConnected = true;
    ConnectSubActions(model, subActionsConnected);
    // Also false when a sub-action could not connect. What was found stays connected in that case,
    // until DisconnectFromModel.
    return mModel.slotView != nullptr && mModel.sampleRate != nullptr && mModel.alive != nullptr &&
           subActionsConnected;
}

// One list serves both connecting and disconnecting, so an object added here is also let go again.
void CLoadAudioPluginAction::ListenToModel(bool listen)
{
    ListenToSlotObject(mModel.alive, mAliveCommand, listen);
    ListenToSlotObject(mModel.trackUndo, mTrackUndoCommand, listen);
    ListenToSlotObject(mModel.bypass, mBypassCommand, listen);
    ListenToSlotObject(mModel.showEditor, mShowEditorCommand, listen);
    // Both coordinates share one command, so the handler isn't told which of them moved.
    ListenToSlotObject(mModel.hPosition, mPositionCommand, listen);
    ListenToSlotObject(mModel.vPosition, mPositionCommand, listen);
    if (listen && mServices.widget != nullptr)
    {
        mServices.widget->GetNativeWindowChangedEvent().AddListener(mWidgetWindowCommand);
        // Remembers that the listener was added, so a disconnect without a connection before it
        // leaves the widget alone.
        mListeningToWidget = true;
    }
    else if (!listen && mListeningToWidget)
    {
        mServices.widget->GetNativeWindowChangedEvent().PurgeListener(&mWidgetWindowCommand);
        mListeningToWidget = false;
    }
}

void CLoadAudioPluginAction::ConnectSubActions(AppEngine::IAppModelConnect& model, bool& connected)
{
    mCaptureAction.SetPluginPropertyId(mAttributes.pluginPropertyId.c_str());
    mCaptureAction.SetSampleRateParamId(mAttributes.sampleRateParamId.c_str());
    mCaptureAction.SetMaxBlockSizeParamId(mAttributes.maxBlockSizeParamId.c_str());
    connected = mCaptureAction.ConnectToModel(model);
    // The call stands left of the &&, so a failure before it doesn't keep this action from being
    // connected.
    if (mSaveAsAction != nullptr)
        connected = mSaveAsAction->ConnectToModel(model) && connected;
    if (mLoadObjectAction != nullptr)
        connected = mLoadObjectAction->ConnectToModel(model) && connected;
}

void CLoadAudioPluginAction::DisconnectFromModel()
{
    ListenToSlotObject(mModel.slotView, mSlotChangedCommand, false);
    ListenToSlotObject(mModel.mapping, mMappingChangedCommand, false);
    ListenToSlotObject(mModel.customName, mCustomNameCommand, false);
    ListenToModel(false);
    mCaptureAction.DisconnectFromModel();
    mRenameDialog.reset();
    if (mSaveAsAction != nullptr)
        mSaveAsAction->DisconnectFromModel();
    if (mLoadObjectAction != nullptr)
        mLoadObjectAction->DisconnectFromModel();
    // The order matters from here: ReleasePlugin still uses the mapping and the model's timers, so
    // both are dropped only after it.
    mEditor.Forget();
    ReleasePlugin();
    mSlotMapping.reset();
    mModel.Clear();
    mSlotIndex = -1;
}

void CLoadAudioPluginAction::OnSlotValueChanged()
{
    // Read before the old plug-in goes, because closing or releasing the editor can change the
    // answer; the last line uses it to restore the window for the new plug-in.
    const bool showEditor = mEditor.IsShown();
    const CAudioPluginPropertyValue* value = GetSlotValue();
    const std::shared_ptr<Plugin::IAudioPlugin> holder = value != nullptr ? value->GetPluginHolder() : nullptr;
    // Only a plug-in that is already held ends here. With none before and none now the code goes
    // on, since an empty slot may have turned into one whose plug-in is missing, which changes the
    // name and the error.
    if (holder != nullptr && holder == mPlugin)
        return;
    mOperations.ForgetLastPresetPath();
    if (mPlugin != nullptr)
    {
        // An emptied slot closes its window. When another plug-in follows, only the old editor is
        // detached.
        if (mEditor.GetWindow() != nullptr && holder == nullptr)
            mEditor.Close();
        else
            mEditor.DetachEditor();
        ReleasePlugin();
    }
    mPlugin = holder;
    if (mPlugin != nullptr)
    {
        ListenToHostedPlugin(true);
        if (mModel.error != nullptr)
            mModel.error->SetValue(0.0);
        Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
        if (mModel.bypass != nullptr)
            mModel.bypass->SetValue(processor.IsBypassed() ? 1.0 : 0.0);
        // Polling is only for processors that offer no bypass event; the others report through
        // mHostedBypassCommand.
        if (processor.GetBypassChangedEvent() == nullptr && mModel.bypass != nullptr && mModel.timers != nullptr)
        {
            mModel.timers->StartTimer(kBypassPollMs, &mPollBypassCommand);
            mPolling = true;
        }
        if (mLearning)
            StartLearning();
        UpdateMappedParameters();
    }
    else
    {
        // A value without a plug-in is one that could not be loaded and gives 1; an empty slot
        // gives 0.
        if (mModel.error != nullptr)
            mModel.error->SetValue(value != nullptr ? 1.0 : 0.0);
        if (mModel.bypass != nullptr)
            mModel.bypass->SetValue(0.0);
    }
    UpdatePluginName();
    if (mModel.loaded != nullptr)
        mModel.loaded->SetValue(mPlugin != nullptr ? 1.0 : 0.0);
    // False leaves the show-editor parameter unwritten, as the user didn't ask for this change.
    ShowEditor(showEditor, false);
}

void CLoadAudioPluginAction::ListenToHostedPlugin(bool listen)
{
    if (mPlugin != nullptr)
        Detail::ListenToHostedEdits(mPlugin->GetProcessor(), {mBeginEditCommand, mValueEditCommand, mEndEditCommand,
                                                              mHostedBypassCommand}, listen);
}

// Also runs for a slot without a plug-in. Mapping and editor are released while mPlugin is still
// held, and the listeners are removed through its processor, so the reset must come after them.
void CLoadAudioPluginAction::ReleasePlugin()
{
    mLearning = false;
    StopLearning();
    if (mSlotMapping != nullptr)
        mSlotMapping->Release();
    mEditor.ReleaseEditor();
    if (mPlugin != nullptr)
    {
        ListenToHostedPlugin(false);
        if (mPolling && mModel.timers != nullptr)
            mModel.timers->StopTimer(&mPollBypassCommand, false);
        mPolling = false;
        mPlugin.reset();
    }
    // Follows the removal of the listeners, so edits of the old plug-in don't carry over to the
    // next one.
    mEdits.Reset();
}

// With the display prefix "A: ", product "Synth" and custom name "Lead", the name becomes "Lead"
// and the editor title's prefix "A: Lead / ". Without a custom name they are "Synth" and "A: ".
void CLoadAudioPluginAction::UpdatePluginName()
{
    if (mModel.name == nullptr)
        return;
    if (mPlugin != nullptr)
    {
        const char* product = mPlugin->GetProductInfo().GetName();
        std::string name = product != nullptr ? product : "";
        std::string prefix = mAttributes.displayPrefix;
        const std::string custom = Detail::SlotTextOf(mModel.customName);
        if (!custom.empty())
        {
            prefix += custom + " / ";
            name = custom;
        }
        mModel.name->SetValue(name.c_str());
        mEditor.SetTitlePrefix(prefix);
        return;
    }
    // A custom name isn't shown here: a value without its plug-in reads as missing, and an empty
    // slot shows the attribute's text.
    mModel.name->SetValue(IsPluginPresent() ? "Plug-In Missing!" : mAttributes.noPluginString.c_str());
}

// Edit tracking: the hosted plug-in's notifications, on whatever thread it reports on.

void CLoadAudioPluginAction::OnHostedValueChanged()
{
    // The tracker decides on the reporting thread whether a signal is due; only the signal itself
    // moves to the model's thread.
    if (mEdits.ValueChanged())
        RunOnModelThread([](CLoadAudioPluginAction& slot) { slot.SignalChange(); }, true);
}

void CLoadAudioPluginAction::OnHostedEndEdit()
{
    if (mEdits.EndEdit())
        RunOnModelThread([](CLoadAudioPluginAction& slot) { slot.RecordGesture(); }, true);
}

void CLoadAudioPluginAction::SignalChange()
{
    if (mServices.modelChanged != nullptr)
        mServices.modelChanged->Execute();
    // Runs even without a modelChanged command, so the tracker still learns that this signal was
    // dealt with.
    mEdits.ChangeSignalled();
}

void CLoadAudioPluginAction::RecordGesture()
{
    // The step may have been posted, and ReleasePlugin can reset the tracker before it runs, so
    // the tracker is asked again.
    if (!mEdits.TakeGesture())
        return;
    // The capture encloses modelChanged, so whatever that command records falls within one
    // gesture.
    if (mServices.capture != nullptr)
        mServices.capture->BeginCapture();
    if (mServices.modelChanged != nullptr)
        mServices.modelChanged->Execute();
    if (mServices.capture != nullptr)
        mServices.capture->EndCapture();
}

void CLoadAudioPluginAction::OnHostedBypassChanged()
{
    // The state is read when the step runs, not when it was reported, so after two quick switches
    // both steps write the latest one. The plug-in may be gone by then, hence the test. Posting
    // even on the model's thread keeps a SetBypass made by OnBypassParamChanged from writing the
    // parameter within its own change.
    RunOnModelThread(
        [](CLoadAudioPluginAction& slot) {
            if (slot.mPlugin != nullptr && slot.mModel.bypass != nullptr)
                slot.mModel.bypass->SetValue(slot.mPlugin->GetProcessor().IsBypassed() ? 1.0 : 0.0);
        },
        false);
}

void CLoadAudioPluginAction::PollBypass()
{
    if (mPlugin == nullptr || mModel.bypass == nullptr)
        return;
    const double bypassed = mPlugin->GetProcessor().IsBypassed() ? 1.0 : 0.0;
    // Writes only a difference, so the timer doesn't raise a change event on every tick.
    if (mModel.bypass->GetValue() != bypassed)
        mModel.bypass->SetValue(bypassed);
}

void CLoadAudioPluginAction::RunOnModelThread(std::function<void(CLoadAudioPluginAction&)> function,
                                              bool directWhenCurrent)
{
    System::IThreadInvoker* invoker = mModel.invoker;
    // Without an invoker the function runs on the calling thread, whichever that is.
    if (invoker == nullptr || (directWhenCurrent && invoker->IsCurrentThread()))
    {
        function(*this);
        return;
    }
    // The command gets the shared lifeline rather than this object, so it can outlive the
    // controller.
    auto* command = new Detail::TSlotStepCommand<CLoadAudioPluginAction>(mLifeline, std::move(function));
    // A refused command still belongs to us; an accepted one is left to the invoker.
    if (!invoker->Post(command, true))
        delete command;
}

// Model objects the controller follows.

void CLoadAudioPluginAction::OnTrackUndoChanged()
{
    // A model without this parameter counts as not tracking.
    mEdits.SetTrackUndo(mModel.trackUndo != nullptr && mModel.trackUndo->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    if (mPlugin != nullptr && mModel.bypass != nullptr)
        mPlugin->GetProcessor().SetBypass(mModel.bypass->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnFileSelected()
{
    const char* path = mSelectedFile.GetValue();
    if (mLoadObjectAction == nullptr || path == nullptr || *path == '\0')
        return;
    // A failed load leaves mapping and editor as they were.
    if (!mLoadObjectAction->LoadFrom(path))
        return;
    // The result is ignored, so the editor opens even when the mapping could not assign.
    ToggleMappedParam(-1);
    if (!mEditor.HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParameter)
{
    mEditor.Show(show, updateParameter);
}

void CLoadAudioPluginAction::ShowEditorOrReportError(bool show, bool updateParameter)
{
    mOperations.ShowEditorOrReportError(show, updateParameter);
}

// Parameter mapping: the mapping's own object does the work.

bool CLoadAudioPluginAction::ToggleMappedParam(int parameterIndex)
{
    return mSlotMapping != nullptr && mSlotMapping->Toggle(parameterIndex);
}

void CLoadAudioPluginAction::UpdateMappedParameters()
{
    if (mSlotMapping != nullptr)
        mSlotMapping->Update();
}

void CLoadAudioPluginAction::StartLearning()
{
    // Learning needs the slot, a loaded plug-in, a mapping property and a known slot index;
    // lacking one, the request is dropped silently. StopLearning asks only for the mapping, so it
    // also works while a slot is being torn down.
    if (mSlotMapping != nullptr && mModel.slotView != nullptr && mPlugin != nullptr && mModel.mapping != nullptr &&
        mSlotIndex != -1)
        mSlotMapping->StartLearning();
}

void CLoadAudioPluginAction::StopLearning()
{
    if (mSlotMapping != nullptr)
        mSlotMapping->StopLearning();
}

} // namespace Velmor::Audio::PluginHost
