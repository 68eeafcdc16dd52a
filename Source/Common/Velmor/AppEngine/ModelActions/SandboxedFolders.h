#pragma once

#include "Velmor/System/Files/CPathPolicy.h"

#include <string>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{

/** What model actions may read and list: the process's package data folder and user data folder
    (the path policy of outside input); a folder or file an attribute, a string or a script names
    anywhere else is refused. */
System::CPathPolicy MakeReadPolicy();

/** The entries of a folder listed under the policy (CPathPolicy::List), in the order of
    CSortedDirectoryWalker's sort mode. A link never counts as a folder to walk into. */
bool ListSortedFolder(const System::CPathPolicy& policy, const std::string& folder, int sortMode,
                      std::vector<System::CPathPolicy::SEntry>& entries);

} // namespace Velmor::AppEngine::ModelActions
