#pragma once

#include "Velmor/System/Files/IFileLoader.h"
#include "Velmor/System/Files/IFileSaver.h"

#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{

/** What the preset files of the hosted formats share: their file types, the default folder (the
    format's "presets" folder in the home folder when there is one, else the format's folder),
    files read within the bound of a hosted state, and saves that replace the target only once
    the whole file is written. The format reads and writes its own layout. */
class CHostedPresetFile : public System::IFileLoader, public System::IFileSaver
{
public:
    const char* GetFileTypes() const override { return mFileTypes; }
    const char* GetDefaultFolder() const override { return mDefaultFolder.c_str(); }

protected:
    /** fileTypes: a literal; folder: the format's folder in the home folder (".vst3"). */
    CHostedPresetFile(const char* fileTypes, const char* folder);

    static bool ReadPresetBytes(const char* path, std::vector<char>& bytes);
    static bool WritePresetBytes(const char* path, const std::vector<char>& bytes);

private:
    const char* mFileTypes;
    std::string mDefaultFolder;
};

} // namespace Velmor::Audio::PluginHost
