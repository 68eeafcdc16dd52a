/*
 * Shows file and folder dialogs as user actions and carries the choice back into the model.
 * ConnectToModel has to run before Execute, because it finds the strings and parameters named in
 * the attributes and works out a save dialog's default extension. Execute only opens the dialog;
 * the answer arrives in a callback, which first checks through mLife that the action still exists.
 * File actions then write path, name and root index, while the object dialogs pass the chosen path
 * on to mLoad or mSave. A connected result parameter ends as 1 or 0.
 */
#include "Velmor/Views/GUIActions/DialogActions.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/System/Files/CFilePath.h"

namespace Velmor::AppEngine::GUIActions
{

namespace
{

constexpr const char* kWritableString = "writable string";
constexpr const char* kWritableParameter = "writable parameter";

// Takes over an array made with new[] and frees it once copied, so the caller's pointer is dead
// afterwards. Null becomes an empty string.
std::string Adopt(char* text)
{
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// Asks only for the folder, so the name of a file that is yet to be saved passes. An empty folder
// part counts as missing.
bool FolderPartExists(const System::CFilePath& path)
{
    const std::string folder = Adopt(path.GetFolder());
    return !folder.empty() && System::CFilePath::Exists(folder.c_str());
}

// "/a/b.wav" gives "b.wav", a bare "b.wav" stays as it is, and a path ending in a slash gives an
// empty name.
std::string LastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/** A start folder is made when missing; one that cannot be is still given. */
void PrepareFolder(const std::string& folder)
{
    if (!folder.empty() && !System::CFilePath::Exists(folder.c_str()))
        (void)System::CFilePath::CreateFolders(folder.c_str());
}

// An empty id means that the object was not asked for, and leaves found as it is. The flag can
// only fall from true to false, so a run of calls tries every named object and still reports one
// that was missing.
template <class T>
void ConnectIfNamed(IAppModelConnect& model, const std::string& id, const char* word, Core::IMessageLog* log,
                    T*& target, bool& found)
{
    if (id.empty())
        return;
    target = ConnectObject<T>(model, id, word, log);
    found = found && target != nullptr;
}

} // namespace

// --- open and save

CLaunchFileDialogAction::CLaunchFileDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                 GUIBackendSource)
    : mFileTypes(ReadText(attributes, "file_types", "*")), mOpenBundles(ReadFlag(attributes, "open_bundles", true)),
      mTitle(ReadText(attributes, "title")), mRoots(ReadRootFolders(attributes)),
      mDefaultPath(NormalizedPath(ReadText(attributes, "default_path"))),
      mFileNameStringId(ReadText(attributes, "file_name_string_id")),
      mResultParamId(ReadText(attributes, "result_param_id")),
      mRootIndexParamId(ReadText(attributes, "root_path_index_param_id")),
      mFilePathStringId(ReadText(attributes, "file_path_string_id"))
{
}

bool CLaunchFileDialogAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    bool found = true;
    ConnectIfNamed(model, mFilePathStringId, kWritableString, log, mFilePathString, found);
    ConnectIfNamed(model, mFileNameStringId, kWritableString, log, mFileNameString, found);
    ConnectIfNamed(model, mResultParamId, kWritableParameter, log, mResult, found);
    ConnectIfNamed(model, mRootIndexParamId, kWritableParameter, log, mRootIndex, found);
    return found;
}

void CLaunchFileDialogAction::DisconnectFromModel()
{
    mFilePathString = nullptr;
    mFileNameString = nullptr;
    mResult = nullptr;
    mRootIndex = nullptr;
}

