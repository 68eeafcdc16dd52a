#pragma once

#include <string>

namespace Velmor::Audio::Plugin
{

class IAudioPluginDataPath;

/** The tokens that stand for the skins folders in a stored skin path. */
inline constexpr const char* kFactorySkinsToken = "%FACTORY_SKINS_PATH%/";
inline constexpr const char* kUserSkinsToken = "%USER_SKINS_PATH%/";

/** A skin path as a state stores it: a path inside the factory skins folder, else inside the
    user skins folder, begins with that folder's token instead; without data paths, relative to
    the data folder; '/' separators. */
std::string MakePortableSkinPath(const char* path, const IAudioPluginDataPath* paths, const char* dataFolder);
/** The reverse: a leading token replaced by its folder; otherwise made absolute against the data
    folder. */
std::string ResolvePortableSkinPath(const char* stored, const IAudioPluginDataPath* paths, const char* dataFolder);
/** A stored user zoom within the range of "gui.zoom" (0.7 to 2); NaN reads as 1. */
double ClampSkinZoom(double zoom);

} // namespace Velmor::Audio::Plugin
