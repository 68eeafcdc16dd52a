/*
 * Builds the path policy for the reads of model actions and lists a folder under such a policy in
 * sorted order.
 */
#include "Velmor/AppEngine/ModelActions/SandboxedFolders.h"

#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include <algorithm>

namespace Velmor::AppEngine::ModelActions
{

System::CPathPolicy MakeReadPolicy()
{
    System::CPathPolicy policy;
    policy.AllowOutsideInputFolders();
    return policy;
}

bool ListSortedFolder(const System::CPathPolicy& policy, const std::string& folder, int sortMode,
                      std::vector<System::CPathPolicy::SEntry>& entries)
{
    if (!policy.List(folder, entries))
        return false;
    // Clearing the folder flag on links keeps a recursive caller from following one, which could
    // lead back to a parent folder and never end.
    for (System::CPathPolicy::SEntry& entry : entries)
        entry.folder = entry.folder && !entry.link;
    // The sort is stable, so entries the mode ranks equal keep the order List gave them.
    std::stable_sort(entries.begin(), entries.end(), [sortMode](const auto& a, const auto& b) {
        return System::CSortedDirectoryWalker::ComesBefore(a.name.c_str(), b.name.c_str(), sortMode);
    });
    return true;
}

} // namespace Velmor::AppEngine::ModelActions
