#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"

#include "Velmor/AppEngine/GUIActions/ObjectActions.h"
#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/DSP/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/SlotUI/CPluginSlotParamsMapping.h"
#include "Velmor/Audio/PluginHost/ModelObjectLookup.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotWidgetWindow.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/System/IThreadInvoker.h"
#include "Velmor/System/ITimerProvider.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Velmor::Audio::PluginHost
{

namespace
{

constexpr const char* kSlotCountIds[4] = {"dsp.connected_inputs_count", "dsp.connected_outputs_count",
                                          "dsp.input_busses_count", "dsp.output_busses_count"};
constexpr int kBypassPollMs = 100;

/** A posted step of the controller; runs only while the controller lives. */
class CSlotStepCommand final : public Core::ICommand
{
public:
    CSlotStepCommand(std::weak_ptr<CLoadAudioPluginAction*> lifeline,
                     std::function<void(CLoadAudioPluginAction&)> function)
        : mLifeline(std::move(lifeline)), mFunction(std::move(function))
    {
    }
    void Execute() override
    {
        if (const std::shared_ptr<CLoadAudioPluginAction*> slot = mLifeline.lock(); slot != nullptr && *slot != nullptr)
            mFunction(**slot);
    }

private:
    std::weak_ptr<CLoadAudioPluginAction*> mLifeline;
    std::function<void(CLoadAudioPluginAction&)> mFunction;
};

void ListenToSlotObject(Core::IValueChangedEventProvider* object, Core::ICommand& command)
{
    if (object != nullptr)
        object->GetValueChangedEventProvider()->AddListener(command);
}

void UnlistenSlotObject(Core::IValueChangedEventProvider* object, Core::ICommand& command)
{
    if (object != nullptr)
        object->GetValueChangedEventProvider()->PurgeListener(&command);
}

std::string SlotTextOf(const DataModel::IConstCaptureString* string)
{
    const char* text = string != nullptr ? string->GetValue() : nullptr;
    return text != nullptr ? text : "";
}

int SlotPixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::fmax(std::fmin(value, 1e9), -1e9));
}

} // namespace

CLoadAudioPluginAction::CLoadAudioPluginAction(SPluginSlotServices services)
    : mServices(std::move(services)),
      mLifeline(std::make_shared<CLoadAudioPluginAction*>(this)),
      mSlotEditor(mServices.genericEditors)
{
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    // The slot menu (closed without a choice if up) holds the shared folder menu.
    mMenu.reset();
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
    ReleasePluginSlotFolderMenu(mFolderMenu, mFolderKey);
    mFolderMenu = std::move(folderMenu);
    mFolderKey = std::move(folderKey);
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
    static const std::string kStem = "dsp.input_property";
    std::string rest = propertyId;
    for (std::size_t at = rest.find(kStem); at != std::string::npos; at = rest.find(kStem))
        rest.erase(at, kStem.size());
    std::size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])) != 0)
        ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
        negative = rest[i++] == '-';
    long long value = 0;
    bool digits = false;
    for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) != 0; ++i)
    {
        digits = true;
        value = std::min<long long>(value * 10 + (rest[i] - '0'), INT_MAX);
    }
    if (!digits)
        return -1;
    return static_cast<int>(negative ? -value : value);
}

bool CLoadAudioPluginAction::IsTrackingUndo() const
{
    std::lock_guard<std::mutex> lock(mEditLock);
    return mTrackUndo;
}

