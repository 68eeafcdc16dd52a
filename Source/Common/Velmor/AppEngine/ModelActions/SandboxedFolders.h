#pragma once

#include "Velmor/System/CPathPolicy.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{

/** What model actions may read and list: the process's package data folder and user data folder
    (the path policy of outside input); a folder or file an attribute, a string or a script names
    anywhere else is refused. */
System::CPathPolicy MakeReadPolicy();

struct SFolderEntry
{
    std::string name;
    bool folder = false;
};

/** The entries of a folder opened under the policy ("." and ".." left out), in the order of
    CSortedDirectoryWalker's sort mode. A link counts as a file, never as a folder to walk into,
    and is left out when the policy refuses its target. False when the folder is refused or cannot
    be read. */
bool ListFolder(const System::CPathPolicy& policy, const std::string& folder, int sortMode,
                std::vector<SFolderEntry>& entries);

/** The bytes of a regular file opened under the policy, at most maxBytes of them (false when
    there are more, or when refused). */
bool ReadRegularFile(const System::CPathPolicy& policy, const std::string& path, std::size_t maxBytes,
                     std::string& text);

} // namespace Velmor::AppEngine::ModelActions
