/*
 * Runs a plug-in's skinned editor inside a host's window. SetConnections supplies the plug-in's
 * services, Open attaches a view and loads a skin, and Close parks the view so that the next Open
 * can reuse it. Reloads, undo steps and restore steps can be posted to one work queue, which Open
 * binds to the current run loop. ChooseAndLoadSkin picks a file with fallbacks, and LoadSkinFile
 * publishes the plug-in's objects to the skin model before the skin is built. One recursive lock
 * guards the shared state, so a method holding it can call another that takes it.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "Velmor/Views/GUIActions/GUIActionSupport.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUIWiring.h"

#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/AppEngine/ModelLoading.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Model/IAudioPluginModel.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"
#include "Velmor/Audio/Plugin/Model/PluginModelLoading.h"
#include "Velmor/Audio/Plugin/SkinGUI/GUIStatePaths.h"
#include "Velmor/Audio/Plugin/SkinGUI/HostingActions.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/IDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Serialization/History/IHistoryManager.h"
#include "Velmor/System/Files/CFilePath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

constexpr const char* kErrorTitle = "Error";
// The failed skin's file name, then where the editor fell back to.
constexpr const char* kSkinFailedStart = "Could not load skin \"";
constexpr const char* kSkinFailedGlobal = "\". The global skin is shown instead.";
constexpr const char* kSkinFailedDefault = "\". The default skin is shown instead.";
constexpr const char* kSkinFailedNothing = "\".";
constexpr const char* kChosenSkinFailedText = "Could not load skin. Please choose a valid skin file or cancel.";
constexpr const char* kDefaultSkinFailedText = "Could not load factory default skin. Please reinstall the software.";

// Takes over a text allocated with new[] and frees it once copied; null gives an empty string.
// Text that someone else still owns must not be passed here.
std::string TakeText(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? std::string(owned.get()) : std::string();
}

/** An action of the history manager, run later on the [main thread]; enabled as the manager says. */
class CHistoryAction final : public DataModel::Objects::CAction
{
public:
    // Keeps references to the manager and the invoker, so both must outlive the action.
    CHistoryAction(Serialization::IHistoryManager& manager, bool undo, System::IThreadInvoker& invoker)
        : mManager(manager), mUndo(undo), mInvoker(invoker)
    {
        SetCommand(&mPost, false);
        GetInfo().SetName(undo ? "Undo" : "Redo");
        Core::IEventProvider* event =
            undo ? manager.GetCanUndoChangedEventProvider() : manager.GetCanRedoChangedEventProvider();
        // A manager without a provider for this event leaves mEvent null, and the enabled state is
        // then the one read by Follow below.
        if (event != nullptr)
        {
            mEvent = event;
            mEvent->AddListener(&mFollow);
        }
        // Reads the starting state, before any notification has come.
        Follow();
    }
    // mFollow is a member of this object, so the manager's event must let go of it before the
    // object ends.
    ~CHistoryAction() override
    {
        if (mEvent != nullptr)
            mEvent->PurgeListener(&mFollow);
        Disconnect();
    }

private:
    // The action's command does no more than queue mRun, so the undo or redo starts after the code
    // that triggered the action has returned.
    void Post() { (void)mInvoker.Post(&mRun, false); }
    void Run()
    {
        if (mUndo)
            mManager.Undo();
        else
            mManager.Redo();
    }
    void Follow() { SetEnabled(mUndo ? mManager.CanUndo() : mManager.CanRedo()); }

    Serialization::IHistoryManager& mManager;
    bool mUndo;
    System::IThreadInvoker& mInvoker;
    Core::IEventProvider* mEvent = nullptr;
    // mPost is fired by the action, mRun by the invoker and mFollow by the manager's event.
    Core::TCommand<CHistoryAction> mPost{this, &CHistoryAction::Post};
    Core::TCommand<CHistoryAction> mRun{this, &CHistoryAction::Run};
    Core::TCommand<CHistoryAction> mFollow{this, &CHistoryAction::Follow};
};

} // namespace

/** "gui.zoom": 100 times the user's zoom, 70 to 200 %. */
class CAudioPluginSkinGUI::CZoomParam final : public DataModel::Objects::CCaptureParam
{
public:
    // Works in percent while the editor stores a factor: a zoom of 1.25 arrives here as 125, and
    // OnZoomParamChanged divides by 100 again.
    explicit CZoomParam(double percent)
    {
        DataModel::Objects::CParamInfo& info = GetInfoObject();
        info.SetName("Zoom");
        info.SetType(DataModel::Objects::EParamType::Real);
        info.SetUnit("%");
        info.SetMinValue(kMinSkinZoom * 100.0);
        info.SetMaxValue(kMaxSkinZoom * 100.0);
        info.SetDefaultValue(100.0);
        // The format shows no decimals, so a value of 124.6 reads as 125.
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
        SetValue(percent);
    }
};