// Needs a connected mFilePathString, which Execute checks. The stored path is tried first, as it
// stands if absolute, otherwise against the roots; if no folder fits, the dialog starts in the
// default folder or a root. A preferred of -1 means no preference, while other values index mRoots
// directly.
void CLaunchFileDialogAction::SetStart(GUI::Dialogs::CFileDialog& dialog, int preferred)
{
    const std::string proposedName =
        mFileNameString != nullptr && mFileNameString->GetValue() != nullptr ? mFileNameString->GetValue() : "";
    const std::string path = NormalizedPath(mFilePathString->GetValue() != nullptr ? mFilePathString->GetValue() : "");
    if (!path.empty())
    {
        System::CFilePath candidate(path.c_str());
        bool accepted = false;
        if (candidate.IsAbsolute())
            accepted = FolderPartExists(candidate);
        else
        {
            // The preferred root goes first, then all roots in order: with three roots and
            // preferred 2, the tries are 2, 0, 1 and 2 again. Each try starts from a fresh copy of
            // path, because MakeAbsolute changes its object in place, and candidate is replaced
            // only by a try that succeeded.
            if (preferred != -1)
            {
                System::CFilePath joined(path.c_str());
                joined.MakeAbsolute(mRoots[static_cast<std::size_t>(preferred)].GetPath());
                if ((accepted = FolderPartExists(joined)))
                    candidate = joined;
            }
            for (std::size_t i = 0; !accepted && i < mRoots.size(); ++i)
            {
                System::CFilePath joined(path.c_str());
                joined.MakeAbsolute(mRoots[i].GetPath());
                if ((accepted = FolderPartExists(joined)))
                    candidate = joined;
            }
        }
        if (accepted)
        {
            dialog.SetInitialFile(candidate.GetPath());
            return;
        }
    }
    // The configured default wins over the roots. With neither, folder stays empty and the dialog
    // gets no starting directory.
    std::string folder = mDefaultPath;
    if (folder.empty() && !mRoots.empty())
        folder = mRoots[static_cast<std::size_t>(preferred == -1 ? 0 : preferred)].GetPath();
    if (!folder.empty())
    {
        PrepareFolder(folder);
        dialog.SetInitialDirectory(folder.c_str());
    }
    // Keeps the name when its folder was not found: a stored "old/take.wav" that fits no root is
    // proposed as "take.wav" in the fallback folder. The name from the stored path goes before the
    // one in mFileNameString.
    if (IsSaveDialog() && (!path.empty() || !proposedName.empty()))
    {
        System::CFilePath proposed(folder.c_str());
        proposed.Append((path.empty() ? proposedName : LastComponent(path)).c_str());
        proposed.Normalize();
        dialog.SetInitialFile(proposed.GetPath());
    }
}

void CLaunchFileDialogAction::Execute()
{
    // Has to come before SetCheckFileExists, because the open action's MakeDialog sets the flag
    // that the next line reads.
    const std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = MakeDialog();
    dialog->SetCheckFileExists(mCheckFileExists);
    dialog->SetOpenBundles(mOpenBundles);
    const int preferred = PreferredRootIndex(mRootIndex, mRoots.size());
    if (mFilePathString != nullptr)
        SetStart(*dialog, preferred);
    dialog->SetFileTypes(mFileTypes.c_str(), mFileTypes.c_str());
    dialog->SetTitle(mTitle.c_str());

    // The answer may come after Execute has returned and the action is gone. The weak pointer does
    // not keep mLife alive, so its expiry shows this before a member is touched. The dialog is not
    // captured, since it is destroyed when Execute returns.
    dialog->DoModalAsync(0, [this, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        if (!life.expired())
            OnChosen(chosen, path);
    });
}

// A cancelled dialog or an empty path changes only the result, to 0.
void CLaunchFileDialogAction::OnChosen(bool ok, const std::string& chosen)
{
    double result = 0.0;
    if (ok && !chosen.empty())
    {
        if (mFilePathString != nullptr || mRootIndex != nullptr)
        {
            System::CFilePath inRoot(chosen.c_str());
            SetInOneGesture(mRootIndex, System::FindFolderOfPath(mRoots, inRoot));
            if (mFilePathString != nullptr)
                mFilePathString->SetValue(chosen.c_str());
        }
        if (mFileNameString != nullptr)
        {
            const std::string name = LastComponent(chosen);
            // Cuts at the last dot: "a.b.wav" becomes "a.b". Without a dot rfind gives npos, and
            // substr then keeps the whole name.
            mFileNameString->SetValue(name.substr(0, name.rfind('.')).c_str());
        }
        result = 1.0;
    }
    // Written last, so that whoever reacts to the result finds the path and name already in place.
    SetInOneGesture(mResult, result);
}

