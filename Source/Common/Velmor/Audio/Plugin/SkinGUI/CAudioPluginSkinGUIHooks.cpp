// The editor's menus, dialogs, links and preset operations.
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUIWiring.h"

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISkinAboutDialog.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/Plugin/SkinGUI/CGUIControlSetupDialog.h"
#include "Velmor/Audio/Plugin/SkinGUI/CLoadPresetAction.h"
#include "Velmor/Audio/Plugin/SkinGUI/SettingsDialogs.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Serialization/History/IHistoryManager.h"
#include "Velmor/System/Clipboard/CClipboard.h"
#include "Velmor/System/Files/CFilePath.h"

#include <algorithm>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

constexpr const char* kManualTitle = "User Manual";

// Takes over a character array that must come from new[], since the unique_ptr frees it with
// delete[]. The text is copied before that happens, and null gives an empty string.
std::string AdoptText(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? std::string(owned.get()) : std::string();
}

// Null and empty text are treated alike and give the fallback. The fallback itself must not be
// null, because it is turned into a std::string.
std::string TextOr(const char* text, const char* fallback)
{
    return text != nullptr && *text != '\0' ? text : fallback;
}

/** "<action>.enabled": whether the action can run now, so a skin can grey what it shows. */
class CActionEnabledParam final : public DataModel::Objects::CCaptureParam
{
public:
    // The value is set once by Follow before the listener is added, so the parameter is right even
    // if the action never changes. The action is held by reference and its event by pointer, so
    // both must outlive this object.
    CActionEnabledParam(DataModel::Objects::IConstAction& action, const std::string& name) : mAction(action)
    {
        DataModel::Objects::CParamInfo& info = GetInfoObject();
        info.SetName(name.c_str());
        info.SetType(DataModel::Objects::EParamType::Boolean);
        info.SetMinValue(0.0);
        info.SetMaxValue(1.0);
        // The default is the action's state at the time of construction. Later changes move the
        // value, through Follow, but not this default.
        info.SetDefaultValue(action.IsEnabled() ? 1.0 : 0.0);
        info.SetValueToText(new DataModel::Objects::CEnumToText("disabled;enabled", 0), true);
        Follow();
        mEvent = action.GetEnabledChangedEventProvider();
        if (mEvent != nullptr)
            mEvent->AddListener(&mFollow);
    }
    ~CActionEnabledParam() override
    {
        // The listener is a member of this object, so the event must drop it here or it would go
        // on notifying a destroyed command. The event pointer is null when the action offers no
        // such event.
        if (mEvent != nullptr)
            mEvent->PurgeListener(&mFollow);
    }

private:
    void Follow() { SetValue(mAction.IsEnabled() ? 1.0 : 0.0); }

    DataModel::Objects::IConstAction& mAction;
    Core::IEventProvider* mEvent = nullptr;
    Core::TCommand<CActionEnabledParam> mFollow{this, &CActionEnabledParam::Follow};
};

/** "current_preset.absolute_path" and "current_preset.path": the current preset's file as the
    presets show it; a write names the current preset file. */
class CPresetPathString final : public DataModel::Objects::CCaptureString
{
public:
    // The text is filled before the object listens to the presets. The callback may be empty; when
    // set, it runs after a write has reached the presets, not after a refresh.
    CPresetPathString(CEditorPresets& presets, bool relative, std::function<void()> written)
        : mPresets(presets), mRelative(relative), mWritten(std::move(written))
    {
        GetInfoObject() = DataModel::Objects::CStringInfo("Preset Path", nullptr, "");
        Refresh();
        mPresets.GetPresetInfoChangedEvent().AddListener(&mRefresh);
    }
    ~CPresetPathString() override { mPresets.GetPresetInfoChangedEvent().PurgeListener(&mRefresh); }

protected:
    // Stores the text first, then passes it on to the presets unless Refresh is the one writing.
    // Without that test, each change of the preset info would be sent back to the presets as if
    // the user had named a new file.
    void StoreText(const char* text) override
    {
        CCaptureString::StoreText(text);
        if (mRefreshing)
            return;
        if (mRelative)
            mPresets.SetCurrentPresetPath(text);
        else
            mPresets.SetCurrentPresetAbsolutePath(text);
        // Runs last, so that a callback asking the presets, as the one from Publish does with
        // IsRevertEnabled, gets the answer for the new path.
        if (mWritten)
            mWritten();
    }

private:
    void Refresh()
    {
        // Marks the following SetValue as the presets' own text, for StoreText to tell it from a
        // write by the skin.
        mRefreshing = true;
        SetValue(mRelative ? mPresets.GetCurrentPresetRelativePath().c_str() : mPresets.GetCurrentPresetPath().c_str());
        mRefreshing = false;
    }

    CEditorPresets& mPresets;
    bool mRelative;
    std::function<void()> mWritten;
    bool mRefreshing = false;
    Core::TCommand<CPresetPathString> mRefresh{this, &CPresetPathString::Refresh};
};

} // namespace

