/*
 * Lists one folder at a time and works out which path the user has chosen. Every change of folder
 * goes through OpenFolder, which scans into local lists and replaces the current state only at the
 * end, so a refused folder leaves the old listing in place. The selection and the name are
 * separate: selecting a file copies its name, selecting a folder does not. GetAnswer then joins
 * the folder with the name, or with the selection when a folder is wanted.
 */
#include "Velmor/Views/Dialogs/CFileChooserModel.h"

#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor::GUI::Dialogs
{

namespace
{
bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one and a broken link does not.
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SameWithoutCase(const std::string& a, const std::string& b)
{
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string WithoutTrailingSlash(std::string path)
{
    // "/usr/" becomes "/usr", while a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; joining it like other folders would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}
} // namespace

CFileChooserModel::CFileChooserModel(const SFileRequest& request) : mRequest(request), mName(request.file)
{
    std::string folder = request.folder;
    if (folder.empty())
    {
        char buffer[4096];
        folder = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    }
    // A folder that is gone or is no folder falls back to the root.
    if (!OpenFolder(folder))
        OpenFolder("/");
    // The proposed file is selected when it is listed.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (!mEntries[i].folder && mEntries[i].name == request.file)
            mSelected = static_cast<int>(i);
}

bool CFileChooserModel::OpenFolder(const std::string& folder)
{
    System::CFilePath normalized(folder.c_str());
    normalized.Normalize();
    std::string path = normalized.GetPath();
    if (path.empty())
        path = "/";
    // Tested before any member is touched, so a false answer changes nothing.
    if (!IsFolder(path))
        return false;
    std::vector<SEntry> folders;
    std::vector<SEntry> files;
    bool cut = false;
    System::CSortedDirectoryWalker walker(path.c_str(), 0);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetValue();
        if (name.empty() || name[0] == '.')
            continue;
        // Only kept names count towards the limit, not those skipped as hidden or of another type.
        if (folders.size() + files.size() >= kMaxEntries)
        {
            cut = true;
            break;
        }
        if (IsFolder(Join(path, name)))
        {
            folders.push_back(SEntry{name, true});
            continue;
        }
        if (mRequest.kind == SFileRequest::EKind::kFolder)
            continue;
        // Only the part after the last dot counts: "a.tar.gz" has the extension "gz", and a name
        // without a dot has an empty one.
        const std::size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        const bool allowed = mRequest.types.empty() ||
                             std::any_of(mRequest.types.begin(), mRequest.types.end(),
                                         [&](const std::string& type) { return SameWithoutCase(type, extension); });
        if (allowed)
            files.push_back(SEntry{name, false});
    }
    // Folders come before files, each group in the walker's order. The selection is dropped
    // because its index belonged to the old list; mName is kept.
    mFolder = path;
    mEntries = std::move(folders);
    mEntries.insert(mEntries.end(), files.begin(), files.end());
    mSelected = -1;
    mCut = cut;
    return true;
}

int CFileChooserModel::GetCurrentPlace() const
{
    // Trailing slashes are ignored on both sides, and the first of two equal places wins.
    for (std::size_t i = 0; i < mRequest.places.size(); ++i)
        if (WithoutTrailingSlash(mRequest.places[i].folder) == WithoutTrailingSlash(mFolder))
            return static_cast<int>(i);
    return -1;
}

bool CFileChooserModel::OpenPlace(int index)
{
    if (index < 0 || index >= static_cast<int>(mRequest.places.size()))
        return false;
    return OpenFolder(mRequest.places[static_cast<std::size_t>(index)].folder);
}

bool CFileChooserModel::GoUp()
{
    if (mFolder == "/")
        return false;
    // "/usr/lib" has its last slash at 4 and gives "/usr"; "/usr" has it at 0 and gives the root.
    const std::size_t slash = mFolder.rfind('/');
    return OpenFolder(slash == 0 || slash == std::string::npos ? "/" : mFolder.substr(0, slash));
}

void CFileChooserModel::Select(int index)
{
    // An index out of range clears the selection. A folder leaves mName alone, so a name typed for
    // saving survives browsing.
    mSelected = index >= 0 && index < static_cast<int>(mEntries.size()) ? index : -1;
    if (mSelected >= 0 && !mEntries[static_cast<std::size_t>(mSelected)].folder)
        mName = mEntries[static_cast<std::size_t>(mSelected)].name;
}

void CFileChooserModel::Move(int step)
{
    if (mEntries.empty())
        return;
    const int last = static_cast<int>(mEntries.size()) - 1;
    // With five entries and no selection, a step of 1 selects entry 0 and a step of -1 entry 4;
    // from entry 4 a step of 1 stays there, as there is no wrapping.
    Select(mSelected < 0 ? (step > 0 ? 0 : last) : std::clamp(mSelected + step, 0, last));
}

bool CFileChooserModel::Activate(std::string& path)
{
    // When saving, a typed name goes before the selected folder: with "report.txt" typed and
    // "docs" selected the file is answered in the current folder, while an empty name or "docs"
    // itself opens "docs".
    if (mSelected >= 0 && mEntries[static_cast<std::size_t>(mSelected)].folder &&
        (mRequest.kind != SFileRequest::EKind::kSave || mName.empty() ||
         mName == mEntries[static_cast<std::size_t>(mSelected)].name))
    {
        OpenFolder(Join(mFolder, mEntries[static_cast<std::size_t>(mSelected)].name));
        return false;
    }
    return GetAnswer(path);
}

bool CFileChooserModel::GetAnswer(std::string& path) const
{
    if (mRequest.kind == SFileRequest::EKind::kFolder)
    {
        // Folder requests list no files, so a selected entry is a folder; without one the current
        // folder is the answer.
        path = mSelected >= 0 ? Join(mFolder, mEntries[static_cast<std::size_t>(mSelected)].name) : mFolder;
        return true;
    }
    // A name is a name in this folder, never a path elsewhere.
    if (mName.empty() || mName.find('/') != std::string::npos || mName == "." || mName == "..")
        return false;
    const std::string chosen = Join(mFolder, mName);
    if (mRequest.kind == SFileRequest::EKind::kOpen)
    {
        // Opening needs something that exists and is not a folder. A save name is not looked up,
        // so it may be new or already taken.
        struct stat info{};
        if (stat(chosen.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return false;
    }
    path = chosen;
    return true;
}

} // namespace Velmor::GUI::Dialogs