CAudioPluginSkinGUI::CAudioPluginSkinGUI(const GUI::CGUIContext& context, System::IThreadInvoker* guiInvoker,
                                         System::ITimerProvider* guiTimer)
    : mContext(context),
      mSkinWidget(std::make_unique<AppEngine::CGUISkinWidget>(context, nullptr, guiInvoker, guiTimer))
{
    // Starts with empty connections; SetConnections fills them later.
    mConnections.CopyFrom(nullptr);
    mSkinWidget->GetStateChangedEvent().AddListener(&mSkinStateChangedHandler);
    mSkinWidget->GetEditRecordedEvent().AddListener(&mEditRecordedHandler);
    mChangedSincePresetLoadedEvent.AddListener(&mPresetModifiedHandler);
    // A right click where the skin has nothing of its own opens the main menu, whatever skin loads.
    mSkinWidget->SetDefaultRightClickAction(&mMainMenuAction);
    const std::pair<DataModel::Objects::CAction*, const char*> labels[] = {
        {&mPresetsMenuAction, "Presets"},
        {&mLoadAction, "Load..."},
        {&mSaveAction, "Save"},
        {&mRevertAction, "Revert"},
        {&mSaveAsAction, "Save As..."},
        {&mCopyAction, "Copy"},
        {&mPasteAction, "Paste"},
        {&mSaveAsDefaultAction, "Save As User Default"},
        {&mClearDefaultAction, "Clear User Default"},
        {&mNextPresetAction, "Next Preset"},
        {&mPreviousPresetAction, "Previous Preset"},
        {&mManualAction, "User Manual"},
        {&mUpdatesAction, "Check for Updates"},
        {&mLegalAction, "Legal Information"},
        {&mAboutAction, "About"},
    };
    for (const auto& label : labels)
        label.first->GetInfo().SetName(label.second);
    // Built last, because it is handed this object and can then find the skin widget made and the
    // actions named.
    mWiring = std::make_unique<CWiring>(*this);
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    // Nothing posted for this object runs from now on.
    mWorkQueue.Disarm();
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Does the part of the teardown that depends on the connections: menus, periodic timer, undo
    // actions and hosting actions. What follows undoes the constructor's own work.
    SetConnections(nullptr);
    Core::ICommand* listener = &mSkinStateChangedHandler;
    mSkinWidget->GetStateChangedEvent().RemoveListener(listener, false);
    listener = &mEditRecordedHandler;
    mSkinWidget->GetEditRecordedEvent().RemoveListener(listener, false);
    // SetConnections drops this listener only if there was a view or a loaded skin. After an Open
    // whose skin failed to load it can still be attached, and is removed here.
    if (mListeningToRoot)
        mSkinWidget->GetWidget()->GetSizeChangedEvent().PurgeListener(&mRootSizeHandler);
    // The action is a member of this object, so the widget must not keep pointing to it.
    mSkinWidget->SetDefaultRightClickAction(nullptr);
    // The skin's model refers to the actions: it goes first.
    mSkinWidget->UnloadSkin();
    mSkinWidget->DestroyView();
    // Its timers run on the skin widget's.
    mWiring.reset();
    mSkinWidget.reset();
    mParking.reset();
}

// Gives 0 when there is no view. The cast relies on the view's widget being a CLightWidgetAdapter.
GUI::BackendWindow CAudioPluginSkinGUI::GetRootWindow() const
{
    return mSkinWidget->HasView() ? static_cast<GUI::CLightWidgetAdapter*>(mSkinWidget->GetWidget())->GetWindow() : 0;
}

// The GUI thread is whichever thread the work queue is bound to, so the answer depends on where
// Open was last called.
bool CAudioPluginSkinGUI::IsGUIThread()
{
    return mWorkQueue.IsCurrentThread();
}