// The two MIDI commands hold the editor by reference and look up the "use default" values when
// they run. They therefore act on the connections of that moment, not on those present at
// construction.
CAudioPluginSkinGUI::CWiring::CWiring(CAudioPluginSkinGUI& gui)
    : mGUI(gui),
      mPresets(gui.mConnections, *this, gui.GetBackend(), &System::CClipboard::GetInstance()),
      mInputOwnMIDI([&gui] { CUseOwnMIDISettingsCommand(gui.mConnections.GetInputMIDIUseDefault()).Execute(); }),
      mOutputOwnMIDI([&gui] { CUseOwnMIDISettingsCommand(gui.mConnections.GetOutputMIDIUseDefault()).Execute(); })
{
    // Wraps the preset info update for the widget's timer provider. Connect adds this adapter, not
    // the bare command, to the event of the presets manager.
    mPresetChangedAdapter = std::make_unique<System::CTimerCommandAdapter>(
        &gui.mSkinWidget->GetWidget()->GetTimerProvider(), &mUpdatePresetInfo, false);
    mPresets.GetChangedSincePresetLoaded().GetValueChangedEventProvider()->AddListener(&mPresetsFlagChanged);
    mPresets.GetPresetNameChangedEvent().AddListener(&mGUI.mPresetModifiedHandler);
    // Applies the initial links at once, so that the updates action starts in the state that fits
    // them: disabled while the website is empty.
    SetLinks(mLinks);
}

void CAudioPluginSkinGUI::CWiring::SetLinks(const SEditorLinks& links)
{
    mLinks = links;
    // By default CheckForUpdates opens the website, so the action is of no use without that
    // address.
    mGUI.mUpdatesAction.SetEnabled(!mLinks.website.empty());
}

// Takes down what Connect set up, then removes the two listeners the constructor added. The skin
// widget must still exist here, because Disconnect unloads its skin; the editor declares the
// wiring after the widget, so members are destroyed in the right order.
CAudioPluginSkinGUI::CWiring::~CWiring()
{
    CloseMenusAndDialogs();
    Disconnect();
    mPresets.GetPresetNameChangedEvent().PurgeListener(&mGUI.mPresetModifiedHandler);
    mPresets.GetChangedSincePresetLoaded().GetValueChangedEventProvider()->PurgeListener(&mPresetsFlagChanged);
}

// Hooks up whatever the present connections offer; a missing presets manager or MIDI controller
// just leaves its part out. Call Disconnect before connecting again, or the earlier manager would
// be forgotten here while still holding the listener.
void CAudioPluginSkinGUI::CWiring::Connect()
{
    const CGUIConnections& connections = mGUI.mConnections;
    if (IPresetsManager* presets = connections.GetPresetsManager())
    {
        // Kept apart from the connections so that Disconnect removes the listener from the very
        // manager it was added to, even if the connections name another one by then.
        mListenedPresets = presets;
        presets->GetPresetChangedEvent().AddListener(mPresetChangedAdapter.get());
        // The result is remembered, so Disconnect unregisters the name only when this registration
        // succeeded.
        mLoadPresetFileOffered = mGUI.AddCustomActionFactory("LoadPresetFile", new CLoadPresetActionFactory(mPresets), true);
    }
    // Without a controller there is no proxy, and Publish then adds no control setup actions.
    if (IMIDIController* controller = connections.GetMIDIController())
        mMessageProxy = std::make_unique<CConstMIDICCMessageTimerProxy>(
            controller->GetLastCCMessage(), mGUI.mSkinWidget->GetWidget()->GetTimerProvider());
}

// Takes down everything the editor may have on the screen besides its own window. It may run more
// than once in a row, as it does in the destructor, because each step leaves its member or list
// empty.
void CAudioPluginSkinGUI::CWiring::CloseMenusAndDialogs()
{
    // The menu first: its items run the editor's actions, which go with the connections.
    mMenu.reset();
    // Menus of the skin's widgets and the file choosers of the presets and skins, shown for the
    // editor's window (or the host's before it had one).
    const auto hostWindow = static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(mGUI.mParentView));
    for (const GUI::BackendWindow owner : {mGUI.GetRootWindow(), hostWindow})
    {
        // Zero means no window: the editor has no root yet, or no host parent was given.
        if (owner == 0)
            continue;
        if (GUI::IMenuTracker* tracker = GUI::CMenuBase::GetTracker())
            tracker->ForgetOwner(owner);
        if (GUI::Dialogs::IFileChooser* chooser = GUI::Dialogs::GetFileChooser())
            chooser->Forget(owner);
    }
    mAboutDialog.reset();
    // The dialog goes before its message proxy, since it was set up with a plain pointer to that
    // proxy.
    mSettingsDialog.reset();
    mSettingsMessages.reset();
    // These dialogs are hidden, not destroyed, because the list holds plain pointers and owns
    // nothing. It must be emptied while the dialogs still exist.
    for (CGUIControlSetupDialog* dialog : mShownSetupDialogs)
        dialog->Show(false);
    mShownSetupDialogs.clear();
}

// Undoes Connect, from the users down to what they use: menus and dialogs first, then the skin,
// then the actions and the message proxy. Turning this round would leave the loaded skin with
// pointers to destroyed actions.
void CAudioPluginSkinGUI::CWiring::Disconnect()
{
    CloseMenusAndDialogs();
    // The skin's model refers to the actions and the proxy that go with the connections.
    if (mGUI.mSkinWidget->IsLoaded())
    {
        mGUI.mSkinWidget->UnloadSkin();
        // These three lead into the model that was just unloaded, so they must not survive it.
        mGUI.mZoomParam = nullptr;
        mGUI.mPresetNameString = nullptr;
        mGUI.mPresetModifiedParam = nullptr;
    }
    if (mListenedPresets != nullptr)
    {
        mListenedPresets->GetPresetChangedEvent().PurgeListener(mPresetChangedAdapter.get());
        mListenedPresets = nullptr;
    }
    if (mLoadPresetFileOffered)
    {
        (void)mGUI.mSkinWidget->GetFactory().GetElementsHandler().GetModelFactory().UnregisterActionFactory(
            "LoadPresetFile");
        mLoadPresetFileOffered = false;
    }
    // The setup commands inside these actions were given a reference to the message proxy, so the
    // actions are destroyed before it.
    mSkinActions.clear();
    mMessageProxy.reset();
}

