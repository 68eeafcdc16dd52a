#pragma once

#include <string>
#include <string_view>

namespace Velmor::Platform::UserFolders
{

// The user's standard folders after the XDG base and user directories: home is $HOME when it
// names an absolute folder, else the user's password entry's home. Each answer is a new[] text
// the caller releases, or null when the user has no home folder.

/** The home folder itself. */
char* GetUserHomePath();
/** The documents folder: XDG_DOCUMENTS_DIR of "user-dirs.dirs" in the settings folder, else home
    followed by "/Documents". */
char* GetUserDocumentsPath();
/** The settings folder: $XDG_CONFIG_HOME when it names an absolute folder, else home followed by
    "/.config". */
char* GetUserPreferencesPath();

/** Reads XDG_DOCUMENTS_DIR from the text of a "user-dirs.dirs" file: the last assignment of it
    whose quoted value is "$HOME", starts with "$HOME/" (taken under home) or is an absolute path;
    a backslash takes the next character as it stands. The folder has no trailing '/' (the root
    aside); false (folder unchanged) without such a line. */
bool ReadDocumentsFolder(std::string_view fileText, std::string_view home, std::string& folder);

/** Tests only: home is this folder instead of the environment's and the password entry's (and
    $XDG_CONFIG_HOME is not read) until it is called again with null. */
void SetHomeFolderForTesting(const char* home);

} // namespace Velmor::Platform::UserFolders
