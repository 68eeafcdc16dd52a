#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{

using Folders = std::vector<std::string>;

enum class EPluginFormat
{
    VST3,
    VST2,
};

/** The folders plug-ins of a format are loaded from, in search order. Defaults: VST3 the home's
    ".vst3", "/usr/lib/vst3", "/usr/local/lib/vst3"; VST 2 the home's ".vst" and ".lxvst",
    "/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst". */
std::vector<std::string> GetPluginFolders(EPluginFormat format);
/** Replaces the list (the VST 2 preference, tests); an empty list restores the defaults. */
void SetPluginFolders(EPluginFormat format, const std::vector<std::string>& folders);
/** The first existing folder of the list, else the first. */
std::string GetDefaultPluginsFolder(EPluginFormat format);
/** "vst3" or "so". */
const char* GetPluginFileExtension(EPluginFormat format);

/** A stored path (outside input) made absolute: a relative one is tried against each folder in
    order, and whatever it names must, after normalisation and with symbolic links resolved, lie
    inside one of the folders. Empty when it does not exist there: no other path may be loaded. */
std::string ResolvePluginPath(EPluginFormat format, const std::string& stored);
/** Whether an absolute path lies inside one of the folders (links resolved). */
bool IsInsidePluginFolders(EPluginFormat format, const std::string& path);
/** The stored form: relative to the first folder that holds the path, without the extension;
    a path in none of them stays absolute, without the extension. */
std::string MakePortablePluginPath(EPluginFormat format, const std::string& path);
/** Walks the folders (plug-in bundles are candidates, not entered) and answers the first
    candidate the check accepts, or "". At most maxCandidates are checked. */
std::string FindPluginInFolders(EPluginFormat format, const std::function<bool(const std::string&)>& accept,
                                int maxCandidates = 4096);

/** The same over a folder list of the caller's (a slot's own preference). */
bool IsInsidePluginFolders(const Folders& folders, const std::string& path);
std::string ResolvePluginPath(const Folders& folders, const std::string& stored);
std::string MakePortablePluginPath(const Folders& folders, const std::string& path);
std::string FindPluginInFolders(EPluginFormat format, const Folders& folders,
                                const std::function<bool(const std::string&)>& accept, int maxCandidates = 4096);
/** A folder list as the preferences hold it: folders separated by ';', each normalised, empty
    parts dropped. */
Folders SplitFolderList(const std::string& text);

/** The relocation caches, one per format: a stored path that did not resolve, to the path found
    for it. */
std::string GetRelocatedPath(EPluginFormat format, const std::string& stored);
void SetRelocatedPath(EPluginFormat format, const std::string& stored, const std::string& found);
void ClearRelocatedPaths();

} // namespace Velmor::Audio::PluginHost