// Replaces the plug-in's services in two halves. First all that was built on the old connections
// is taken down, in an order where users go before what they use: menus, timer, skin, wiring,
// actions. Then the new connections are copied in and the same things are built up again. A null
// argument does the first half and stops, which is how the destructor uses it.
void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // While the windows they were shown for still exist.
    mWiring->CloseMenusAndDialogs();
    // The command comes from the old connections, so its timer must stop while they are still
    // held; after CopyFrom it could no longer be looked up here.
    if (Core::ICommand* periodic = mConnections.GetPeriodicCommand(); periodic != nullptr)
        mSkinWidget->GetWidget()->GetTimerProvider().StopTimer(periodic, false);
    // The skin's model carries objects published from the old connections. A skin can also be
    // loaded without a view, hence the second test.
    if (mSkinWidget->HasView() || mSkinWidget->IsSkinLoaded(mSkinFilePath.GetString(), mHostZoom * mSkinZoom))
    {
        if (mListeningToRoot)
        {
            mSkinWidget->GetWidget()->GetSizeChangedEvent().PurgeListener(&mRootSizeHandler);
            mListeningToRoot = false;
        }
        mSkinWidget->UnloadSkin();
        mSkinWidget->DestroyView();
        // These three point to objects handed to the skin's model, so they must not be used once
        // the skin is unloaded.
        mZoomParam = nullptr;
        mPresetNameString = nullptr;
        mPresetModifiedParam = nullptr;
    }
    mWiring->Disconnect();
    // Both actions hold a reference to the old history manager, and a loaded skin may refer to
    // them. They go after the skin and before the connections are replaced.
    mUndoAction.reset();
    mRedoAction.reset();
    AppEngine::CSkinModelFactory& actionTypes = mSkinWidget->GetFactory().GetElementsHandler().GetModelFactory();
    UnregisterHostingActionFactories(actionTypes);

    mConnections.CopyFrom(connections);
    mSkinWidget->SetHistoryManager(mConnections.GetHistoryManager());
    // A policy that does not also implement the property init factory is passed on as null.
    mSkinWidget->SetPersistencyPolicy(
        dynamic_cast<DataModel::Objects::ICustomPropertyInitFactory*>(mConnections.GetPersistencyPolicy()));
    if (connections == nullptr)
        return;
    PluginHost::SPluginSlotServices slotServices;
    slotServices.capture = &mSkinWidget->GetSkinData();
    slotServices.modelChanged = &mModelChangedCommand;
    slotServices.widget = mSkinWidget->GetWidget();
    RegisterHostingActionFactories(actionTypes, slotServices);

    // Without a history manager both actions stay null, and GetNamedActions then offers no Undo or
    // Redo to the skin.
    if (Serialization::IHistoryManager* history = mConnections.GetHistoryManager(); history != nullptr)
    {
        mUndoAction = std::make_unique<CHistoryAction>(*history, true, mWorkQueue);
        mRedoAction = std::make_unique<CHistoryAction>(*history, false, mWorkQueue);
    }
    mWiring->Connect();
    const bool saveable = mConnections.GetOptions().stateSavingEnabled;
    mSaveAsAction.SetEnabled(saveable);
    mSaveAsDefaultAction.SetEnabled(saveable);
    UpdateCurrentPresetInfo();
    if (Core::ICommand* periodic = mConnections.GetPeriodicCommand(); periodic != nullptr)
        mSkinWidget->GetWidget()->GetTimerProvider().StartTimer(100, periodic);
    const IAudioPluginDataPath* paths = mConnections.GetDataPath();
    mManualAction.SetEnabled(paths != nullptr && paths->GetManualFilePath() != nullptr &&
                             System::CFilePath::Exists(paths->GetManualFilePath()));
    if (paths != nullptr && paths->GetDataFolderPath() != nullptr)
        mDataFolder = paths->GetDataFolderPath();
    // With default settings present this overwrites any path stored by an earlier SetSkinFile, so
    // a preset's skin has to be set after the connections.
    if (mConnections.GetDefaultSettings() != nullptr)
        FollowGlobalSkin();
}

// Points mSkinFilePath at the global skin without loading it. If the settings name a file that has
// been deleted, the path becomes the default skin's and the settings themselves are left as they
// are.
void CAudioPluginSkinGUI::FollowGlobalSkin()
{
    IAudioPluginDefaultSettings* settings = mConnections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    std::string path = TakeText(settings->GetSkinFile());
    // The default path is not checked for existence here; a bad one shows up when LoadSkinFile
    // fails.
    if (path.empty() || !System::CFilePath::Exists(path.c_str()))
        path = TakeText(settings->GetDefaultSkinFile());
    mSkinFilePath = path.c_str();
}

// Returns false just for a null parent. A skin that fails to load is reported by ChooseAndLoadSkin
// and still gives true, so a true result does not prove that a view exists.
bool CAudioPluginSkinGUI::Open(void* parentView)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mParentView = parentView;
    // Bound on each call, as a host may open the editor from another loop than before; IsGUIThread
    // and posted work follow this binding.
    mWorkQueue.Bind(GUI::CGUIRunLoop::GetCurrent());
    if (parentView == nullptr)
        return false;
    // Paths a restored preset or a host names reach only the plug-in's own user data.
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath();
        paths != nullptr && paths->GetUserDataFolderPath() != nullptr && *paths->GetUserDataFolderPath() != '\0')
    {
        AppEngine::GUIActions::SetUserDataFolder(paths->GetUserDataFolderPath());
        AllowOutsideInputFolders(*paths);
    }
    // The file dialogs offer the package's folders beside home and Documents.
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
    {
        const auto text = [](const char* path) { return std::string(path != nullptr ? path : ""); };
        GUI::Dialogs::SetFileChooserPlaces({{"User Presets", text(paths->GetUserPresetsFolderPath())},
                                            {"User Skins", text(paths->GetUserSkinsFolderPath())},
                                            {"Plug-in Data", text(paths->GetDataFolderPath())}});
    }
    // The flag keeps a second Open without a Close from adding the handler twice. Listening starts
    // before the skin loads, so the size set by that load is noticed too.
    if (!mListeningToRoot)
    {
        mSkinWidget->GetWidget()->GetSizeChangedEvent().AddListener(&mRootSizeHandler);
        mListeningToRoot = true;
    }
    // A view parked by Close is moved into the new parent, with its skin as it was. The full
    // choice of a skin runs just when no view is left.
    if (!mSkinWidget->HasView())
    {
        (void)ChooseAndLoadSkin();
        UpdateCurrentPresetInfo();
        RefreshPresetObjects();
        if (Serialization::IHistoryManager* history = mConnections.GetHistoryManager(); history != nullptr)
            history->UpdateState();
    }
    else
    {
        const GUI::BackendWindow window = GetRootWindow();
        const auto parent = reinterpret_cast<std::uintptr_t>(parentView);
        if (GetBackend().SetWindowParent(window, static_cast<GUI::BackendWindow>(parent)))
        {
            mSkinWidget->GetWidget()->SetPosition({0, 0});
            GetBackend().ShowWindow(window, true);
        }
        else
        {
            // A host's window is not one of ours: the root is made again inside it, the skin kept.
            mSkinWidget->DestroyView();
            (void)mSkinWidget->CreateView({0, 0}, parent);
        }
    }
    // What was posted while no loop ran it (a host without a run loop) runs now.
    mWorkQueue.RunPending();
    return true;
}

