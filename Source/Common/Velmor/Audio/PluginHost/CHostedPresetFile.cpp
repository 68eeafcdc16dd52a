/*
 * Picks a format's default preset folder once, at construction, and hands preset reads and writes
 * to the shared file helpers.
 */
#include "Velmor/Audio/PluginHost/CHostedPresetFile.h"

#include "Velmor/Audio/PluginHost/FileBytes.h"

#include <cstdlib>
#include <sys/stat.h>

namespace Velmor::Audio::PluginHost
{

namespace
{

bool IsPresetFolder(const std::string& path)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a folder counts; a missing path gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

CHostedPresetFile::CHostedPresetFile(const char* fileTypes, const char* folder) : mFileTypes(fileTypes)
{
    const char* home = std::getenv("HOME");
    // Without HOME the base starts at the root, as in "/.vst3".
    const std::string base = std::string(home != nullptr ? home : "") + "/" + folder;
    mDefaultFolder = IsPresetFolder(base + "/presets") ? base + "/presets" : base;
}

bool CHostedPresetFile::ReadPresetBytes(const char* path, std::vector<char>& bytes)
{
    return ReadFileBytes(path, kMaxHostedStateBytes, bytes);
}

bool CHostedPresetFile::WritePresetBytes(const char* path, const std::vector<char>& bytes)
{
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

} // namespace Velmor::Audio::PluginHost
