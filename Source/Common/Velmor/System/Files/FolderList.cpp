/*
 * Works with an ordered list of folders: builds it from text, joins relative paths to it, searches
 * it for files and tells whether a path lies inside it. ResolvePathInFolders and FindFileInFolders
 * share FindFolder for the order of trial and pass it a callback that changes the path on success.
 * IsPathInsideFolders works apart from these, on paths resolved against the disk.
 */
#include "Velmor/System/Files/FolderList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace Velmor::System
{
namespace
{
bool IsValidIndex(const CFolderList& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size());
}

CFilePath Joined(const CFilePath& folder, const CFilePath& path)
{
    CFilePath joined(path);
    joined.MakeAbsolute(folder.GetPath());
    return joined;
}

// The preferred folder is tried first, then the others in list order; -1 when none is accepted.
template <class Accept>
int FindFolder(const CFolderList& list, int preferredIndex, Accept accept)
{
    // With three folders and preferred index 1 the order is 1, 0, 2. An invalid index such as -1
    // matches no entry below, which gives plain list order.
    if (IsValidIndex(list, preferredIndex) && accept(preferredIndex))
        return preferredIndex;
    for (int index = 0; index < static_cast<int>(list.size()); ++index)
    {
        if (index != preferredIndex && accept(index))
            return index;
    }
    return -1;
}
} // namespace

bool IsFolderListEmpty(const CFolderList& list)
{
    return list.empty();
}

const char* GetFolderListItem(const CFolderList& list, int index)
{
    // Tested first because the fallback to entry 0 needs an entry.
    if (list.empty())
        return nullptr;
    return list[IsValidIndex(list, index) ? index : 0].GetPath();
}

void AppendFolderList(CFolderList& list, const char* text, char separator)
{
    if (text == nullptr)
        return;
    const std::string all(text);
    size_t start = 0;
    for (;;)
    {
        // "/a::/b" split at ':' gives "/a", an empty part and "/b". After a trailing separator
        // start equals the length, which substr still accepts.
        const size_t end = all.find(separator, start);
        CFilePath folder(all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        folder.Normalize();
        if (!folder.IsEmpty())
            list.push_back(folder);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

int ResolvePathInFolders(const CFolderList& list, CFilePath& path, bool mustExist, int preferredIndex)
{
    if (path.IsAbsolute())
        return -1;
    // Each try joins the untouched path, as it is overwritten only on acceptance. Without
    // mustExist the first folder tried wins.
    auto accept = [&](int index) {
        CFilePath joined = Joined(list[index], path);
        if (mustExist && !CFilePath::Exists(joined.GetPath()))
            return false;
        path = joined;
        return true;
    };
    return FindFolder(list, preferredIndex, accept);
}

int FindFolderOfPath(const CFolderList& list, CFilePath& path)
{
    for (int index = 0; index < static_cast<int>(list.size()); ++index)
    {
        // The first folder that matches ends the search, even if a later one is a closer parent.
        if (path.MakeRelative(list[index].GetPath()))
            return index;
    }
    return -1;
}

int FindFileInFolders(const CFolderList& list, CFilePath& path, int preferredIndex, bool searchInsidePackages,
                      IFindFileCheck* check)
{
    // Only the file name is searched for, so folders within the path play no part. The returned
    // array is owned and freed here.
    const std::unique_ptr<char[]> name(path.GetFileName());
    if (name[0] == '\0')
        return -1;
    auto search = [&](int index) {
        char* found = nullptr;
        if (!CFilePath::FindFile(list[index].GetPath(), name.get(), &found, searchInsidePackages, check))
            return false;
        // found is handed over to path and therefore not freed here.
        path.Adopt(found);
        return true;
    };
    return FindFolder(list, preferredIndex, search);
}

namespace
{
namespace fs = std::filesystem;

// The path with its links resolved where it exists; empty when it cannot be, or when a link on
// the way points nowhere.
fs::path ResolvedPath(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error || !resolved.is_absolute())
        return {};
    fs::path prefix;
    for (const fs::path& part : resolved)
    {
        prefix /= part;
        // A part that does not exist yet is no link, so a path to a new file still resolves.
        if (fs::is_symlink(fs::symlink_status(prefix, error)))
            return {};
    }
    return resolved;
}

// Below the folder, compared part by part (so "/a/bc" is not inside "/a/b").
bool IsBelow(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        if (f->empty() && std::next(f) == folder.end())
            break; // a folder written with a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    // The folder itself does not count: "/a/b" against "/a/b" ends with p at the end, "/a/b/c"
    // with p at "c".
    return p != path.end();
}
} // namespace

bool IsPathInsideFolders(const CFolderList& list, const char* path)
{
    if (path == nullptr || *path != '/')
        return false;
    const fs::path resolved = ResolvedPath(fs::path(path));
    if (resolved.empty())
        return false;
    for (const CFilePath& folder : list)
    {
        // Resolving a relative folder would tie the answer to the current working directory.
        if (folder.IsEmpty() || !folder.IsAbsolute())
            continue;
        const fs::path root = ResolvedPath(fs::path(folder.GetPath()));
        // An empty root has no parts to compare, so without this test IsBelow would accept the
        // path.
        if (!root.empty() && IsBelow(resolved, root))
            return true;
    }
    return false;
}

} // namespace Velmor::System