// Copies the presets' flag to the editor and then brings the Save and Revert actions up to date.
// The update runs directly when the editor has no view or the caller is already on the GUI thread;
// otherwise it is posted to the work queue.
void CAudioPluginSkinGUI::CWiring::OnPresetsFlagChanged()
{
    mGUI.SetChangedSincePresetLoaded(mPresets.GetChangedSincePresetLoaded().GetValue());
    // "Revert" is offered once the state differs from the preset, not only at the next preset
    // change; a state read on a host's thread leaves that to the [main thread].
    if (!mGUI.mSkinWidget->HasView() || mGUI.IsGUIThread())
        UpdateCurrentPresetInfo();
    else
        (void)mGUI.mWorkQueue.Post(&mUpdatePresetInfo, false);
}

// Saves an undo step unless the history is restoring one. A save in the middle of a restore would
// record the restore itself as a new edit.
void CAudioPluginSkinGUI::CWiring::RecordUndoStepIfIdle()
{
    Serialization::IHistoryManager* history = mGUI.mConnections.GetHistoryManager();
    if (history != nullptr && !history->IsRestoring())
        history->SaveState();
}

// Lets the presets work out their state first, then copies the results to the two actions. Without
// a presets manager both actions keep the state they had. The lock is recursive, so callers that
// already hold it can come through here.
void CAudioPluginSkinGUI::CWiring::UpdateCurrentPresetInfo()
{
    std::lock_guard<std::recursive_mutex> lock(mGUI.mLock);
    if (mGUI.mConnections.GetPresetsManager() == nullptr)
        return;
    mPresets.UpdateCurrentPresetInfo();
    mGUI.mSaveAction.SetEnabled(mPresets.IsSaveEnabled());
    mGUI.mRevertAction.SetEnabled(mPresets.IsRevertEnabled());
}

// Adds to the model just those objects whose ids the skin asks for. The action list is taken by
// value because the control setup actions are appended to this copy before the common loop handles
// them all.
void CAudioPluginSkinGUI::CWiring::Publish(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& required,
                                           std::vector<SNamedAction> actions)
{
    for (const bool relative : {false, true})
    {
        const char* id = relative ? "current_preset.path" : "current_preset.absolute_path";
        // The callback refreshes the Revert action after the skin writes a path, as a newly named
        // file can change whether there is something to revert to.
        if (required.IsObjectIdIncluded(id))
            (void)model.AddString(id, new CPresetPathString(mPresets, relative, [this] {
                                      mGUI.mRevertAction.SetEnabled(mPresets.IsRevertEnabled());
                                  }),
                                  nullptr, true);
    }
    if (mGUI.mConnections.GetMIDIController() != nullptr && mMessageProxy != nullptr)
    {
        AddControlActions(required, false, actions);
        AddControlActions(required, true, actions);
    }
    // The actions stay owned by the editor or by mSkinActions, while the path strings and enabled
    // parameters are created for the model with new. This is why the skin has to be unloaded
    // before mSkinActions is cleared.
    for (const SNamedAction& named : actions)
    {
        if (!required.IsObjectIdIncluded(named.name))
            continue;
        (void)model.AddAction(named.name, named.action, nullptr, false);
        // An action named "a.b" gets the companion "a.b.enabled". It is looked up only after the
        // action itself was found to be required, so a skin that names the companion alone gets
        // neither.
        const std::string enabled = std::string(named.name) + ".enabled";
        if (required.IsObjectIdIncluded(enabled.c_str()))
            (void)model.AddConstParam(enabled.c_str(), new CActionEnabledParam(*named.action, enabled), nullptr, true);
    }
}

// Creates a setup action for each MIDI CC setting the skin asks for, of either the inputs or the
// outputs. The caller must have checked that the controller and the message proxy exist, as
// Publish does; neither is tested here.
void CAudioPluginSkinGUI::CWiring::AddControlActions(const AppEngine::ISkinModelExposure& required, bool isOutput,
                                                     std::vector<SNamedAction>& actions)
{
    const CGUIConnections& connections = mGUI.mConnections;
    IMIDIController* controller = connections.GetMIDIController();
    Containers::IVector<IMIDICCSetting>& settings =
        isOutput ? controller->GetOutputCCSettings() : controller->GetInputCCSettings();
    IPluginGUIConnections::IParams* params = isOutput ? connections.GetOutputParams() : connections.GetInputParams();
    Core::ICapture* capture = mGUI.mSkinWidget->GetSkinData().GetCapture();
    for (int i = 0; i < settings.GetCount(); ++i)
    {
        // The index ties a setting to the parameter at the same position. With 10 settings and 8
        // parameters, indexes 8 and 9 are skipped, even if the skin names them.
        const std::string name = GetControlSetupActionName(isOutput, i);
        // A setting without its parameter has nothing to describe in the setup window.
        if (!required.IsObjectIdIncluded(name.c_str()) || params == nullptr || i >= params->GetCount())
            continue;
        auto* command = new CMIDIAutomSetupCommand(
            *this, settings.GetItem(i), *mMessageProxy, params->GetItem(i).GetInfo(), *capture,
            isOutput ? connections.GetOutputMIDIUseDefault() : connections.GetInputMIDIUseDefault(), isOutput,
            &mGUI.mModelChangedCommand, isOutput ? &mOpenOutputSettings : &mOpenInputSettings);
        auto action = std::make_unique<DataModel::Objects::CAction>(command, true);
        action->GetInfo().SetName(name.c_str());
        // The entry takes its name from the action's own info, not from the local string, which is
        // gone after this pass of the loop. Moving the unique_ptr on the next line does not move
        // the action, so both stored pointers stay valid.
        actions.push_back({action->GetInfo().GetName(), action.get()});
        mSkinActions.push_back(std::move(action));
    }
}