// Makes a one by one window on first use, as a parent for the root while no host window holds it.
// Returns 0 if it cannot be created; a later call tries again.
std::uintptr_t CAudioPluginSkinGUI::GetParkingWindow()
{
    if (mParking == nullptr)
    {
        mParking = std::make_unique<GUI::CWindow>(mContext);
        mParking->SetSize({1, 1});
    }
    if (!mParking->IsCreated() && !mParking->Create())
        return 0;
    return static_cast<std::uintptr_t>(mParking->GetNativeHandle());
}

// Without a parking window, or if the move fails, the view is destroyed. The next Open then goes
// through LoadSkinFile, which finds the skin still loaded and makes just a new view.
void CAudioPluginSkinGUI::DetachRoot()
{
    if (!mSkinWidget->HasView())
        return;
    // The host destroys its window once it removed the view: ours must leave it before.
    const GUI::BackendWindow window = GetRootWindow();
    const std::uintptr_t parking = GetParkingWindow();
    if (parking == 0 || !GetBackend().SetWindowParent(window, static_cast<GUI::BackendWindow>(parking)))
        mSkinWidget->DestroyView();
}

void CAudioPluginSkinGUI::Close()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Nothing of the closed editor stays on the screen or runs later.
    mWiring->CloseMenusAndDialogs();
    // Removed before the root is moved, so that nothing the move does to its size is reported to a
    // host that is closing the editor.
    if (mListeningToRoot)
    {
        mSkinWidget->GetWidget()->GetSizeChangedEvent().PurgeListener(&mRootSizeHandler);
        mListeningToRoot = false;
    }
    DetachRoot();
    mParentView = nullptr;
    mSizeChangePending = false;
    // A reload still queued loads nothing if it runs while mParentView is null. Clearing the flag
    // lets a new one be posted after the next Open.
    mReloadPosted = false;
}

bool CAudioPluginSkinGUI::SetZoom(double zoom)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // A scale that cannot size a window is refused rather than reloaded with.
    if (!std::isfinite(zoom) || zoom <= 0)
        return false;
    if (zoom != mHostZoom)
    {
        mHostZoom = zoom;
        PostReload();
    }
    return true;
}

// Merges requests: three changes before the queue runs cause one load, which reads the latest
// values. The flag takes the result of Post, so a refused post leaves it false and the next
// request tries again. mLock must be held, as it guards the flag.
void CAudioPluginSkinGUI::PostReload()
{
    if (!mReloadPosted)
        mReloadPosted = mWorkQueue.Post(&mDeferredReload, false);
}

void CAudioPluginSkinGUI::ScheduleSkinReload()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    PostReload();
}

void CAudioPluginSkinGUI::RunDeferredReload()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Cleared before the load, so that a change made during it can queue another reload.
    mReloadPosted = false;
    // A closed editor loads at its next opening.
    if (mParentView != nullptr)
        (void)ChooseAndLoadSkin();
}

void CAudioPluginSkinGUI::SetVisible(bool visible)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    GUI::CWidget* root = mSkinWidget->GetWidget();
    if (root->IsShown() != visible)
        root->Show(visible);
}

void CAudioPluginSkinGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    GUI::CWidget* root = mSkinWidget->GetWidget();
    root->SetPosition(bounds.origin);
    root->SetSize(bounds.size);
}

Core::C2DSize CAudioPluginSkinGUI::GetSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSkinWidget->GetWidget()->GetSize();
}

// The result is the window's number in pointer form, or null without a view; it is not an address
// to read from.
void* CAudioPluginSkinGUI::GetNativeView() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mSkinWidget->HasView())
        return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetRootWindow()));
}

double CAudioPluginSkinGUI::GetWindowOpacity() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSkinWidget->HasView() ? 1.0 : mSkinWidget->GetOpacity();
}

Core::IEventProvider& CAudioPluginSkinGUI::GetWindowOpacityChangedEventProvider()
{
    return mSkinWidget->GetOpacityChangedEvent();
}

// Opens a span in which changed values do not count as the user's edits. Each call must be matched
// by one EndStateRestore, since spans are counted and may overlap. On the GUI thread, or without a
// view, the model is suspended at once; otherwise that work is posted.
void CAudioPluginSkinGUI::BeginStateRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Raised before the model is touched, so that changes caused by the suspension are already
    // covered. The count is atomic because OnSkinStateChanged reads it without taking the lock.
    mRestoresUnderway.fetch_add(1);
    mSkinWidget->HoldEditRecording();
    if (!mSkinWidget->HasView() || IsGUIThread())
        SuspendModelForRestore();
    else
    {
        // The posted suspension comes later, so proxy updates are stopped right away to cover the
        // gap. SuspendModelForRestore turns them on again once the model is disabled.
        mSkinWidget->GetSkinData().GetModel().SetProxiesUpdateEnabled(false);
        (void)mWorkQueue.Post(&mSuspendModel, false);
    }
}

