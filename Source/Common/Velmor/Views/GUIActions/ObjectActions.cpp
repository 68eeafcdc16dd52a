/*
 * Copies, pastes, loads and saves the value of one model object. Constructors only read
 * attributes; ConnectToModel turns the ids into model pointers, Execute uses them, and
 * DisconnectFromModel drops them, so an action works on the model only between those two calls.
 * Load and save run in two ways: Execute resolves its own path and puts it through a path policy,
 * while LoadFrom and SaveTo take a path from the caller. Paste also keeps a timer running while
 * connected, to update its enabled parameter.
 */
#include "Velmor/Views/GUIActions/ObjectActions.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/System/Clipboard/CClipboard.h"
#include "Velmor/System/Files/CPathPolicy.h"
#include "Velmor/System/Timers/ITimerProvider.h"

namespace Velmor::AppEngine::GUIActions
{

namespace
{

/** The file an action uses: the string's value over the stored path, normalized, a relative
    path found in the roots (the preferred one first). A path that came from the string must then
    lie inside the roots (the user's data folder without roots); otherwise false, logged. */
bool ResolveFile(std::string& path, const std::string& stored, const DataModel::IConstCaptureString* string,
                 const System::CFolderList& roots, const DataModel::IConstCaptureParam* rootIndex, bool mustExist,
                 Core::IMessageLog* log)
{
    // A connected string replaces the stored path entirely: a null or empty value gives an empty
    // path, not a return to the stored one.
    path = string != nullptr ? std::string(string->GetValue() != nullptr ? string->GetValue() : "") : stored;
    System::CFilePath resolved(NormalizedPath(path).c_str());
    // With two roots, an index parameter of 1.0 prefers the second; 2.0 is out of range and
    // becomes -1, which names no root.
    if (!roots.empty())
        System::ResolvePathInFolders(roots, resolved, mustExist, PreferredRootIndex(rootIndex, roots.size()));
    path = resolved.GetPath();
    // Tested after resolution, so the check sees the path that will be used and not the relative
    // text it came from. A path from the attribute skips this test and meets only the policy in
    // Execute.
    if (string != nullptr && !IsStoredPathAllowed(roots, path))
    {
        LogError(log, "Refused file path '" + path + "': a path from a string must lie inside the action's folders.");
        return false;
    }
    return true;
}

constexpr const char* kLoadError = "Could not load data from file.";
constexpr const char* kLoadErrorTitle = "Load File Error";
constexpr const char* kSaveError = "Could not save data to file.";
constexpr const char* kSaveErrorTitle = "Save File Error";

} // namespace

// --- copy

CCopyObjectAction::CCopyObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource)
    : mProvider(ReadText(attributes, "copy_context"), ReadText(attributes, "applicative_type")),
      mObjectId(ReadText(attributes, "object_id"))
{
}

bool CCopyObjectAction::ConnectToModel(IAppModelConnect& model)
{
    Runtime::IDynamicObject* object = ConnectObject<Runtime::IDynamicObject>(model, mObjectId, "", GetMessageLog());
    if (object != nullptr)
        mProvider.SetObject(object);
    return object != nullptr;
}

void CCopyObjectAction::Execute()
{
    System::IClipboard& clipboard = System::CClipboard::GetInstance();
    clipboard.Clear();
    (void)mProvider.SaveDataForType(clipboard, nullptr);
}

// --- paste

CPasteObjectAction::CPasteObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display)
    : mDisplay(std::move(display)),
      mReceiver(ReadText(attributes, "paste_context"), ReadText(attributes, "applicative_type")),
      mObjectId(ReadText(attributes, "object_id"))
{
    // An id of "paste" gives "paste.enabled". A missing or empty id leaves the name empty, and the
    // action then runs without a timer.
    if (const char* id = attributes.GetValue("id"); id != nullptr && *id != '\0')
        mEnabledId = std::string(id) + ".enabled";
}

CPasteObjectAction::~CPasteObjectAction()
{
    // The timer was given the address of mRefresh, a member of this object, so it must be stopped
    // before the members go.
    DisconnectFromModel();
}