// Opens a bracket that EndPresetLoad must close: the capture begun here stays open until then, and
// the loading flag stays set.
void CAudioPluginSkinGUI::CWiring::BeginPresetLoad()
{
    mGUI.mPresetLoading = true;
    mGUI.mSkinWidget->GetSkinData().BeginCapture();
}

// Closes the bracket of BeginPresetLoad. The refresh runs while the capture is still open, and the
// loading flag falls last, so it covers both the refresh and the end of the capture.
void CAudioPluginSkinGUI::CWiring::EndPresetLoad(bool refreshSkin)
{
    if (refreshSkin)
    {
        mGUI.ModelChanged();
        // Read after the refresh, so that changes counted during the refresh are already part of
        // the saved number.
        mGUI.mSavedChangeCounter = mGUI.mSkinWidget->GetChangeCounter();
    }
    mGUI.mSkinWidget->GetSkinData().EndCapture();
    mGUI.mPresetLoading = false;
}

// The editor's own window if there is one, otherwise the parent given by the host. The result is 0
// when neither exists.
GUI::BackendWindow CAudioPluginSkinGUI::CWiring::GetOwnerWindow() const
{
    if (const GUI::BackendWindow root = mGUI.GetRootWindow(); root != 0)
        return root;
    return static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(mGUI.mParentView));
}

// The point is relative to the editor's root window, so a caller placing a top-level window must
// convert it, as ShowSetupDialog does.
Core::C2DPoint CAudioPluginSkinGUI::CWiring::GetPopupPoint() const
{
    // A right click (or Ctrl + left click) on the editor opens its menu where it was; a button
    // clicked opens it below the button.
    const GUI::CWindowRouter::SInputState& pointer = mGUI.GetBackend().GetRouter().GetInputState();
    const bool rightClick = pointer.lastButton == 1 ||
                            (pointer.lastButton == 0 && (pointer.lastButtonModifiers & GUI::kBackendModifierCtrl) != 0);
    // The test for zero matters when the editor has no window: both sides would then be 0 and a
    // click from elsewhere would pass as one on the editor.
    if (rightClick && pointer.window == mGUI.GetRootWindow() && pointer.window != 0)
        return Core::C2DPoint(pointer.x, pointer.y);
    auto* adapter = static_cast<GUI::CLightWidgetAdapter*>(mGUI.mSkinWidget->GetWidget());
    if (const GUI::CLightWidget* hovered = adapter->GetHovered(); hovered != nullptr)
    {
        // A widget at (40, 100) that is 20 high gives (40, 120), the point just under its lower
        // left corner.
        const Core::C2DPoint at = hovered->GetAbsolutePosition();
        return Core::C2DPoint(at.x, at.y + hovered->GetSize().height);
    }
    return Core::C2DPoint(0, 0);
}

// Opens the menu at the popup point and notes which widget it was opened from. The caller must
// keep the menu alive while it is shown; onClosed may be empty, and the number the menu reports is
// ignored.
void CAudioPluginSkinGUI::CWiring::Popup(GUI::CPopupMenu& menu, std::function<void()> onClosed)
{
    const Core::C2DPoint at = GetPopupPoint();
    // Cleared first, so that a menu opened with no widget under the pointer does not keep the
    // rectangle of an earlier one. ShowWaitingForController reads it later to place its mark.
    mMenuAnchor = Core::C2DRectangle();
    if (mGUI.mSkinWidget->HasView())
    {
        auto* adapter = static_cast<GUI::CLightWidgetAdapter*>(mGUI.mSkinWidget->GetWidget());
        if (const GUI::CLightWidget* hovered = adapter->GetHovered(); hovered != nullptr)
            mMenuAnchor = Core::C2DRectangle(hovered->GetAbsolutePosition(), hovered->GetSize());
    }
    menu.Popup(mGUI.GetRootWindow(), static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y),
               [onClosed = std::move(onClosed)](std::int32_t) {
                   if (onClosed)
                       onClosed();
               });
}

// Keeps the menu in mMenu, so that it outlives this call while it is shown. When an earlier menu
// is still being tracked, the new one is destroyed without having appeared.
void CAudioPluginSkinGUI::CWiring::PopupOwned(std::unique_ptr<GUI::CPopupMenu> menu)
{
    // One of the editor's menus at a time: a menu still up (or its choice still to run) stays.
    if (mMenu != nullptr && mMenu->IsBeingTracked())
        return;
    mMenu = std::move(menu);
    Popup(*mMenu, nullptr);
}

