#pragma once

#include "Velmor/System/Files/CFilePath.h"

#include <vector>

namespace Velmor::System
{
class IFindFileCheck;

/** Folders in which relative paths are resolved, index 0 first. Holds normalized, non-empty paths. */
using CFolderList = std::vector<CFilePath>;

bool IsFolderListEmpty(const CFolderList& list);
/** The path at index; an index out of range gives the first entry; null for an empty list. */
const char* GetFolderListItem(const CFolderList& list, int index);
/** Splits text at the separator, normalizes each part and appends those that are not empty. */
void AppendFolderList(CFolderList& list, const char* text, char separator);
/** Joins a relative path to the preferred folder, else to the first other folder that is accepted
    (any folder, or one where the joined path exists when mustExist is set). Returns the index of
    the folder used and changes the path; -1 leaves the path as it was (an absolute path too). */
int ResolvePathInFolders(const CFolderList& list, CFilePath& path, bool mustExist, int preferredIndex);
/** The index of the first folder the path lies in, made relative to it; -1 when none. */
int FindFolderOfPath(const CFolderList& list, CFilePath& path);
/** Whether the path, absolute, with "." and ".." and its symbolic links resolved, lies inside one
    of the folders (their links resolved too). A relative path lies nowhere, and so does one that
    passes through a link whose target is missing (writing it would create that target). */
bool IsPathInsideFolders(const CFolderList& list, const char* path);
/** Searches the folder trees for a bundle with the path's file name, the preferred folder first
    (see CFilePath::FindFile). On success the path becomes the found path and the folder's index
    is returned; otherwise -1. */
int FindFileInFolders(const CFolderList& list, CFilePath& path, int preferredIndex, bool searchInsidePackages,
                      IFindFileCheck* check);
} // namespace Velmor::System
