/*
 * Walks a preset folder recursively, filling a flat list and a folder tree together. Each level
 * makes two passes over one sorted walker: the first descends into sub-folders, the second adds
 * the folder's own files. The list is shared by all levels, so its count gives each file its
 * position, while found counts just the presets at and below the current level.
 */
#include "Velmor/Audio/Plugin/Presets/PresetFolderScan.h"

#include "Velmor/Audio/Plugin/Detail/CPresetList.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include <cstring>

namespace Velmor::Audio::Plugin
{

namespace
{
constexpr const char* kPresetExtension = ".preset";
// Names compared over their parts before the last ".", so "Lead.preset" comes before "Lead 2.preset".
constexpr int kSortByBaseName = 1;

bool IsDotEntry(const char* name)
{
    // Descending into "." would recurse without end, and ".." would leave the folder being
    // scanned.
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool IsPresetFileName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    // Only the last extension counts, in exact case: "Lead.preset.bak" and "Lead.PRESET" are both
    // refused.
    return dot != nullptr && std::strcmp(dot, kPresetExtension) == 0;
}
} // namespace

int ScanPresetFolder(const char* folderPath, Folder<int, int>& node, Detail::CPresetList& list,
                     Detail::IPresetFileLoader* owner, int baseIndex, std::vector<int>* bankStarts)
{
    System::CSortedDirectoryWalker walker(folderPath, kSortByBaseName);
    int found = 0;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetValue();
        if (!walker.IsFolder() || IsDotEntry(name))
            continue;
        System::CFilePath subFolder(folderPath);
        subFolder.Append(name);
        Folder<int, int>& child = node.AddSubFolder(name);
        // baseIndex goes down unchanged because positions already count the whole list; the null
        // keeps nested folders from opening banks.
        const int count = ScanPresetFolder(subFolder.GetPath(), child, list, owner, baseIndex, nullptr);
        // With baseIndex 10, sub-folders of 3 and 2 presets and then own files, the starts are 10,
        // 13 and 15. These match the files' indexes when the list is empty at the outer call. An
        // empty sub-folder still gets a start, equal to the next one.
        if (bankStarts != nullptr)
            bankStarts->push_back(baseIndex + found);
        found += count;
    }
    bool bankOpened = false;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetValue();
        if (walker.IsFolder() || !IsPresetFileName(name))
            continue;
        if (bankStarts != nullptr && !bankOpened)
        {
            bankStarts->push_back(baseIndex + found);
            bankOpened = true;
        }
        // Read before Add, so it is the new entry's own position.
        const int position = list.GetCount();
        CXMLPresetFile& file = list.Add();
        file.SetOwner(owner);
        System::CFilePath path(folderPath);
        path.Append(name);
        file.SetFile(baseIndex + position, path.GetPath());
        node.AddItem(position);
        ++found;
    }
    return found;
}

} // namespace Velmor::Audio::Plugin
