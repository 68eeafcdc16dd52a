/*
 * Maps a plug-in path to its shared object and loads it through dlopen, handing out SBundle
 * objects that each hold one use of the module. LoadBundle makes the module stay in the process;
 * after LoadUnpinnedBundle it stays only if PinBundle is called. ReleaseBundle gives the use back
 * and deletes the bundle, which must not be used afterwards.
 */
#include "Velmor/Audio/PluginHost/Bundles.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

namespace Velmor::Audio::PluginHost
{

struct SBundle
{
    void* handle;
    // Kept so that PinBundle can open the same file again.
    std::string binary;
};

namespace
{

bool IsFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string BinaryPath(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!IsFolder(path))
        return path;
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The last dot splits the name: a folder "/p/My.Synth.vst3" gives the stem "My.Synth" and the
    // file "/p/My.Synth.vst3/Contents/x86_64-linux/My.Synth.so".
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (extension == ".vst3")
        return path + "/Contents/x86_64-linux/" + stem + ".so";
    return path + "/" + stem + ".so";
}

} // namespace

const char* GetBundleBinaryPath(const char* path, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize < 1)
        return nullptr;
    const std::string binary = path == nullptr || *path == '\0' ? std::string() : BinaryPath(path);
    // The terminator needs a byte too: a path of 9 characters needs a bufferSize of 10. Too small
    // a buffer gives null, not a cut path.
    if (static_cast<int>(binary.size()) >= bufferSize)
        return nullptr;
    binary.copy(buffer, binary.size());
    buffer[binary.size()] = '\0';
    return buffer;
}

SBundle* LoadBundle(const char* path, bool& firstLoad)
{
    firstLoad = false;
    if (path == nullptr || *path == '\0')
        return nullptr;
    const std::string binary = BinaryPath(path);
    // RTLD_NOLOAD gives a handle only for a module already in the process, which is how firstLoad
    // is found. The probe adds a use of its own, so it is closed again.
    void* loaded = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    firstLoad = loaded == nullptr;
    if (loaded != nullptr)
        ::dlclose(loaded);
    void* handle = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr)
    {
        firstLoad = false;
        return nullptr;
    }
    return new SBundle{handle, binary};
}

SBundle* LoadUnpinnedBundle(const char* path)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    const std::string binary = BinaryPath(path);
    void* handle = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? new SBundle{handle, binary} : nullptr;
}

void PinBundle(SBundle* bundle)
{
    if (bundle == nullptr)
        return;
    // Opening a loaded module again with RTLD_NODELETE marks it to stay.
    if (void* again = ::dlopen(bundle->binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE))
        ::dlclose(again);
}

void* GetBundleFunction(SBundle* bundle, const char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(bundle->handle, name);
}

void* GetBundleHandle(SBundle* bundle)
{
    return bundle != nullptr ? bundle->handle : nullptr;
}

void ReleaseBundle(SBundle* bundle)
{
    if (bundle == nullptr)
        return;
    ::dlclose(bundle->handle); // RTLD_NODELETE keeps a pinned module itself
    delete bundle;
}

} // namespace Velmor::Audio::PluginHost
