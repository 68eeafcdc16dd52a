#include "Velmor/Audio/Plugin/SkinGUI/GUIStatePaths.h"

#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/Core/CCharString.h"
#include "Velmor/System/CFilePath.h"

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

int Replace(Core::CCharString& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return 0;
    return text.ReplaceAll(pattern.c_str(), replacement.c_str());
}

} // namespace

std::string MakePortableSkinPath(const char* path, const IAudioPluginDataPath* paths, const char* dataFolder)
{
    System::CFilePath file(path != nullptr ? path : "");
    file.ConvertBackslashes();
    file.Normalize();
    Core::CCharString text(file.GetPath());
    if (paths != nullptr)
    {
        if (Replace(text, FolderWithSeparator(paths->GetSkinsFolderPath()), kFactorySkinsToken) == 0)
            (void)Replace(text, FolderWithSeparator(paths->GetUserSkinsFolderPath()), kUserSkinsToken);
        return text.GetString();
    }
    System::CFilePath relative(text.GetString());
    (void)relative.MakeRelative(dataFolder != nullptr ? dataFolder : "");
    return relative.GetPath();
}

std::string ResolvePortableSkinPath(const char* stored, const IAudioPluginDataPath* paths, const char* dataFolder)
{
    Core::CCharString text(stored != nullptr ? stored : "");
    int replaced = 0;
    if (paths != nullptr)
    {
        replaced = Replace(text, kFactorySkinsToken, FolderWithSeparator(paths->GetSkinsFolderPath()));
        if (replaced == 0)
            replaced = Replace(text, kUserSkinsToken, FolderWithSeparator(paths->GetUserSkinsFolderPath()));
    }
    System::CFilePath file(text.GetString());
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