// Closes the span opened by BeginStateRestore. When the resume is posted, the restore counts as
// underway until it has run, not until this call returns.
void CAudioPluginSkinGUI::EndStateRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mSkinWidget->HasView() || IsGUIThread())
        ResumeModelAfterRestore();
    else if (!mWorkQueue.Post(&mResumeModel, false))
    {
        mRestoresUnderway.fetch_sub(1); // the editor is going: nothing is resumed
        mSkinWidget->ReleaseEditRecording();
    }
}

// The model is disabled before the proxies are let go again; the other order would let updates
// reach a model that is still enabled.
void CAudioPluginSkinGUI::SuspendModelForRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    AppEngine::CSkinModel& model = mSkinWidget->GetSkinData().GetModel();
    model.SetEnabled(false);
    model.SetProxiesUpdateEnabled(true);
}

// Undoes the suspension, the count and the hold on edit recording. Without a view the model is not
// enabled, but the other two are released all the same, to keep the pairs even.
void CAudioPluginSkinGUI::ResumeModelAfterRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mSkinWidget->HasView())
        mSkinWidget->GetSkinData().GetModel().SetEnabled(true);
    // Lowered after the model is enabled, so the refresh set off by enabling it still falls within
    // the restore and does not mark the preset as changed.
    mRestoresUnderway.fetch_sub(1);
    mSkinWidget->ReleaseEditRecording();
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                                 bool owned)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSkinWidget->GetFactory().AddCustomWidgetFactory(elementName, factory, owned);
}

bool CAudioPluginSkinGUI::AddCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSkinWidget->GetFactory().GetElementsHandler().GetModelFactory().RegisterActionFactory(name, factory, owned);
}

// Stores a define for later loads; a skin already loaded keeps what it was built with. An empty
// name is ignored and a null value becomes an empty text.
void CAudioPluginSkinGUI::SetCustomDefine(const char* name, const char* value)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (name != nullptr && *name != '\0')
        mCustomDefines.SetValue(name, value != nullptr ? value : "");
}

// Stores the path of a skin chosen for the current preset but loads nothing; the file is read when
// ChooseAndLoadSkin next runs. Null acts as an empty path, for which ChooseAndLoadSkin turns to
// the global skin.
void CAudioPluginSkinGUI::SetSkinFile(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    // Compared after normalizing, so another spelling of the same path neither marks the preset as
    // changed nor saves a history state.
    if (mSkinFilePath == normalized.GetPath())
        return;
    mSkinFilePath = normalized.GetPath();
    // From here the path is the preset's own, and ChooseAndLoadSkin keeps it as long as the file
    // exists.
    mUseGlobalSkin = false;
    SetChangedSincePresetLoaded(true);
    if (Serialization::IHistoryManager* history = mConnections.GetHistoryManager(); history != nullptr)
        history->SaveState();
}

// Repeated values end here, so listeners hear of a change just when the mark flips.
void CAudioPluginSkinGUI::SetChangedSincePresetLoaded(bool changed)
{
    if (mChangedSincePresetLoaded == changed)
        return;
    mChangedSincePresetLoaded = changed;
    // The wiring is created at the end of the constructor and released in the destructor, so it
    // can be null at either end of the object's life.
    if (mWiring != nullptr)
        mWiring->GetPresets().GetChangedSincePresetLoaded().SetValue(changed);
    mChangedSincePresetLoadedEvent.Notify();
}

// Copies the current preset's name and changed mark into the objects the skin shows. Either may be
// null, since PublishToSkin makes them on demand. Without a presets manager, or with an empty
// name, the text is "No Name".
void CAudioPluginSkinGUI::RefreshPresetObjects()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mPresetModifiedParam != nullptr)
        mPresetModifiedParam->SetValue(mChangedSincePresetLoaded ? 1.0 : 0.0);
    if (mPresetNameString == nullptr)
        return;
    std::string name;
    if (const IPresetsManager* presets = mConnections.GetPresetsManager(); presets != nullptr)
        name = TakeText(presets->GetCurrentPresetName());
    mPresetNameString->SetValue(name.empty() ? "No Name" : name.c_str());
}

// Queues the undo step, so that it is saved after the change that asked for it has finished.
// Without a view nothing is recorded.
void CAudioPluginSkinGUI::RecordUndoStepAsync()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    Serialization::IHistoryManager* history = mConnections.GetHistoryManager();
    if (mSkinWidget->HasView() && history != nullptr && !history->IsRestoring())
        (void)mWorkQueue.Post(&mRecordUndoStep, false);
}

// Tests for a restore again, because one may have begun between the posting of the step and its
// turn.
void CAudioPluginSkinGUI::RecordUndoStepNow()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    Serialization::IHistoryManager* history = mConnections.GetHistoryManager();
    if (history != nullptr && !history->IsRestoring())
        history->SaveState();
}

// Notes the change first and reports it second, so a change that comes while reports are held back
// is kept for later.
void CAudioPluginSkinGUI::OnRootSizeChanged()
{
    mSizeChangePending = true;
    RaiseSizeChangedIfPending();
}

// Reports a noted size change once a view exists, no load is running and notices are not blocked.
// Several changes during a load thus become one notice at its end.
void CAudioPluginSkinGUI::RaiseSizeChangedIfPending()
{
    if (!mSkinWidget->HasView() || !mSkinAttached || mSizeNotificationBlocked || !mSizeChangePending)
        return;
    // Cleared before the listeners run: a listener that resizes the root sets it again, and that
    // change gets its own notice.
    mSizeChangePending = false;
    mSizeChangedEvent.Notify();
}

