/*
 * Searches an ordered list of folders for a path or a file name, and builds such lists from
 * separated text. The two lookups that take a preferred index share FindFolder, which offers
 * folder indexes to a callback until one is accepted. The accepting callback also writes the
 * result into the caller's path, so a -1 from these two leaves the path as it was.
 */
#include "Velmor/System/FolderList.h"

#include <memory>
#include <string>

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
    // With three folders and preferred index 2 the order is 2, 0, 1; an index out of range, such
    // as -1, gives plain list order.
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
    if (list.empty())
        return nullptr;
    // An index out of range falls back to the first folder instead of being refused.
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
        const size_t end = all.find(separator, start);
        // With separator ';' the text "a;;b" is cut into "a", "" and "b"; a piece that is empty
        // once normalized is not appended.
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
    auto accept = [&](int index) {
        // Joined works on a copy, because path must stay relative for the next folder's try.
        // Without mustExist the first folder tried is accepted.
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
        // The first match in list order wins, even if a later folder is nested deeper.
        if (path.MakeRelative(list[index].GetPath()))
            return index;
    }
    return -1;
}

int FindFileInFolders(const CFolderList& list, CFilePath& path, int preferredIndex, bool searchInsidePackages,
                      IFindFileCheck* check)
{
    // Only the file name is searched for; directories in the given path play no part.
    const std::unique_ptr<char[]> name(path.GetFileName());
    if (name[0] == '\0')
        return -1;
    auto search = [&](int index) {
        char* found = nullptr;
        if (!CFilePath::FindFile(list[index].GetPath(), name.get(), &found, searchInsidePackages, check))
            return false;
        path.Adopt(found);
        return true;
    };
    return FindFolder(list, preferredIndex, search);
}
} // namespace Velmor::System