// Creates the dialog's window on first use, moves it to the popup point and shows it. If the
// window cannot be created, the dialog is not entered in the list of shown ones.
void CAudioPluginSkinGUI::CWiring::ShowSetupDialog(CGUIControlSetupDialog& dialog)
{
    const GUI::BackendWindow root = mGUI.GetRootWindow();
    if (!dialog.IsCreated())
    {
        // Hidden before its window is created, so that it is not seen until it has been given its
        // place.
        dialog.Show(false);
        if (!dialog.CreateNativeWindow(root))
            return;
    }
    // A dialog opened again must not be entered twice; the list is what CloseMenusAndDialogs goes
    // through to hide them.
    if (std::find(mShownSetupDialogs.begin(), mShownSetupDialogs.end(), &dialog) == mShownSetupDialogs.end())
        mShownSetupDialogs.push_back(&dialog);
    const Core::C2DPoint at = GetPopupPoint();
    // ToScreen changes these two in place, from root window to screen coordinates, which is why
    // they are copied out of the point first.
    auto x = static_cast<std::int32_t>(at.x);
    auto y = static_cast<std::int32_t>(at.y);
    (void)mGUI.GetBackend().ToScreen(root, x, y);
    dialog.SetPosition(Core::C2DPoint(x, y));
    dialog.Show(true);
    // Shown first: a window takes the keyboard only once it is on the screen (Escape closes it).
    dialog.BringToFront();
}

// The owner pointer serves only as a key and is not followed. Its old mark is removed first in
// every case, so an owner has at most one mark, and a call with waiting false simply removes it.
// An empty anchor gives no mark, as there would be nowhere to put it.
void CAudioPluginSkinGUI::CWiring::ShowWaitingForController(const void* owner, bool waiting,
                                                            std::function<void()> cancel)
{
    std::erase_if(mLearnMarks, [owner](const auto& mark) { return mark.first == owner; });
    if (!waiting || !mGUI.mSkinWidget->HasView() || mMenuAnchor.GetWidth() <= 0 || mMenuAnchor.GetHeight() <= 0)
        return;
    auto* adapter = static_cast<GUI::CLightWidgetAdapter*>(mGUI.mSkinWidget->GetWidget());
    mLearnMarks.emplace_back(owner, std::make_unique<CLearnMark>(*adapter, mMenuAnchor, std::move(cancel)));
}

// The pointers belong to mLearnMarks and are good only until that owner's mark is removed or
// replaced.
std::vector<const CLearnMark*> CAudioPluginSkinGUI::CWiring::GetLearnMarks() const
{
    std::vector<const CLearnMark*> marks;
    for (const auto& mark : mLearnMarks)
        marks.push_back(mark.second.get());
    return marks;
}

void CAudioPluginSkinGUI::CWiring::ShowMainMenu()
{
    auto owned = std::make_unique<GUI::CPopupMenu>();
    GUI::CPopupMenu& menu = *owned;
    SMainMenuState state;
    state.useGlobalSkin = mGUI.mUseGlobalSkin;
    state.undoAction = mGUI.mUndoAction.get();
    state.redoAction = mGUI.mRedoAction.get();
    // Done before the menu is filled, so that its entries are built from the present state of the
    // preset.
    UpdateCurrentPresetInfo();
    FillMainMenu(menu, mGUI.mConnections, &mPresets, *this, state, mLinks);
    PopupOwned(std::move(owned));
}

// An empty menu is dropped here instead of being opened with nothing to choose.
void CAudioPluginSkinGUI::CWiring::ShowPresetsMenu()
{
    auto menu = std::make_unique<GUI::CPopupMenu>();
    UpdateCurrentPresetInfo();
    mPresets.FillPresetsMenu(*menu);
    if (menu->GetItemsCount() > 0)
        PopupOwned(std::move(menu));
}

