/*
 * Keeps the plug-in search folders per format and turns stored plug-in paths into real ones that
 * lie inside them. The work is done by the overloads taking a Folders list; those taking only a
 * format fetch a copy of the current list and forward to them. A path counts as inside only after
 * links are resolved on both sides, and ResolvePluginPath and FindPluginInFolders both rely on
 * that one check. The folder lists are guarded by gFoldersLock, while the relocation caches are
 * separate state that this mutex does not cover.
 */
#include "Velmor/Audio/PluginHost/PluginFolders.h"

#include "Velmor/Audio/PluginHost/TLRUCache.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Velmor::Audio::PluginHost
{

namespace fs = std::filesystem;

namespace
{

// Guards gFolders. It is held only while a list is copied in or out, never during a search of the
// disk.
std::mutex gFoldersLock;
// One list per format, indexed by Slot. An empty list means that the defaults apply.
std::vector<std::string> gFolders[2];

int Slot(EPluginFormat format)
{
    return format == EPluginFormat::VST3 ? 0 : 1;
}

// Empty when the user has no password entry; Defaults then leaves out the folders under the home.
std::string Home()
{
    // The password entry, not $HOME: the environment of a host is not ours to trust.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::vector<std::string> Defaults(EPluginFormat format)
{
    const std::string home = Home();
    std::vector<std::string> folders;
    if (format == EPluginFormat::VST3)
    {
        if (!home.empty())
            folders.push_back(home + "/.vst3");
        folders.insert(folders.end(), {"/usr/lib/vst3", "/usr/local/lib/vst3"});
    }
    else
    {
        if (!home.empty())
            folders.insert(folders.end(), {home + "/.vst", home + "/.lxvst"});
        folders.insert(folders.end(), {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"});
    }
    return folders;
}

/** The real path (links resolved) of something that exists, else "". */
std::string RealPath(const std::string& path)
{
    // canonical fails for a path that does not exist. With the error code it reports this instead
    // of throwing, and the failure becomes "".
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return error ? std::string() : real.string();
}

// Strictly inside: the folder itself does not count. The character after the prefix must be a
// separator, so "/usr/lib/vst3x/a" is not within "/usr/lib/vst3". An empty folder is refused
// first, because RealPath gives "" for a missing one and an empty prefix would match every path.
bool IsWithin(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

// The comparison is case-sensitive. VST 2 takes ".vst" as well as ".so", although
// GetPluginFileExtension names only "so".
bool HasExtension(const fs::path& path, EPluginFormat format)
{
    return path.extension() == (format == EPluginFormat::VST3 ? ".vst3" : ".so") ||
           (format == EPluginFormat::VST2 && path.extension() == ".vst");
}

TLRUCache<std::string, std::string>& Cache(EPluginFormat format)
{
    static TLRUCache<std::string, std::string> caches[2] = {TLRUCache<std::string, std::string>(64),
                                                            TLRUCache<std::string, std::string>(64)};
    return caches[Slot(format)];
}

} // namespace

std::vector<std::string> GetPluginFolders(EPluginFormat format)
{
    // The list is returned by value, so callers go on without the lock and a later
    // SetPluginFolders does not disturb them.
    std::lock_guard lock(gFoldersLock);
    const std::vector<std::string>& set = gFolders[Slot(format)];
    return set.empty() ? Defaults(format) : set;
}

void SetPluginFolders(EPluginFormat format, const std::vector<std::string>& folders)
{
    // Relative and empty entries are dropped without notice. If none is left, the stored list is
    // empty and GetPluginFolders answers with the defaults again.
    std::vector<std::string> kept;
    for (const std::string& folder : folders)
        if (!folder.empty() && folder.front() == '/')
            kept.push_back(fs::path(folder).lexically_normal().string());
    std::lock_guard lock(gFoldersLock);
    gFolders[Slot(format)] = kept;
}

std::string GetDefaultPluginsFolder(EPluginFormat format)
{
    const std::vector<std::string> folders = GetPluginFolders(format);
    for (const std::string& folder : folders)
    {
        std::error_code error;
        if (fs::is_directory(folder, error))
            return folder;
    }
    // No folder of the list exists, so the folder returned here may still have to be created by
    // the caller.
    return folders.empty() ? std::string() : folders.front();
}

const char* GetPluginFileExtension(EPluginFormat format)
{
    return format == EPluginFormat::VST3 ? "vst3" : "so";
}

bool IsInsidePluginFolders(const Folders& folders, const std::string& path)
{
    // Both sides are resolved, so a search folder that is itself a link still matches, and a link
    // inside a folder that leads out of it does not.
    const std::string real = RealPath(path);
    if (real.empty())
        return false;
    for (const std::string& folder : folders)
        if (IsWithin(real, RealPath(folder)))
            return true;
    return false;
}

std::string ResolvePluginPath(const Folders& folders, const std::string& stored)
{
    // System calls stop at a NUL, so a string with one inside would be checked as a different path
    // than the one it spells.
    if (stored.empty() || stored.find('\0') != std::string::npos)
        return {};
    // Takes "." and ".." out as text before the folders are tried. "../../etc/x.so" under
    // "/usr/lib/vst3" becomes "/usr/etc/x.so", which the containment check below then refuses.
    const fs::path path = fs::path(stored).lexically_normal();
    std::vector<std::string> candidates;
    if (path.is_absolute())
        candidates.push_back(path.string());
    else
        for (const std::string& folder : folders)
            candidates.push_back((fs::path(folder) / path).lexically_normal().string());
    // The first candidate that exists inside any of the folders wins, so the folder order decides
    // between plug-ins of the same name.
    for (const std::string& candidate : candidates)
        if (IsInsidePluginFolders(folders, candidate))
            return RealPath(candidate);
    return {};
}

// Compares paths as text, without resolving links, so the file need not exist. With the folder
// "/usr/lib/vst3", "/usr/lib/vst3/Sub/Foo.vst3" becomes "Sub/Foo". ResolvePluginPath looks for the
// name just as it is given, so the extension has to be put back before the result is resolved.
std::string MakePortablePluginPath(const Folders& folders, const std::string& path)
{
    fs::path portable = fs::path(path).lexically_normal();
    for (const std::string& folder : folders)
    {
        const std::string normal = fs::path(folder).lexically_normal().string();
        if (IsWithin(portable.string(), normal))
        {
            portable = portable.lexically_relative(normal);
            break;
        }
    }
    // Only the last extension goes: "Foo.1.vst3" becomes "Foo.1".
    if (portable.has_extension())
        portable.replace_extension();
    return portable.string();
}

std::string FindPluginInFolders(EPluginFormat format, const Folders& folders,
                                const std::function<bool(const std::string&)>& accept, int maxCandidates)
{
    // Counts over all folders together, not per folder.
    int checked = 0;
    for (const std::string& folder : folders)
    {
        std::error_code error;
        // A folder that cannot be opened sets the error and the loop is skipped, so the search
        // goes on with the next folder.
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error))
        {
            const fs::path& entry = walk->path();
            if (!HasExtension(entry, format))
                continue;
            // Bundles are candidates, never entered; links must still land inside the folders.
            if (walk->is_directory(error))
                walk.disable_recursion_pending();
            // Every entry with a matching extension uses up the budget, even one that accept then
            // refuses. With a limit of 2 the third such entry ends the whole search with "".
            if (++checked > maxCandidates)
                return {};
            // The containment check comes first, so accept is never called for a link that leads
            // outside. It gets the path as found in the walk, while the caller gets the resolved
            // one.
            if (IsInsidePluginFolders(folders, entry.string()) && accept(entry.string()))
                return RealPath(entry.string());
        }
    }
    return {};
}

// This overload and the three after it each work on one copy of the format's list, so a single
// call sees the same folders from start to end.
bool IsInsidePluginFolders(EPluginFormat format, const std::string& path)
{
    return IsInsidePluginFolders(GetPluginFolders(format), path);
}

std::string ResolvePluginPath(EPluginFormat format, const std::string& stored)
{
    return ResolvePluginPath(GetPluginFolders(format), stored);
}

std::string MakePortablePluginPath(EPluginFormat format, const std::string& path)
{
    return MakePortablePluginPath(GetPluginFolders(format), path);
}

std::string FindPluginInFolders(EPluginFormat format, const std::function<bool(const std::string&)>& accept,
                                int maxCandidates)
{
    return FindPluginInFolders(format, GetPluginFolders(format), accept, maxCandidates);
}

// Unlike SetPluginFolders this keeps relative parts. "/a/;;/b" gives "/a" and "/b".
Folders SplitFolderList(const std::string& text)
{
    Folders folders;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // find answers npos after the last separator; min turns that into the end of the text.
        // start then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        if (!part.empty())
        {
            std::string normal = fs::path(part).lexically_normal().string();
            // "/a/b/" and "/a/b" are one folder.
            while (normal.size() > 1 && normal.back() == '/')
                normal.pop_back();
            folders.push_back(normal);
        }
        start = end + 1;
    }
    return folders;
}

// "" means that nothing is cached for this path.
std::string GetRelocatedPath(EPluginFormat format, const std::string& stored)
{
    return Cache(format).Get(stored).value_or(std::string());
}

void SetRelocatedPath(EPluginFormat format, const std::string& stored, const std::string& found)
{
    Cache(format).Insert(stored, found);
}

void ClearRelocatedPaths()
{
    Cache(EPluginFormat::VST3).Clear();
    Cache(EPluginFormat::VST2).Clear();
}

} // namespace Velmor::Audio::PluginHost