std::unique_ptr<GUI::Dialogs::CFileDialog> CLaunchFileOpenDialogAction::MakeDialog()
{
    mCheckFileExists = true;
    return std::make_unique<GUI::Dialogs::CFileOpenDialog>();
}

bool CLaunchFileSaveDialogAction::ConnectToModel(IAppModelConnect& model)
{
    mDefaultExtension = DefaultExtensionOf(mFileTypes);
    return CLaunchFileDialogAction::ConnectToModel(model);
}

std::unique_ptr<GUI::Dialogs::CFileDialog> CLaunchFileSaveDialogAction::MakeDialog()
{
    auto dialog = std::make_unique<GUI::Dialogs::CFileSaveDialog>();
    if (!mDefaultExtension.empty())
        dialog->SetDefaultExtension(mDefaultExtension.c_str());
    return dialog;
}

// --- folder

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                                 GUIBackendSource)
    : mFilePathStringId(ReadText(attributes, "file_path_string_id")), mRoots(ReadRootFolders(attributes))
{
}

// With no string named this succeeds, and Execute then shows a dialog whose answer goes nowhere.
bool CLaunchFolderSelectDialogAction::ConnectToModel(IAppModelConnect& model)
{
    if (mFilePathStringId.empty())
        return true;
    mString = ConnectObject<DataModel::ICaptureString>(model, mFilePathStringId, kWritableString, GetMessageLog());
    return mString != nullptr;
}

void CLaunchFolderSelectDialogAction::Execute()
{
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (mString != nullptr)
    {
        System::CFilePath start(NormalizedPath(mString->GetValue() != nullptr ? mString->GetValue() : "").c_str());
        System::ResolvePathInFolders(mRoots, start, true, -1);
        dialog.SetInitialDirectory(start.GetPath());
    }
    // mString is read when the answer comes, not when the dialog opens, so it is tested again
    // here. A cancel leaves the string as it was.
    dialog.DoModalAsync(0, [this, life = std::weak_ptr<char>(mLife)](bool ok, const std::string& chosen) {
        if (!life.expired() && ok && !chosen.empty() && mString != nullptr)
            mString->SetValue(chosen.c_str());
    });
}

// --- object dialogs

namespace
{
/** The file dialog of an object dialog, set up alike for loading and saving. */
void SetUpObjectDialog(GUI::Dialogs::CFileDialog& dialog, bool openBundles, const std::string& defaultPath,
                       const std::string& title, const std::string& fileTypes)
{
    dialog.SetOpenBundles(openBundles);
    if (!defaultPath.empty())
    {
        PrepareFolder(defaultPath);
        dialog.SetInitialDirectory(defaultPath.c_str());
    }
    dialog.SetTitle(title.c_str());
    dialog.SetFileTypes(fileTypes.c_str(), fileTypes.c_str());
}
} // namespace

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                             GUIBackendSource display)
    : mOpenBundles(ReadFlag(attributes, "open_bundles", true)), mTitle(ReadText(attributes, "title")),
      mDefaultPath(NormalizedPath(ReadText(attributes, "default_path"))),
      mResultParamId(ReadText(attributes, "result_param_id")), mLoad(attributes, std::move(display), true),
      mFileTypes(ReadText(attributes, "file_types", "*")), mFileNameStringId(ReadText(attributes, "file_name_string_id"))
{
}

// mLoad is a separate action that connects its own objects, so it gets the log too; only the
// base's answer is returned.
Core::IMessageLog* CLaunchObjectLoadDialogAction::SetMessageLog(Core::IMessageLog* log)
{
    mLoad.SetMessageLog(log);
    return CBaseCustomAction::SetMessageLog(log);
}

