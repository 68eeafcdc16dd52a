#pragma once

#include "Velmor/Audio/PluginHost/PluginFolders.h"

#include <stdlib.h>

#include <string>

namespace Velmor::Fuzz
{

/** Points the VST3 and VST 2 plug-in folders at one empty temporary folder, so that nothing a
    harness reads can load a plug-in. */
inline void UseEmptyPluginFolders()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/velmor-fuzz-plugins-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/nonexistent-velmor-folder");
    }();
    Audio::PluginHost::SetPluginFolders(Audio::PluginHost::EPluginFormat::VST3, {folder});
    Audio::PluginHost::SetPluginFolders(Audio::PluginHost::EPluginFormat::VST2, {folder});
}

} // namespace Velmor::Fuzz