bool CLoadAudioPluginAction::ConnectToModel(AppEngine::IAppModelConnect& model)
{
    DisconnectFromModel();
    mInvoker = model.GetThreadInvoker();
    mTimers = model.GetTimerProvider();
    if (mTimers == nullptr && mServices.widget != nullptr)
        mTimers = &mServices.widget->GetTimerProvider();
    const SAttributes& a = mAttributes;
    Core::IMessageLog* log = GetMessageLog();
    const auto find = [&](auto*& target, const std::string& id, bool report = true) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
        if (id.empty())
            return;
        std::string error;
        target = FindModelObject<T>(model, id, error);
        if (target == nullptr && report && log != nullptr)
            log->Log(0, error.c_str(), 0);
    };
    find(mSlotView, a.pluginPropertyId);
    find(mSlot, a.pluginPropertyId, false);
    find(mSampleRate, a.sampleRateParamId);
    find(mBlockSize, a.maxBlockSizeParamId);
    // The host's channel counts are the model's own objects: a model without them simply has none.
    for (int i = 0; i < 4; ++i)
        find(mCounts[i], kSlotCountIds[i], false);
    find(mAlive, std::string("alive"));
    find(mAlwaysOnTop, a.alwaysOnTopParamId);
    find(mName, a.nameStringId);
    find(mCustomName, a.customNameStringId);
    find(mFolders, a.pluginFoldersStringId);
    find(mMessage, a.messageStringId);
    find(mError, a.errorParamId);
    find(mLoaded, a.loadedParamId);
    find(mBypass, a.bypassParamId);
    find(mShowEditorParam, a.showEditorParamId);
    find(mHPosition, a.editorHPositionParamId);
    find(mVPosition, a.editorVPositionParamId);
    find(mTrackUndoParam, a.trackUndoParamId);
    find(mMapping, a.paramMappingPropertyId);
    find(mRouting, a.midiRoutingPropertyId);
    find(mGlobal, std::string("global"), false);
    for (const std::string& id : a.mappingParamIds)
        find(mControls.emplace_back(nullptr), id);
    for (const std::string& id : a.mappingNameStringIds)
        find(mControlNames.emplace_back(nullptr), id);
    for (const std::string& id : a.mappingEnabledParamIds)
        find(mEnabledParams.emplace_back(nullptr), id);
    mSlotIndex = ParseSlotIndex(a.pluginPropertyId);
    if (mServices.makeMapping)
        mSlotMapping = mServices.makeMapping(*this);
    else if (mMapping != nullptr)
        mSlotMapping = std::make_unique<CPluginSlotParamsMapping>(*this);

    if (mSlotView != nullptr)
    {
        ListenToSlotObject(mSlotView, mSlotChangedCommand);
        OnSlotValueChanged();
    }
    if (mMapping != nullptr)
    {
        ListenToSlotObject(mMapping, mMappingChangedCommand);
        UpdateMappedParameters();
    }
    if (mCustomName != nullptr)
    {
        ListenToSlotObject(mCustomName, mCustomNameCommand);
        UpdatePluginName();
    }
    // The first slot change above ran before the controller listens to what it writes.
    ListenToSlotObject(mAlive, mAliveCommand);
    ListenToSlotObject(mTrackUndoParam, mTrackUndoCommand);
    ListenToSlotObject(mBypass, mBypassCommand);
    ListenToSlotObject(mShowEditorParam, mShowEditorCommand);
    ListenToSlotObject(mHPosition, mPositionCommand);
    ListenToSlotObject(mVPosition, mPositionCommand);
    if (mServices.widget != nullptr)
    {
        mServices.widget->GetNativeWindowChangedEvent().AddListener(mWidgetWindowCommand);
        mListeningToWidget = true;
    }

    mCaptureAction.SetPluginPropertyId(a.pluginPropertyId.c_str());
    mCaptureAction.SetSampleRateParamId(a.sampleRateParamId.c_str());
    mCaptureAction.SetMaxBlockSizeParamId(a.maxBlockSizeParamId.c_str());
    bool subActionsConnected = mCaptureAction.ConnectToModel(model);
    if (mSaveAsAction != nullptr)
        subActionsConnected = mSaveAsAction->ConnectToModel(model) && subActionsConnected;
    if (mLoadObjectAction != nullptr)
        subActionsConnected = mLoadObjectAction->ConnectToModel(model) && subActionsConnected;
    return mSlotView != nullptr && mSampleRate != nullptr && mAlive != nullptr && subActionsConnected;
}