// Shows the about skin when its file exists and its dialog can be created and started; otherwise
// it falls through to a plain message with the same skin details. A dialog already open is brought
// to the front instead of being opened twice.
void CAudioPluginSkinGUI::CWiring::ShowAboutBox()
{
    const CGUIConnections& connections = mGUI.mConnections;
    const AppEngine::CGUISkinWidget& skin = *mGUI.mSkinWidget;
    const IAudioPluginDataPath* paths = connections.GetDataPath();
    const char* aboutFile = paths != nullptr ? paths->GetAboutFilePath() : nullptr;
    if (mAboutDialog != nullptr)
    {
        mAboutDialog->BringToFront();
        return;
    }
    if (aboutFile != nullptr && *aboutFile != '\0' && System::CFilePath::Exists(aboutFile))
    {
        // The dialog gets the combined zoom of the editor: a host zoom of 1.5 and a skin zoom of
        // 1.2 give 1.8.
        auto dialog = std::make_unique<AppEngine::CGUISkinAboutDialog>(mGUI.mContext, aboutFile, mGUI.mHostZoom * mGUI.mSkinZoom);
        dialog->Show(false);
        if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
            dialog->SetProductInfo(*product);
        // The about skin names them whether or not the product describes itself.
        dialog->SetVariable("SKIN_NAME", TextOr(skin.GetName(), "No Name").c_str());
        dialog->SetVariable("SKIN_AUTHOR", TextOr(skin.GetAuthor(), "Unknown").c_str());
        dialog->SetVariable("SKIN_ENGINE_VERSION", TextOr(skin.GetEngineVersion(), "").c_str());
        // Transient for the host's window holding the editor, and centred on it (on the screen
        // when there is none).
        const GUI::BackendWindow root = mGUI.GetRootWindow();
        // Starts as the whole screen and is handed to GetTopLevelWindow to be filled in. Without a
        // root window that call is left out, and the dialog is centred on the screen.
        GUI::SBackendRect around = mGUI.GetBackend().GetScreenBounds();
        const GUI::BackendWindow top = root != 0 ? mGUI.GetBackend().GetTopLevelWindow(root, around) : 0;
        dialog->SetParent(top != 0 ? top : root);
        if (dialog->Create())
        {
            const Core::C2DSize size = dialog->GetSize();
            // With a surrounding window at x 100 that is 1000 wide and a dialog 400 wide, the left
            // edge is 100 + (1000 - 400) / 2 = 400. A dialog larger than its surroundings starts
            // left of or above them.
            dialog->SetPosition(Core::C2DPoint(around.x + (around.width - static_cast<std::int32_t>(size.width)) / 2,
                                               around.y + (around.height - static_cast<std::int32_t>(size.height)) / 2));
            // With the keyboard, so that Escape closes it; the wiring keeps it until it closed.
            AppEngine::CGUISkinAboutDialog& shown = *dialog;
            // Moved into the member before the modal run starts, because the closing callback
            // takes it from there. The callback passes it to ReleaseLater so that, on a run loop,
            // the dialog is not destroyed inside its own callback.
            mAboutDialog = std::move(dialog);
            if (shown.DoModalAsync(0, [this] { ReleaseLater(std::move(mAboutDialog)); }))
                return;
            // The modal run did not start, so the dialog is discarded and the plain message below
            // takes its place.
            mAboutDialog.reset();
        }
    }
    const SSkinDescription description{TextOr(skin.GetName(), ""), TextOr(skin.GetAuthor(), ""),
                                       TextOr(skin.GetComment(), ""), TextOr(skin.GetEngineVersion(), "")};
    ShowAboutMessage(mGUI.GetBackend(), connections, description, mLinks);
}

// Tells two failures apart: a missing file suggests reinstalling, while a file that could not be
// opened is named in the message, so that the user can open it by hand.
void CAudioPluginSkinGUI::CWiring::OpenManualFile()
{
    const IAudioPluginDataPath* paths = mGUI.mConnections.GetDataPath();
    const std::string manual = paths != nullptr ? TextOr(paths->GetManualFilePath(), "") : "";
    if (manual.empty() || !System::CFilePath::Exists(manual.c_str()))
    {
        GUI::ShowErrorMessage(mGUI.GetBackend(),
                              "The user manual could not be found. Please reinstall the software.", kManualTitle);
        return;
    }
    if (!Plugin::OpenManual(mGUI.mConnections))
        GUI::ShowErrorMessage(mGUI.GetBackend(),
                              ("The user manual could not be opened with \"xdg-open\" (is the package xdg-utils "
                               "installed?). Please open \"" +
                               manual + "\" with an application that shows PDF files.")
                                  .c_str(),
                              kManualTitle);
}

// Does nothing without a MIDI controller or while a settings dialog is open; the preset and global
// dialogs share one member, so they exclude each other. The dialog is answered through the
// callback, which gets null when nothing was chosen.
void CAudioPluginSkinGUI::CWiring::OpenPresetSettingsDialog(int tab)
{
    std::lock_guard<std::recursive_mutex> lock(mGUI.mLock);
    const CGUIConnections& connections = mGUI.mConnections;
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr || mSettingsDialog != nullptr)
        return;
    auto messages = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastCCMessage(),
                                                                    mGUI.mSkinWidget->GetWidget()->GetTimerProvider());
    SSettingsDialogSetup setup(mGUI.mContext);
    setup.parent = mGUI.GetRootWindow();
    setup.messages = messages.get();
    setup.rememberedState = &mPresetSettingsState;
    setup.onShown = settingsObserver;
    const SSkinChoice skin{mGUI.mUseGlobalSkin, mGUI.mSkinFilePath.GetString()};
    // Moved to the member before the dialog opens. The plain pointer in the setup stays valid,
    // because moving a unique_ptr leaves the object where it is.
    mSettingsMessages = std::move(messages);
    // The session and the proxy go with the wiring: the answer then never comes.
    mSettingsDialog = Plugin::OpenPresetSettingsDialog(connections, setup, tab, skin, [this](const SSkinChoice* chosen) {
        // Done for a cancelled dialog as well, since another settings dialog cannot open until the
        // member is empty.
        CloseSettingsDialog();
        if (chosen == nullptr)
            return;
        // The answer can come after the outer function returned and gave up its lock, so it takes
        // the lock itself. If it comes while the outer one is still held by the same thread, the
        // recursive mutex allows that.
        std::lock_guard<std::recursive_mutex> relock(mGUI.mLock);
        mGUI.mUseGlobalSkin = chosen->useGlobalSkin;
        if (chosen->skinFilePath != mGUI.mSkinFilePath.GetString() && mGUI.mSkinWidget->HasView())
        {
            mGUI.mSkinFilePath = chosen->skinFilePath.c_str();
            (void)mGUI.ChooseAndLoadSkin();
        }
        // Every accepted answer counts as a change and is reported, even when the skin stayed the
        // same.
        mGUI.SetChangedSincePresetLoaded(true);
        RecordUndoStepIfIdle();
        mGUI.mStateChangedEvent.Notify();
    });
    // No dialog came up, so no answer will arrive to release the proxy.
    if (mSettingsDialog == nullptr)
        mSettingsMessages.reset();
}

