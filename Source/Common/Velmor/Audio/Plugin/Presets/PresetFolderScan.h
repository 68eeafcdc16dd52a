#pragma once

#include "Velmor/Audio/Plugin/Package/Folder.h"

#include <vector>

namespace Velmor::Audio::Plugin
{

namespace Detail
{
class CPresetList;
class IPresetFileLoader;
} // namespace Detail

/** Lists the ".preset" files of a folder and its sub-folders into the list, depth first (the
    sub-folders in sorted order, then the folder's own files), and mirrors the folders in the
    tree node, whose items are positions in the list. Each file gets the global index baseIndex
    plus its position. With bankStarts, the global index of the first preset of each top-level
    sub-folder and of the folder's own files is appended. Answers the number of presets found;
    a folder that cannot be read has none. */
int ScanPresetFolder(const char* folderPath, Folder<int, int>& node, Detail::CPresetList& list,
                     Detail::IPresetFileLoader* owner, int baseIndex, std::vector<int>* bankStarts);

} // namespace Velmor::Audio::Plugin