void CLoadAudioPluginAction::DisconnectFromModel()
{
    UnlistenSlotObject(mSlotView, mSlotChangedCommand);
    UnlistenSlotObject(mMapping, mMappingChangedCommand);
    UnlistenSlotObject(mCustomName, mCustomNameCommand);
    UnlistenSlotObject(mAlive, mAliveCommand);
    UnlistenSlotObject(mTrackUndoParam, mTrackUndoCommand);
    UnlistenSlotObject(mBypass, mBypassCommand);
    UnlistenSlotObject(mShowEditorParam, mShowEditorCommand);
    UnlistenSlotObject(mHPosition, mPositionCommand);
    UnlistenSlotObject(mVPosition, mPositionCommand);
    if (mListeningToWidget)
        mServices.widget->GetNativeWindowChangedEvent().PurgeListener(&mWidgetWindowCommand);
    mListeningToWidget = false;
    mCaptureAction.DisconnectFromModel();
    mRenameDialog.reset();
    if (mSaveAsAction != nullptr)
        mSaveAsAction->DisconnectFromModel();
    if (mLoadObjectAction != nullptr)
        mLoadObjectAction->DisconnectFromModel();
    if (mEditorWindow != nullptr)
    {
        mEditorWindow->SetListener(nullptr);
        mEditorWindow->Destroy();
        mEditorWindow.reset();
    }
    ReleasePlugin();
    mSlotMapping.reset();
    mSlotView = nullptr;
    mSlot = nullptr;
    mSampleRate = mBlockSize = mAlive = mAlwaysOnTop = nullptr;
    for (DataModel::IConstCaptureParam*& count : mCounts)
        count = nullptr;
    mName = mCustomName = mMessage = nullptr;
    mFolders = nullptr;
    mError = mLoaded = mBypass = mShowEditorParam = mHPosition = mVPosition = mTrackUndoParam = nullptr;
    mMapping = mRouting = nullptr;
    mGlobal = nullptr;
    mControls.clear();
    mControlNames.clear();
    mEnabledParams.clear();
    mSlotIndex = -1;
    mInvoker = nullptr;
    mTimers = nullptr;
}