// Works like the preset dialog but also needs the default settings. The callback receives the path
// of the global skin, or null when nothing was accepted.
void CAudioPluginSkinGUI::CWiring::OpenGlobalSettingsDialog()
{
    std::lock_guard<std::recursive_mutex> lock(mGUI.mLock);
    const CGUIConnections& connections = mGUI.mConnections;
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr || connections.GetDefaultSettings() == nullptr || mSettingsDialog != nullptr)
        return;
    auto messages = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastCCMessage(),
                                                                    mGUI.mSkinWidget->GetWidget()->GetTimerProvider());
    SSettingsDialogSetup setup(mGUI.mContext);
    setup.parent = mGUI.GetRootWindow();
    setup.messages = messages.get();
    setup.rememberedState = &mGlobalSettingsState;
    setup.onShown = settingsObserver;
    mSettingsMessages = std::move(messages);
    mSettingsDialog = Plugin::OpenGlobalSettingsDialog(connections, setup, [this](const std::string* globalSkin) {
        CloseSettingsDialog();
        if (globalSkin == nullptr)
            return;
        std::lock_guard<std::recursive_mutex> relock(mGUI.mLock);
        // A preset with its own skin is not touched by a new global one. For a preset that follows
        // it, the skin is reloaded only if the path really differs and the editor has a view.
        if (mGUI.mUseGlobalSkin && *globalSkin != mGUI.mSkinFilePath.GetString() && mGUI.mSkinWidget->HasView())
        {
            mGUI.mSkinFilePath = globalSkin->c_str();
            (void)mGUI.ChooseAndLoadSkin();
            mGUI.SetChangedSincePresetLoaded(true);
            if (Serialization::IHistoryManager* history = mGUI.mConnections.GetHistoryManager())
                history->SaveState();
        }
    });
    if (mSettingsDialog == nullptr)
        mSettingsMessages.reset();
}

// Both members are null after the move, so a new settings dialog can be opened even before the old
// one has been destroyed.
void CAudioPluginSkinGUI::CWiring::CloseSettingsDialog()
{
    // Together, the dialog first (a pair's second goes first), then the messages it shows.
    ReleaseLater(std::make_shared<std::pair<std::unique_ptr<CConstMIDICCMessageTimerProxy>,
                                            std::unique_ptr<CSettingsDialogSession>>>(std::move(mSettingsMessages),
                                                                                      std::move(mSettingsDialog)));
}

// Accepts any owned object, because a shared_ptr to void still remembers how to destroy what it
// holds. The run loop drops it later; when the thread has no loop, it is released as this function
// returns.
void CAudioPluginSkinGUI::CWiring::ReleaseLater(std::shared_ptr<void> done)
{
    if (GUI::CGUIRunLoop* loop = GUI::CGUIRunLoop::GetCurrent())
        loop->PostRelease(std::move(done));
}

// An undo step is recorded only when the reset reports success.
void CAudioPluginSkinGUI::CWiring::ResetPresetMIDI()
{
    if (Plugin::ResetPresetMIDISettings(mGUI.mConnections))
        RecordUndoStepIfIdle();
}

// Makes the given file the preset's own skin. The root widget's position is saved and put back, so
// that loading another skin does not move the editor. If no skin loads, neither the changed flag
// nor the history is touched.
void CAudioPluginSkinGUI::CWiring::SelectSkin(const std::string& path)
{
    GUI::CWidget* root = mGUI.mSkinWidget->GetWidget();
    const Core::C2DPoint position = root->GetPosition();
    mGUI.mSkinFilePath = path.c_str();
    mGUI.mUseGlobalSkin = false;
    if (!mGUI.ChooseAndLoadSkin())
        return;
    root->SetPosition(position);
    mGUI.SetChangedSincePresetLoaded(true);
    if (Serialization::IHistoryManager* history = mGUI.mConnections.GetHistoryManager())
        history->SaveState();
}

// Everything needed to go back is copied into the callback, since the choice is made after this
// function has returned.
void CAudioPluginSkinGUI::CWiring::LoadSkinFile()
{
    const Core::C2DPoint position = mGUI.mSkinWidget->GetWidget()->GetPosition();
    const std::string oldPath = mGUI.mSkinFilePath.GetString();
    const bool oldUseGlobal = mGUI.mUseGlobalSkin;
    mGUI.mUseGlobalSkin = false;
    // Nothing comes once the editor (and this wiring with it) went.
    mGUI.ChooseSkinFileDialogAsync([this, position, oldPath, oldUseGlobal](bool loaded) {
        if (!loaded)
        {
            // No skin was chosen: the editor shows what it showed, and nothing changed.
            mGUI.mUseGlobalSkin = oldUseGlobal;
            // The path can have changed while the user was trying files. Only then is the former
            // skin loaded again; otherwise putting back the flag is enough.
            if (oldPath != mGUI.mSkinFilePath.GetString())
            {
                mGUI.mSkinFilePath = oldPath.c_str();
                (void)mGUI.ChooseAndLoadSkin();
                mGUI.mSkinWidget->GetWidget()->SetPosition(position);
            }
            return;
        }
        mGUI.mSkinWidget->GetWidget()->SetPosition(position);
        mGUI.SetChangedSincePresetLoaded(true);
        RecordUndoStepIfIdle();
    });
}

