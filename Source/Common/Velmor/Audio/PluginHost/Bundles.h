#pragma once

namespace Velmor::Audio::PluginHost
{

/** A loaded plug-in module; loaded modules stay loaded for the life of the process, since a
    plug-in may leave threads or callbacks behind. */
struct SBundle;

/** The binary a plug-in path names on Linux: "Name.vst3" folders hold
    "Contents/x86_64-linux/Name.so", "Name.vst" folders "Name.so"; anything else is the file
    itself. Empty for an empty path. */
const char* GetBundleBinaryPath(const char* path, char* buffer, int bufferSize);

/** Loads the binary of a bundle path; null when it cannot be loaded. firstLoad tells whether this
    call brought it into the process. Every call must be matched by ReleaseBundle. Callers pass
    only paths they have checked: this is the one place where plug-in code enters the process. */
SBundle* LoadBundle(const char* path, bool& firstLoad);
/** The same without keeping the module: once its last use is released it leaves the process,
    unless PinBundle kept it (a module whose entry failed is let go). */
SBundle* LoadUnpinnedBundle(const char* path);
/** Keeps the bundle's module loaded for the life of the process. */
void PinBundle(SBundle* bundle);
/** The exported function of that name, or null. */
void* GetBundleFunction(SBundle* bundle, const char* name);
void* GetBundleHandle(SBundle* bundle);
/** Releases one use; a pinned module stays loaded. Null does nothing. */
void ReleaseBundle(SBundle* bundle);

} // namespace Velmor::Audio::PluginHost