const CAudioPluginPropertyValue* CLoadAudioPluginAction::GetSlotValue() const
{
    if (mSlotView == nullptr)
        return nullptr;
    return static_cast<const CAudioPluginPropertyValue*>(
        mSlotView->GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
}

void CLoadAudioPluginAction::OnSlotValueChanged()
{
    const bool showEditor = mShowEditorParam != nullptr ? mShowEditorParam->GetValue() != 0.0
                                                        : mEditorWindow != nullptr && mEditorWindow->HasNativeWindow();
    const CAudioPluginPropertyValue* value = GetSlotValue();
    const std::shared_ptr<Plugin::IAudioPlugin> holder = value != nullptr ? value->GetPluginHolder() : nullptr;
    if (holder != nullptr && holder == mPlugin)
        return;
    mLastPresetPath.clear();
    if (mPlugin != nullptr)
    {
        if (mEditorWindow != nullptr && holder == nullptr)
            CloseEditorWindow();
        else if (mEditorWindow != nullptr)
            mEditorWindow->DetachEditor();
        ReleasePlugin();
    }
    mPlugin = holder;
    if (mPlugin != nullptr)
    {
        ListenToHostedPlugin(true);
        if (mError != nullptr)
            mError->SetValue(0.0);
        Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
        if (mBypass != nullptr)
            mBypass->SetValue(processor.IsBypassed() ? 1.0 : 0.0);
        if (processor.GetBypassChangedEvent() == nullptr && mBypass != nullptr && mTimers != nullptr)
        {
            mTimers->StartTimer(kBypassPollMs, &mPollBypassCommand);
            mPolling = true;
        }
        if (mLearning)
            StartLearning();
        UpdateMappedParameters();
    }
    else
    {
        if (mError != nullptr)
            mError->SetValue(value != nullptr ? 1.0 : 0.0);
        if (mBypass != nullptr)
            mBypass->SetValue(0.0);
    }
    UpdatePluginName();
    if (mLoaded != nullptr)
        mLoaded->SetValue(mPlugin != nullptr ? 1.0 : 0.0);
    ShowEditor(showEditor, false);
}

void CLoadAudioPluginAction::ListenToHostedPlugin(bool listen)
{
    if (mPlugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
    auto& params = processor.GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        DataModel::ICaptureParam& param = params.GetItem(i);
        if (listen)
        {
            param.GetBeginCaptureEventProvider()->AddListener(mBeginEditCommand);
            param.GetValueChangedEventProvider()->AddListener(mValueEditCommand);
            param.GetEndCaptureEventProvider()->AddListener(mEndEditCommand);
        }
        else
        {
            param.GetBeginCaptureEventProvider()->PurgeListener(&mBeginEditCommand);
            param.GetValueChangedEventProvider()->PurgeListener(&mValueEditCommand);
            param.GetEndCaptureEventProvider()->PurgeListener(&mEndEditCommand);
        }
    }
    if (Core::IEventProvider* bypass = processor.GetBypassChangedEvent(); bypass != nullptr)
    {
        if (listen)
            bypass->AddListener(mHostedBypassCommand);
        else
            bypass->PurgeListener(&mHostedBypassCommand);
    }
}

void CLoadAudioPluginAction::ReleasePlugin()
{
    mLearning = false;
    StopLearning();
    if (mSlotMapping != nullptr)
        mSlotMapping->Release();
    if (mSlotEditor.HasGenericEditor() && mEditorWindow != nullptr)
        mEditorWindow->DetachEditor();
    mSlotEditor.Release();
    if (mPlugin != nullptr)
    {
        ListenToHostedPlugin(false);
        if (mPolling && mTimers != nullptr)
            mTimers->StopTimer(&mPollBypassCommand, false);
        mPolling = false;
        mPlugin.reset();
    }
    std::lock_guard<std::mutex> lock(mEditLock);
    mEditCount = 0;
    mChanged = false;
}

void CLoadAudioPluginAction::UpdatePluginName()
{
    if (mName == nullptr)
        return;
    if (mPlugin != nullptr)
    {
        const char* product = mPlugin->GetProductInfo().GetName();
        std::string name = product != nullptr ? product : "";
        std::string prefix = mAttributes.displayPrefix;
        const std::string custom = SlotTextOf(mCustomName);
        if (!custom.empty())
        {
            prefix += custom + " / ";
            name = custom;
        }
        mName->SetValue(name.c_str());
        mTitlePrefix = prefix;
        if (mEditorWindow != nullptr)
            mEditorWindow->SetTitlePrefix(prefix);
        return;
    }
    mName->SetValue(IsPluginPresent() ? "Plug-In Missing!" : mAttributes.noPluginString.c_str());
}

// Edit tracking: the hosted plug-in's notifications, on whatever thread it reports on.

void CLoadAudioPluginAction::OnHostedBeginEdit()
{
    std::lock_guard<std::mutex> lock(mEditLock);
    ++mEditCount;
}

void CLoadAudioPluginAction::OnHostedValueChanged()
{
    {
        std::lock_guard<std::mutex> lock(mEditLock);
        if (mChanged)
            return;
        mChanged = true;
    }
    RunOnModelThread([](CLoadAudioPluginAction& slot) { slot.SignalChange(); }, true);
}

void CLoadAudioPluginAction::OnHostedEndEdit()
{
    {
        std::lock_guard<std::mutex> lock(mEditLock);
        const int before = mEditCount;
        if (mEditCount > 0)
            --mEditCount;
        if (before > 1 || !mTrackUndo)
            return;
    }
    RunOnModelThread([](CLoadAudioPluginAction& slot) { slot.RecordGesture(); }, true);
}

void CLoadAudioPluginAction::SignalChange()
{
    if (mServices.modelChanged != nullptr)
        mServices.modelChanged->Execute();
    // Without undo tracking no gesture end takes the flag back: the next change must signal
    // again. Changes that came while this step waited were covered by it.
    std::lock_guard<std::mutex> lock(mEditLock);
    if (!mTrackUndo)
        mChanged = false;
}

void CLoadAudioPluginAction::RecordGesture()
{
    {
        std::lock_guard<std::mutex> lock(mEditLock);
        if (mEditCount != 0)
        {
            mChanged = false;
            return;
        }
        if (!mChanged)
            return;
        mChanged = false;
    }
    if (mServices.capture != nullptr)
        mServices.capture->BeginCapture();
    if (mServices.modelChanged != nullptr)
        mServices.modelChanged->Execute();
    if (mServices.capture != nullptr)
        mServices.capture->EndCapture();
}

void CLoadAudioPluginAction::OnHostedBypassChanged()
{
    RunOnModelThread(
        [](CLoadAudioPluginAction& slot) {
            if (slot.mPlugin != nullptr && slot.mBypass != nullptr)
                slot.mBypass->SetValue(slot.mPlugin->GetProcessor().IsBypassed() ? 1.0 : 0.0);
        },
        false);
}

void CLoadAudioPluginAction::PollBypass()
{
    if (mPlugin == nullptr || mBypass == nullptr)
        return;
    const double bypassed = mPlugin->GetProcessor().IsBypassed() ? 1.0 : 0.0;
    if (mBypass->GetValue() != bypassed)
        mBypass->SetValue(bypassed);
}

void CLoadAudioPluginAction::RunOnModelThread(std::function<void(CLoadAudioPluginAction&)> function,
                                              bool directWhenCurrent)
{
    System::IThreadInvoker* invoker = mInvoker;
    if (invoker == nullptr || (directWhenCurrent && invoker->IsCurrentThread()))
    {
        function(*this);
        return;
    }
    auto* command = new CSlotStepCommand(mLifeline, std::move(function));
    if (!invoker->Post(command, true))
        delete command;
}

// Model objects the controller follows.

void CLoadAudioPluginAction::OnTrackUndoChanged()
{
    const bool track = mTrackUndoParam != nullptr && mTrackUndoParam->GetValue() != 0.0;
    std::lock_guard<std::mutex> lock(mEditLock);
    mTrackUndo = track;
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    if (mAlive == nullptr || mAlive->GetValue() == 0.0 || mEditorWindow == nullptr)
        return;
    UpdateEditorPosition();
    const bool hidden = mShowEditorParam != nullptr && mFollowShowEditor && mShowEditorParam->GetValue() == 0.0;
    mEditorWindow->Show(!hidden);
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    if (mPlugin != nullptr && mBypass != nullptr)
        mPlugin->GetProcessor().SetBypass(mBypass->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnShowEditorChanged()
{
    if (mFollowShowEditor && mShowEditorParam != nullptr)
        ShowEditor(mShowEditorParam->GetValue() != 0.0, false);
}

void CLoadAudioPluginAction::OnPositionChanged()
{
    if (mFollowPosition)
        UpdateEditorPosition();
}

void CLoadAudioPluginAction::OnFileSelected()
{
    const char* path = mSelectedFile.GetValue();
    if (mLoadObjectAction == nullptr || path == nullptr || *path == '\0')
        return;
    if (!mLoadObjectAction->LoadFrom(path))
        return;
    ToggleMappedParam(-1);
    if (mEditorWindow == nullptr || !mEditorWindow->HasNativeWindow())
        ShowEditorOrReportError(true, true);
}

void CLoadAudioPluginAction::OnWidgetWindowChanged()
{
    if (mServices.widget == nullptr)
        return;
    if (GetSlotWidgetWindow(mServices.widget) == 0)
    {
        // The skin closed: the editor goes with it and comes back with it.
        if (mEditorWindow != nullptr)
            mEditorWindow->Destroy();
        return;
    }
    const bool wanted = mShowEditorParam != nullptr ? mShowEditorParam->GetValue() != 0.0
                                                    : mEditorWindow != nullptr && mEditorWindow->HasNativeWindow();
    if (!wanted)
        return;
    if (mEditorWindow == nullptr || !mEditorWindow->HasNativeWindow())
        ShowEditor(true, true);
    else
        OpenEditorWindow();
}

// The editor window.

void CLoadAudioPluginAction::WriteParam(DataModel::ICaptureParam* param, double value) const
{
    if (param == nullptr)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

void CLoadAudioPluginAction::WriteString(DataModel::ICaptureString* string, const std::string& text) const
{
    if (string == nullptr)
        return;
    string->BeginCapture();
    string->SetValue(text.c_str());
    string->EndCapture();
}

void CLoadAudioPluginAction::WriteShowEditor(double value)
{
    if (mShowEditorParam == nullptr)
        return;
    mFollowShowEditor = false;
    WriteParam(mShowEditorParam, value);
    mFollowShowEditor = true;
}

void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParameter)
{
    if (mPlugin != nullptr)
    {
        if (show)
            OpenEditorWindow();
        else if (mEditorWindow != nullptr)
            mEditorWindow->Destroy();
    }
    if (updateParameter)
        WriteShowEditor(show && mPlugin != nullptr ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OpenEditorWindow()
{
    if (mPlugin == nullptr)
        return;
    if (mEditorWindow == nullptr)
    {
        if (!mServices.makeEditorWindow)
            return;
        mEditorWindow = mServices.makeEditorWindow(mServices.widget);
        if (mEditorWindow == nullptr)
            return;
        mEditorWindow->SetListener(this);
        mEditorWindow->SetTitlePrefix(mAttributes.displayPrefix);
    }
    mEditorWindow->Show(false);
    mFollowMoves = false;
    Plugin::IPluginEditor* editor = mSlotEditor.GetEditor(mPlugin.get(), mAttributes.genericEditorSkinPath);
    mEditorWindow->OpenEditor(editor, mPlugin->GetProductInfo());
    ApplyAlwaysOnTop();
    mFollowMoves = true;
    UpdateEditorPosition();
    if (const std::string custom = SlotTextOf(mCustomName); !custom.empty())
        mEditorWindow->SetTitlePrefix(mAttributes.displayPrefix + custom + " / ");
    mEditorWindow->Show(mAlive == nullptr || mAlive->GetValue() != 0.0);
    // A restored slot connects before the skin's window of its own is made, and that window
    // coming tells no one: the editor opens once the model's thread runs again.
    if (!mEditorWindow->HasNativeWindow() && GetSlotWidgetWindow(mServices.widget) == 0 && !mEditorRetryPosted &&
        mInvoker != nullptr)
    {
        mEditorRetryPosted = true;
        RunOnModelThread(
            [](CLoadAudioPluginAction& slot) {
                slot.mEditorRetryPosted = false;
                const bool wanted = slot.mShowEditorParam == nullptr || slot.mShowEditorParam->GetValue() != 0.0;
                if (wanted && slot.mEditorWindow != nullptr && !slot.mEditorWindow->HasNativeWindow() &&
                    GetSlotWidgetWindow(slot.mServices.widget) != 0)
                    slot.OpenEditorWindow();
            },
            false);
    }
}

void CLoadAudioPluginAction::ApplyAlwaysOnTop()
{
    if (mEditorWindow != nullptr)
        mEditorWindow->BringToFront(mAlwaysOnTop != nullptr && mAlwaysOnTop->GetValue() != 0.0);
}

void CLoadAudioPluginAction::CloseEditorWindow()
{
    mEditorWindow->SetListener(nullptr);
    mEditorWindow->Destroy();
    mEditorWindow.reset();
    mFollowPosition = false;
    WriteParam(mHPosition, kNoPosition);
    WriteParam(mVPosition, kNoPosition);
    mFollowPosition = true;
    if (mServices.capture != nullptr)
        mServices.capture->BeginCapture();
    WriteShowEditor(0.0);
    if (mServices.capture != nullptr)
        mServices.capture->EndCapture();
}

void CLoadAudioPluginAction::UpdateEditorPosition()
{
    if (mEditorWindow == nullptr || (mAlive != nullptr && mAlive->GetValue() == 0.0))
        return;
    const Core::C2DPoint current = mEditorWindow->GetPosition();
    Core::C2DPoint target = current;
    if (mHPosition != nullptr)
        target.x = SlotPixels(mHPosition->GetValue());
    if (mVPosition != nullptr)
        target.y = SlotPixels(mVPosition->GetValue());
    if (target.x == current.x && target.y == current.y)
        return;
    mFollowMoves = false;
    if (target.x == static_cast<int>(kNoPosition) || target.y == static_cast<int>(kNoPosition))
        mEditorWindow->Center();
    else
        mEditorWindow->Move(target);
    mFollowMoves = true;
}

void CLoadAudioPluginAction::OnEditorWindowClosed()
{
    if (mServices.capture != nullptr)
        mServices.capture->BeginCapture();
    WriteShowEditor(0.0);
    if (mServices.capture != nullptr)
        mServices.capture->EndCapture();
}

void CLoadAudioPluginAction::OnEditorWindowMoved()
{
    if (!mFollowMoves || mEditorWindow == nullptr)
        return;
    const Core::C2DPoint position = mEditorWindow->GetPosition();
    mFollowPosition = false;
    WriteParam(mHPosition, position.x);
    WriteParam(mVPosition, position.y);
    mFollowPosition = true;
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
    if (mSlotMapping != nullptr && mSlotView != nullptr && mPlugin != nullptr && mMapping != nullptr &&
        mSlotIndex != -1)
        mSlotMapping->StartLearning();
}

void CLoadAudioPluginAction::StopLearning()
{
    if (mSlotMapping != nullptr)
        mSlotMapping->StopLearning();
}

} // namespace Velmor::Audio::PluginHost
