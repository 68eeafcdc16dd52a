#pragma once

namespace Velmor::Platform::UserFolders
{

// The user's standard folders: home comes from the user's password entry (no environment
// variable is read). Each answer is a new[] text the caller releases, or null when the user
// has no home folder.

/** Home followed by "/Documents". */
char* GetUserDocumentsPath();
/** Home followed by "/.config". */
char* GetUserPreferencesPath();

/** Tests only: both folders are taken under this folder instead of the home folder until it is
    called again with null. */
void SetHomeFolderForTesting(const char* home);

} // namespace Velmor::Platform::UserFolders