bool CPasteObjectAction::ConnectToModel(IAppModelConnect& model)
{
    // Connecting again first stops the earlier timer, while mTimers still points to the provider
    // that runs it.
    DisconnectFromModel();
    Runtime::IDynamicObject* object = ConnectObject<Runtime::IDynamicObject>(model, mObjectId, "", GetMessageLog());
    mReceiver.SetObject(object);
    auto* alive = ConnectObject<DataModel::ICaptureParam>(model, "alive", "object", GetMessageLog());
    mReceiver.SetAliveParameter(alive);
    mTimers = model.GetTimerProvider();
    // The enabled parameter is optional: when the model has none, no refresh starts and the result
    // below is unaffected.
    if (!mEnabledId.empty())
        if (Runtime::IDynamicObject* enabled = model.FindObject(mEnabledId.c_str()))
            mEnabled = Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*enabled);
    if (mEnabled != nullptr)
    {
        // Forgets the count of an earlier connection, so the new parameter gets a value even if
        // the clipboard has not changed since.
        mLastChangeCount = -1;
        if (mTimers != nullptr)
            mTimers->StartTimer(kRefreshPeriodMs, &mRefresh);
        // Sets the parameter at once; otherwise it would keep its old value until the first tick,
        // 500 ms later.
        RefreshEnabled();
    }
    return object != nullptr && alive != nullptr;
}

void CPasteObjectAction::DisconnectFromModel()
{
    // The same condition under which the timer was started, so it has to be tested before the two
    // pointers are cleared. A second call finds them null and leaves the timer alone.
    if (mEnabled != nullptr && mTimers != nullptr)
        mTimers->StopTimer(&mRefresh, false);
    mEnabled = nullptr;
    mTimers = nullptr;
    mReceiver.Disconnect();
}

void CPasteObjectAction::RefreshEnabled()
{
    if (mEnabled == nullptr)
        return;
    System::IClipboard& clipboard = System::CClipboard::GetInstance();
    const int count = clipboard.GetChangeCount();
    // The change count is a cheap test made before the content is examined: if it was 7 at the
    // last tick and is 7 now, nothing is done; at 8 the receiver is asked again.
    if (count == mLastChangeCount)
        return;
    mLastChangeCount = count;
    const double value = mReceiver.CanLoadData(clipboard) ? 1.0 : 0.0;
    // A gesture already open on the parameter is left to whoever began it: only the value is set,
    // since an own begin and end would close that gesture early.
    if (mEnabled->IsCapturing())
        mEnabled->SetValue(value);
    else
        SetInOneGesture(mEnabled, value);
}

void CPasteObjectAction::Execute()
{
    if (!mReceiver.LoadData(System::CClipboard::GetInstance()))
        ShowError(mDisplay, "Could not paste data from clipboard.", "Paste Error");
}

// --- load

CLoadObjectAction::CLoadObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display,
                                     bool embedded)
    : mDisplay(std::move(display)),
      mLoader(ReadText(attributes, "applicative_type"), ReadText(attributes, "load_context")),
      mObjectId(ReadText(attributes, "object_id"))
{
    // The embedded form leaves these members empty, so ConnectToModel skips the string and index
    // lookups.
    if (embedded)
        return;
    mFilePath = NormalizedPath(ReadText(attributes, "file_path"));
    mRootIndexId = ReadText(attributes, "root_path_index_param_id");
    mRoots = ReadRootFolders(attributes);
    mFilePathStringId = ReadText(attributes, "file_path_string_id");
}

bool CLoadObjectAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    Runtime::IDynamicObject* object = ConnectObject<Runtime::IDynamicObject>(model, mObjectId, "", log);
    mLoader.SetObject(object);
    bool found = object != nullptr;
    // An empty id means the feature is not used and is no failure; an id that names nothing makes
    // the connection fail. The lookups go on after a failure, so the later members are still
    // filled.
    if (!mFilePathStringId.empty())
    {
        mFilePathString = ConnectObject<DataModel::IConstCaptureString>(model, mFilePathStringId, "object", log);
        found = found && mFilePathString != nullptr;
    }
    if (!mRootIndexId.empty())
    {
        mRootIndex = ConnectObject<DataModel::IConstCaptureParam>(model, mRootIndexId, "parameter", log);
        found = found && mRootIndex != nullptr;
    }
    // A missing "alive" does not change the result here, whereas the paste action requires it.
    mLoader.SetAliveParameter(ConnectObject<DataModel::ICaptureParam>(model, "alive", "object", log));
    return found;
}

void CLoadObjectAction::DisconnectFromModel()
{
    mLoader.Disconnect();
    mFilePathString = nullptr;
    mRootIndex = nullptr;
}

bool CLoadObjectAction::LoadFrom(const std::string& path)
{
    // The path goes to the loader as given, without the root folders or the policy that Execute
    // applies. The result tells the caller whether the load succeeded, after any error box was
    // requested.
    if (mLoader.LoadFile(path.c_str()))
        return true;
    ShowError(mDisplay, kLoadError, kLoadErrorTitle);
    return false;
}

