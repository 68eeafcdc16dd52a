#include "Velmor/Audio/Plugin/SkinGUI/GUIStatePaths.h"

#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/System/Files/CFilePath.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Audio::Plugin
{

namespace
{

/** The folder with exactly one trailing '/', "" for none. */
std::string FolderWithSeparator(const char* folder)
{
    if (folder == nullptr || *folder == '\0')
        return {};
    System::CFilePath path(folder);
    path.ConvertBackslashes();
    path.Normalize();
    path.AddTrailingSeparator();
    return path.GetPath();
}

/** Replaces the beginning of the text when it is the pattern: a folder or a token stands only
    at the start of a path, and the same text further in is a name like any other. */
int ReplacePrefix(std::string& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty() || text.compare(0, pattern.size(), pattern) != 0)
        return 0;
    text.replace(0, pattern.size(), replacement);
    return 1;
}

} // namespace

std::string MakePortableSkinPath(const char* path, const IAudioPluginDataPath* paths, const char* dataFolder)
{
    System::CFilePath file(path != nullptr ? path : "");
    file.ConvertBackslashes();
    file.Normalize();
    std::string text(file.GetPath());
    if (paths != nullptr)
    {
        if (ReplacePrefix(text, FolderWithSeparator(paths->GetSkinsFolderPath()), kFactorySkinsToken) == 0)
            (void)ReplacePrefix(text, FolderWithSeparator(paths->GetUserSkinsFolderPath()), kUserSkinsToken);
        return text;
    }
    System::CFilePath relative(text.c_str());
    (void)relative.MakeRelative(dataFolder != nullptr ? dataFolder : "");
    return relative.GetPath();
}

std::string ResolvePortableSkinPath(const char* stored, const IAudioPluginDataPath* paths, const char* dataFolder)
{
    std::string text(stored != nullptr ? stored : "");
    int replaced = 0;
    if (paths != nullptr)
    {
        replaced = ReplacePrefix(text, kFactorySkinsToken, FolderWithSeparator(paths->GetSkinsFolderPath()));
        if (replaced == 0)
            replaced = ReplacePrefix(text, kUserSkinsToken, FolderWithSeparator(paths->GetUserSkinsFolderPath()));
    }
    System::CFilePath file(text.c_str());
    file.ConvertBackslashes();
    file.Normalize();
    if (replaced == 0 && !file.IsEmpty() && dataFolder != nullptr && *dataFolder != '\0')
        (void)file.MakeAbsolute(dataFolder);
    return file.GetPath();
}

double ClampSkinZoom(double zoom)
{
    if (std::isnan(zoom))
        return 1.0;
    return std::clamp(zoom, 0.7, 2.0);
}

} // namespace Velmor::Audio::Plugin