// Marks the preset as changed when the skin's capture is active and none of the conditions below
// rules the change out. Listeners of the state event are told either way.
void CAudioPluginSkinGUI::OnSkinStateChanged()
{
    Serialization::IHistoryManager* history = mConnections.GetHistoryManager();
    const Core::ICapture* capture = mSkinWidget->GetSkinData().GetCapture();
    // The values a restore writes, and the refresh when the model resumes after it, are no edit.
    if (capture != nullptr && capture->IsCapturing() && (history == nullptr || !history->IsRestoring()) &&
        !mPresetLoading && mRestoresUnderway.load() == 0)
        SetChangedSincePresetLoaded(true);
    mStateChangedEvent.Notify();
}

// Compares the change counter with the value stored at a save. If both are 7, the recorded edit is
// the saved state and sets no mark. The stored value is then zeroed, so a later edit at 8 does set
// it.
void CAudioPluginSkinGUI::OnEditRecorded()
{
    if (!mPresetLoading && mSavedChangeCounter < mSkinWidget->GetChangeCounter())
        SetChangedSincePresetLoaded(true);
    mSavedChangeCounter = 0;
}

// Runs by hand the two listeners that ExposePluginToModel is also given, so the skin widget reacts
// as it would to a change in the plug-in's model.
void CAudioPluginSkinGUI::ModelChanged()
{
    mSkinWidget->GetModelStateChangedListener().Execute();
    mSkinWidget->GetChangeCounterListener().Execute();
}

// Turns the parameter's percent into a factor and applies it if the editor would still fit the
// screen: 125 becomes 1.25. Does nothing unless the skin asked for "gui.zoom".
void CAudioPluginSkinGUI::OnZoomParamChanged()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mZoomParam == nullptr)
        return;
    const double zoom = ClampSkinZoom(mZoomParam->GetValue() / 100.0);
    if (!FitsTheScreen(zoom))
    {
        // Refused, never replaced by another: the zoom box and the menu's tick keep saying the
        // zoom the editor has (this handler runs again with it and changes nothing).
        mZoomParam->SetValue(mSkinZoom * 100.0);
        return;
    }
    if (zoom == mSkinZoom)
        return;
    mSkinZoom = zoom;
    // The reload unloads the skin and with it the parameter whose notification is running now, so
    // it must wait until this handler has returned.
    PostReload();
    RecordUndoStepAsync();
}

// Tells whether the editor may grow to this zoom. Where sizes are unknown or no skin is loaded
// there is nothing to judge by, and the answer is yes.
bool CAudioPluginSkinGUI::FitsTheScreen(double zoom) const
{
    // A larger editor than the screen would put its header (the zoom and the main menu) out of
    // reach.
    GUI::CWidget* root = mSkinWidget->GetWidget();
    const double loaded = mHostZoom * mSkinZoom;
    // The same or a smaller zoom passes untested, so an editor already larger than the screen can
    // still be made smaller.
    if (zoom <= mSkinZoom || root == nullptr || !mSkinWidget->IsLoaded() || loaded <= 0.0 || mHostZoom <= 0.0)
        return true;
    const Core::C2DSize size = root->GetSize();
    const GUI::SBackendRect screen = GetBackend().GetScreenBounds();
    if (size.width <= 0 || size.height <= 0 || screen.width <= 0 || screen.height <= 0)
        return true;
    // The editor's size at the zoom, from its size now; a pixel of rounding is no overflow.
    const double scale = zoom / mSkinZoom;
    // For example, 1000 by 800 at zoom 1.0 would be 1500 by 1200 at 1.5, too tall for a screen of
    // 1920 by 1080; at 1.3 it is 1300 by 1040 and fits. The host's factor is already part of the
    // current size, so it is not applied again.
    return size.width * scale <= screen.width + 1.0 && size.height * scale <= screen.height + 1.0;
}

void CAudioPluginSkinGUI::ShowError(const char* text)
{
    GUI::ShowErrorMessage(GetBackend(), text, kErrorTitle);
}