bool CLaunchObjectLoadDialogAction::ConnectToModel(IAppModelConnect& model)
{
    // The result and name are still connected when this fails, and found keeps the failure.
    bool found = mLoad.ConnectToModel(model);
    ConnectIfNamed(model, mResultParamId, kWritableParameter, GetMessageLog(), mResult, found);
    ConnectIfNamed(model, mFileNameStringId, kWritableString, GetMessageLog(), mFileNameString, found);
    return found;
}

void CLaunchObjectLoadDialogAction::DisconnectFromModel()
{
    mLoad.DisconnectFromModel();
    mResult = nullptr;
    mFileNameString = nullptr;
}

void CLaunchObjectLoadDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    SetUpObjectDialog(dialog, mOpenBundles, mDefaultPath, mTitle, mFileTypes);
    dialog.SetCheckFileExists(true);
    dialog.DoModalAsync(0, [this, life = std::weak_ptr<char>(mLife)](bool ok, const std::string& chosen) {
        if (life.expired())
            return;
        double result = 0.0;
        if (ok && !chosen.empty())
        {
            // A failed load shows its own box and names nothing.
            if (mLoad.LoadFrom(chosen) && mFileNameString != nullptr)
            {
                const std::string name = LastComponent(chosen);
                mFileNameString->SetValue(name.substr(0, name.rfind('.')).c_str());
            }
            // Means that a file was chosen: it is 1 whatever LoadFrom answered, unlike the save
            // dialog, whose result depends on SaveTo.
            result = 1.0;
        }
        // DisconnectFromModel may have cleared the pointer while the dialog was open.
        if (mResult != nullptr)
            mResult->SetValue(result);
    });
}

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                             GUIBackendSource display)
    : mOpenBundles(ReadFlag(attributes, "open_bundles", true)), mTitle(ReadText(attributes, "title")),
      mDefaultPath(NormalizedPath(ReadText(attributes, "default_path"))),
      mResultParamId(ReadText(attributes, "result_param_id")), mSave(attributes, std::move(display), true),
      mFileTypes(ReadText(attributes, "file_types", "*"))
{
}

Core::IMessageLog* CLaunchObjectSaveDialogAction::SetMessageLog(Core::IMessageLog* log)
{
    mSave.SetMessageLog(log);
    return CBaseCustomAction::SetMessageLog(log);
}

bool CLaunchObjectSaveDialogAction::ConnectToModel(IAppModelConnect& model)
{
    // Execute reads this when it sets up the dialog, so it is worked out whether or not the
    // connection succeeds.
    mDefaultExtension = DefaultExtensionOf(mFileTypes);
    bool found = mSave.ConnectToModel(model);
    ConnectIfNamed(model, mResultParamId, kWritableParameter, GetMessageLog(), mResult, found);
    return found;
}

void CLaunchObjectSaveDialogAction::DisconnectFromModel()
{
    mSave.DisconnectFromModel();
    mResult = nullptr;
}

void CLaunchObjectSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    SetUpObjectDialog(dialog, mOpenBundles, mDefaultPath, mTitle, mFileTypes);
    if (!mDefaultExtension.empty())
        dialog.SetDefaultExtension(mDefaultExtension.c_str());
    // A cancel or an empty path ends the condition below before SaveTo is called, so nothing is
    // written and the result is 0.
    dialog.DoModalAsync(0, [this, life = std::weak_ptr<char>(mLife)](bool ok, const std::string& chosen) {
        if (life.expired())
            return;
        // The result is the save's outcome: a file that was not written is no success.
        const double result = ok && !chosen.empty() && mSave.SaveTo(chosen) ? 1.0 : 0.0;
        if (mResult != nullptr)
            mResult->SetValue(result);
    });
}

} // namespace Velmor::AppEngine::GUIActions