void CLoadObjectAction::Execute()
{
    std::string path;
    // true asks for an existing file when a relative path is looked up in the roots. A refusal has
    // been logged by then, so the run ends without an error box.
    if (!ResolveFile(path, mFilePath, mFilePathString, mRoots, mRootIndex, true, GetMessageLog()))
        return;
    // Whatever named the path (the skin's attribute, a string, a root), a skin reads only its own
    // folder, the bundle's data folder and the user data folder, from a descriptor opened there.
    System::CPathPolicy policy;
    // mSourceFolder comes from SetSourceFolder and is empty until that is called, so it has to be
    // set before the action runs.
    policy.SetBaseFolder(mSourceFolder);
    policy.AllowOutsideInputFolders();
    policy.AddReadRoot(GetUserDataFolder());
    std::string resolved;
    if (!policy.Check(path, System::CPathPolicy::EAccess::Read, resolved))
    {
        LogError(GetMessageLog(), "Refused file path '" + path +
                                      "': a skin reads files only inside its own folder, the bundle's data folder "
                                      "and the user data folder.");
        return;
    }
    // Loads the path the check returned, not the one passed in, and hands over the policy so that
    // it also governs the opening.
    if (!mLoader.LoadFile(resolved.c_str(), &policy))
        ShowError(mDisplay, kLoadError, kLoadErrorTitle);
}

// --- save

CSaveObjectAction::CSaveObjectAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display,
                                     bool embedded)
    : mDisplay(std::move(display)), mApplicativeType(ReadText(attributes, "applicative_type")),
      mSaveContext(ReadText(attributes, "save_context")), mObjectId(ReadText(attributes, "object_id"))
{
    if (embedded)
        return;
    mFilePath = NormalizedPath(ReadText(attributes, "file_path"));
    mRoots = ReadRootFolders(attributes);
    mRootIndexId = ReadText(attributes, "root_path_index_param_id");
    mFilePathStringId = ReadText(attributes, "file_path_string_id");
}

bool CSaveObjectAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    // The object pointer is kept directly, since both SaveTo and Execute pass the object to
    // SaveExportFile; saving looks up no "alive" parameter.
    mObject = ConnectObject<Runtime::IDynamicObject>(model, mObjectId, "", log);
    bool found = mObject != nullptr;
    if (!mFilePathStringId.empty())
    {
        mFilePathString = ConnectObject<DataModel::IConstCaptureString>(model, mFilePathStringId, "object", log);
        found = found && mFilePathString != nullptr;
    }
    if (!mRootIndexId.empty())
    {
        mRootIndex = ConnectObject<DataModel::IConstCaptureParam>(model, mRootIndexId, "parameter", log);
        found = found && mRootIndex != nullptr;
    }
    return found;
}

void CSaveObjectAction::DisconnectFromModel()
{
    mObject = nullptr;
    mFilePathString = nullptr;
    mRootIndex = nullptr;
}

bool CSaveObjectAction::SaveTo(const std::string& path)
{
    // Without a connected object this counts as a failed save: the box is requested and the result
    // is false.
    if (mObject != nullptr && SaveExportFile(*mObject, mApplicativeType, mSaveContext, path.c_str()))
        return true;
    ShowError(mDisplay, kSaveError, kSaveErrorTitle);
    return false;
}

void CSaveObjectAction::Execute()
{
    std::string path;
    // false lets the path name a file that does not exist yet. A missing object ends the run
    // silently here, unlike in SaveTo.
    if (!ResolveFile(path, mFilePath, mFilePathString, mRoots, mRootIndex, false, GetMessageLog()) ||
        mObject == nullptr)
        return;
    // Whatever named the path (the skin's attribute, a string, a root), a skin writes only inside
    // the user's data folder, on a descriptor opened under that check.
    System::CPathPolicy policy;
    policy.AddWriteRoot(GetUserDataFolder());
    // A refusal by the policy goes only to the log, while a write that was allowed but failed is
    // shown to the user.
    switch (SaveExportFile(*mObject, mApplicativeType, mSaveContext, path.c_str(), policy))
    {
    case ESaveResult::Saved: break;
    case ESaveResult::Refused:
        LogError(GetMessageLog(),
                 "Refused file path '" + path + "': a skin writes files only inside the user data folder.");
        break;
    case ESaveResult::Failed: ShowError(mDisplay, kSaveError, kSaveErrorTitle); break;
    }
}

} // namespace Velmor::AppEngine::GUIActions