// Tries the preset's skin, then the global one, then the default one, and returns false when none
// of them loads. Any failure on the way is shown to the user, even if a later file succeeds.
bool CAudioPluginSkinGUI::ChooseAndLoadSkin()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    IAudioPluginDefaultSettings* settings = mConnections.GetDefaultSettings();
    // While the global skin is in use its path is read from the settings again on each call, so a
    // change made there is picked up.
    if (mSkinFilePath.IsEmpty() || mUseGlobalSkin || !System::CFilePath::Exists(mSkinFilePath.GetString()))
    {
        FollowGlobalSkin();
        mUseGlobalSkin = true;
    }
    if (LoadSkinFile())
        return true;
    // Inside a host the editor waits for nobody: no dialog of a loop of its own (a host that
    // drives no loop, or opens the editor headless, would wait for good), a note that does not
    // wait for its answer, and the global skin, then the default one, as for a missing skin.
    // The main menu loads another.
    const std::string failed = TakeText(System::CFilePath(mSkinFilePath.GetString()).GetFileName());
    bool loaded = false;
    const char* shown = kSkinFailedGlobal;
    // If the file that failed was the global skin already, this step would repeat the same load,
    // so it is skipped and the default skin comes next.
    if (!mUseGlobalSkin)
    {
        mUseGlobalSkin = true;
        FollowGlobalSkin();
        loaded = LoadSkinFile();
    }
    if (!loaded)
    {
        shown = kSkinFailedDefault;
        if (settings != nullptr)
            mSkinFilePath = TakeText(settings->GetDefaultSkinFile()).c_str();
        else if (const IAudioPluginDataPath* paths = mConnections.GetDataPath();
                 paths != nullptr && paths->GetDefaultSkinFilePath() != nullptr)
            mSkinFilePath = paths->GetDefaultSkinFilePath();
        loaded = LoadSkinFile();
    }
    // The name was taken from the path before the fallbacks replaced it. For a preset skin
    // Dark.xml with a working global skin, the note reads: Could not load skin "Dark.xml". The
    // global skin is shown instead.
    ShowError((kSkinFailedStart + failed + (loaded ? shown : kSkinFailedNothing)).c_str());
    if (!loaded)
    {
        ShowError(kDefaultSkinFailedText);
        return false;
    }
    // Works out which file the settings would lead to and stores the loaded one if it differs. If
    // the global skin A.xml exists but fails and D.xml loads as default, D.xml is saved, so the
    // next opening does not stumble over A.xml. If A.xml is just missing, the settings lead to
    // D.xml already and are not touched.
    if (mUseGlobalSkin && settings != nullptr)
    {
        std::string global = TakeText(settings->GetSkinFile());
        if (global.empty() || !System::CFilePath::Exists(global.c_str()))
            global = TakeText(settings->GetDefaultSkinFile());
        if (global != mSkinFilePath.GetString())
        {
            settings->SetSkinFile(mSkinFilePath.GetString());
            settings->Save();
        }
    }
    return true;
}

// Returns before the user has answered. onDone gets false on cancel and true once a chosen skin
// has loaded; a file that fails leads to an error and a new dialog, with the same onDone passed
// along.
void CAudioPluginSkinGUI::ChooseSkinFileDialogAsync(std::function<void(bool)> onDone)
{
    const std::string initial = mSkinFilePath.GetString();
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(mUseGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
    dialog.SetFileTypes("Skin Files (*.xml)", "*.xml");
    if (!initial.empty() && System::CFilePath::Exists(initial.c_str()))
        dialog.SetInitialFile(initial.c_str());
    const auto owner = static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(mParentView));
    dialog.DoModalAsync(owner, [this, onDone = std::move(onDone), life = std::weak_ptr<char>(mLife)](
                                   bool chosen, const std::string& path) {
        // The weak pointer expires together with this object, so an answer that comes later must
        // not touch its members; onDone is then not called.
        if (life.expired())
            return;
        if (!chosen)
        {
            onDone(false);
            return;
        }
        mSkinFilePath = path.c_str();
        if (LoadSkinFile())
        {
            onDone(true);
            return;
        }
        // Asks again, as the dialog of our own loop does.
        ShowError(kChosenSkinFailedText);
        ChooseSkinFileDialogAsync(onDone);
    });
}

// Hands the plug-in's defines and then the custom ones to the model factory. They must be in place
// before the skin is parsed, and the order matters when both use the same name.
void CAudioPluginSkinGUI::AddSkinDefines()
{
    AppEngine::CSkinModelFactory& handler = mSkinWidget->GetFactory().GetElementsHandler().GetModelFactory();
    Containers::CNamedAttributes defines;
    SetPluginModelDefines(mConnections, defines);
    for (const Containers::CNamedAttributes* source : {&defines, &mCustomDefines})
    {
        auto names = source->CreateNamesIterator();
        auto values = source->CreateValuesIterator();
        // Names and values are walked in step, so an entry's position ties the two together.
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
            handler.SetDefine(names->GetValue(), values->GetValue());
    }
}

// Pairs the names a skin can use with the editor's actions. The list is built anew for each load,
// because the undo actions and the presets manager change with the connections. Names left out are
// not offered to the skin.
std::vector<CAudioPluginSkinGUI::SNamedAction> CAudioPluginSkinGUI::GetNamedActions()
{
    std::vector<SNamedAction> actions = {
        {"OpenMenu", &mMainMenuAction},
        {"OpenPresetsMenu", &mPresetsMenuAction},
        {"DisplayAbout", &mAboutAction},
        {"OpenManual", &mManualAction},
        {"OpenWebsite", &mUpdatesAction},
    };
    // Both actions are created and released together, so testing one is enough.
    if (mUndoAction != nullptr)
    {
        actions.push_back({"Undo", mUndoAction.get()});
        actions.push_back({"Redo", mRedoAction.get()});
    }
    if (mConnections.GetPresetsManager() != nullptr)
    {
        // The names differ from the menu labels: "SavePreset" leads to Save As, while
        // "SaveCurrentPreset" leads to Save.
        actions.push_back({"LoadPreset", &mLoadAction});
        actions.push_back({"SavePreset", &mSaveAsAction});
        actions.push_back({"SaveCurrentPreset", &mSaveAction});
        actions.push_back({"RevertCurrentPreset", &mRevertAction});
        actions.push_back({"SaveAsDefaultPreset", &mSaveAsDefaultAction});
        actions.push_back({"NextPreset", &mNextPresetAction});
        actions.push_back({"PreviousPreset", &mPreviousPresetAction});
    }
    actions.push_back({"ResetPresetMIDISettings", &mResetMIDIAction});
    return actions;
}