// Switches the preset back to the global skin. If that is the file already in use, only the flag
// changes: nothing is reloaded, marked as changed or recorded for undo.
void CAudioPluginSkinGUI::CWiring::UseGlobalSkin()
{
    if (mGUI.mUseGlobalSkin)
        return;
    mGUI.mUseGlobalSkin = true;
    // A copy of the text, because FollowGlobalSkin may change the path it is compared with
    // afterwards.
    const std::string previous = mGUI.mSkinFilePath.GetString();
    mGUI.FollowGlobalSkin();
    if (previous == mGUI.mSkinFilePath.GetString())
        return;
    (void)mGUI.ChooseAndLoadSkin();
    mGUI.SetChangedSincePresetLoaded(true);
    RecordUndoStepIfIdle();
}

// Makes the skin in use the global one and lets the preset follow it. No reload is needed, as the
// file shown stays the same.
void CAudioPluginSkinGUI::CWiring::SaveAsGlobalSkin()
{
    IAudioPluginDefaultSettings* settings = mGUI.mConnections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    mGUI.SetChangedSincePresetLoaded(!mGUI.mUseGlobalSkin);
    mGUI.mUseGlobalSkin = true;
    // The settings are written and saved only when the path differs. GetSkinFile hands over an
    // array, which AdoptText frees after copying.
    if (AdoptText(settings->GetSkinFile()) != mGUI.mSkinFilePath.GetString())
    {
        settings->SetSkinFile(mGUI.mSkinFilePath.GetString());
        settings->Save();
    }
}

// The editor's own operations, each one call into the above.

CEditorPresets& CAudioPluginSkinGUI::GetPresets()
{
    return mWiring->GetPresets();
}

void CAudioPluginSkinGUI::SetLinks(const SEditorLinks& links)
{
    mWiring->SetLinks(links);
}

void CAudioPluginSkinGUI::SetSettingsDialogObserver(std::function<void(CPluginSettingsDialog&)> observer)
{
    mWiring->settingsObserver = std::move(observer);
}

void CAudioPluginSkinGUI::OpenPresetSettingsDialog(int tab)
{
    mWiring->OpenPresetSettingsDialog(tab);
}

void CAudioPluginSkinGUI::OpenGlobalSettingsDialog()
{
    mWiring->OpenGlobalSettingsDialog();
}

void CAudioPluginSkinGUI::ShowAbout()
{
    mWiring->ShowAboutBox();
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
    (void)Plugin::OpenSkinsWebPage(mWiring->GetLinks());
}

void CAudioPluginSkinGUI::OpenWebsite()
{
    (void)Plugin::OpenWebsite(mWiring->GetLinks());
}

void CAudioPluginSkinGUI::OpenManual()
{
    mWiring->OpenManualFile();
}

void CAudioPluginSkinGUI::ShowMainMenu()
{
    mWiring->ShowMainMenu();
}

void CAudioPluginSkinGUI::ShowPresetsMenu()
{
    mWiring->ShowPresetsMenu();
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
    // When opening fails, the user is told which folder holds the texts. If no folder is known
    // either, nothing is shown.
    if (Plugin::OpenLegalInformation(mConnections))
        return;
    const IAudioPluginDataPath* paths = mConnections.GetDataPath();
    const std::string folder = paths != nullptr ? TextOr(paths->GetLegalFolderPath(), "") : "";
    if (!folder.empty())
        GUI::ShowErrorMessage(GetBackend(),
                              ("The legal texts could not be opened with \"xdg-open\" (is the package xdg-utils "
                               "installed?). They are in \"" +
                               folder + "\".")
                                  .c_str(),
                              "Legal Information");
}

void CAudioPluginSkinGUI::LoadPresetWithDialog()
{
    mWiring->GetPresets().LoadDialog();
}

void CAudioPluginSkinGUI::SavePresetWithDialog()
{
    mWiring->GetPresets().SaveAs();
}

void CAudioPluginSkinGUI::SaveCurrentPreset()
{
    mWiring->GetPresets().Save();
}

void CAudioPluginSkinGUI::RevertCurrentPreset()
{
    mWiring->GetPresets().Revert();
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
    mWiring->GetPresets().SaveAsUserDefault();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    mWiring->GetPresets().ClearUserDefault();
}

void CAudioPluginSkinGUI::LoadNextPreset()
{
    mWiring->GetPresets().LoadNext();
}

void CAudioPluginSkinGUI::LoadPreviousPreset()
{
    mWiring->GetPresets().LoadPrevious();
}

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
    mWiring->ResetPresetMIDI();
}

void CAudioPluginSkinGUI::CopyPreset()
{
    mWiring->GetPresets().Copy();
}

void CAudioPluginSkinGUI::PastePreset()
{
    mWiring->GetPresets().Paste();
}

bool CAudioPluginSkinGUI::CanPaste() const
{
    return mWiring->GetPresets().CanPaste();
}

void CAudioPluginSkinGUI::UpdateCurrentPresetInfo()
{
    mWiring->UpdateCurrentPresetInfo();
}

} // namespace Velmor::Audio::Plugin
