#pragma once

namespace Velmor::Audio::Plugin
{

// The folders the paths object is built from. N is the module name: the file name without
// extension of the module that holds the framework (or of the given module path). Every answer
// is a new[] text the caller releases.

/** N followed by " data", inside "Contents/Resources" when the module lies in "Contents/MacOS"
    or "Contents/<arch>-linux" of a bundle, else next to the module. */
char* GetBundleDataFolder(const char* modulePath = nullptr);
/** Creates base, then sub-folder (when neither null nor empty), then name inside it (each
    owner-only; failures are not reported); answers the last path, null when base is null. */
char* CreateSubFolders(const char* base, const char* subFolder, const char* name);
/** The preferences folder joined with maker and N, created; null without a preferences folder. */
char* GetModulePreferencesFolder(const char* maker, const char* modulePath = nullptr);
/** The documents folder joined with maker and sub-folder, created; null without documents. */
char* GetUserDocumentsSubFolder(const char* maker, const char* subFolder);
/** The same with N as the sub-folder. */
char* GetModuleUserDocumentsFolder(const char* maker, const char* modulePath = nullptr);

} // namespace Velmor::Audio::Plugin