// Fills the skin's model with what the skin asks for, between the first parse, which yields the
// required ids, and the load, which looks the objects up. Objects nobody asked for are not made,
// and their pointers stay null.
void CAudioPluginSkinGUI::PublishToSkin(AppEngine::ISkinModelExposure& required)
{
    AppEngine::ISkinModel& model = mSkinWidget->GetSkinData().GetSkinModel();
    mZoomParam = nullptr;
    mPresetNameString = nullptr;
    mPresetModifiedParam = nullptr;
    if (required.IsObjectIdIncluded("gui.zoom"))
    {
        auto* zoom = new CZoomParam(mSkinZoom * 100.0);
        // Attached after the constructor has set the value, so the starting zoom is not taken for
        // a change by the user.
        zoom->GetValueChangedEventProvider()->AddListener(&mZoomParamHandler);
        // The pointer is kept just when the model accepted the object; otherwise the rest of the
        // class acts as if the skin had no zoom.
        if (model.AddCaptureParam("gui.zoom", zoom, nullptr, true))
            mZoomParam = zoom;
    }
    // A skin showing the preset's name and modified mark fails to load without them.
    if (required.IsObjectIdIncluded("current_preset.name"))
    {
        auto* name = new DataModel::Objects::CCaptureString();
        name->GetInfoObject() = DataModel::Objects::CStringInfo("Preset Name", nullptr, "No Name");
        if (model.AddConstString("current_preset.name", name, nullptr, true))
            mPresetNameString = name;
    }
    if (required.IsObjectIdIncluded("current_preset.modified"))
    {
        auto* modified = new DataModel::Objects::CCaptureParam();
        modified->GetInfoObject() = DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Boolean,
                                                                   "Preset Modified", nullptr, nullptr, nullptr,
                                                                   0.0, 1.0, 0.0);
        if (model.AddConstParam("current_preset.modified", modified, nullptr, true))
            mPresetModifiedParam = modified;
    }
    // Gives the new objects their current values before the skin is built on them.
    RefreshPresetObjects();
    ExposePluginToModel(mConnections, model, &required, &mSkinWidget->GetModelStateChangedListener(),
                        &mSkinWidget->GetChangeCounterListener(),
                        mWiring->GetInputOwnMIDICommand(), mWiring->GetOutputOwnMIDICommand(), mPollOutputs);
    mWiring->Publish(model, required, GetNamedActions());
    // Offers the required objects of the plug-in's own, shared and global models through proxies;
    // a model the plug-in does not have is skipped.
    if (IAudioPluginModel* pluginModel = mConnections.GetPluginModel(); pluginModel != nullptr)
        for (const AppEngine::ISkinModel* source :
             {pluginModel->GetModel(), pluginModel->GetSharedModel(), pluginModel->GetGlobalModel()})
            if (source != nullptr)
                (void)AppEngine::ExposeObjectsThroughMTProxies(model, *source, &required);
}

// Loads the file in mSkinFilePath at the combined zoom, or reuses the loaded skin if path and
// scale both match. Without a parent window the skin is loaded and no view is made, which still
// counts as success.
bool CAudioPluginSkinGUI::LoadSkinFile()
{
    // Holds back size notices until the end, as the root can change its size several times while a
    // skin is built.
    mSkinAttached = false;
    const double scale = mHostZoom * mSkinZoom;
    const char* path = mSkinFilePath.GetString();
    bool result = false;
    if (mSkinWidget->IsSkinLoaded(path, scale))
        result = mSkinWidget->HasView() || mParentView == nullptr ||
                 mSkinWidget->CreateView({0, 0}, reinterpret_cast<std::uintptr_t>(mParentView));
    else
    {
        // The skin goes before the wiring's actions, because its model refers to them.
        mSkinWidget->UnloadSkin();
        mWiring->ReleaseSkinActions();
        mZoomParam = nullptr;
        mPresetNameString = nullptr;
        mPresetModifiedParam = nullptr;
        AddSkinDefines();
        // Null means the file gave nothing to load. The former skin is gone by then, so the caller
        // has to find another file.
        AppEngine::ISkinModelExposure* required = mSkinWidget->PreParseSkin(path);
        if (required != nullptr)
        {
            PublishToSkin(*required);
            // Counts attempts, as the result of the load is not yet known.
            ++mSkinLoadCount;
            result = mSkinWidget->LoadSkin(path, scale);
            if (!result)
            {
                // Objects published for a skin that failed to load must not be updated any more.
                mZoomParam = nullptr;
                mPresetNameString = nullptr;
                mPresetModifiedParam = nullptr;
            }
            else if (!mSkinWidget->HasView() && mParentView != nullptr)
                result = mSkinWidget->CreateView({0, 0}, reinterpret_cast<std::uintptr_t>(mParentView));
        }
    }
    // Set after a failure too, so that later size changes are not held back for good.
    mSkinAttached = true;
    RaiseSizeChangedIfPending();
    return result;
}

} // namespace Velmor::Audio::Plugin
