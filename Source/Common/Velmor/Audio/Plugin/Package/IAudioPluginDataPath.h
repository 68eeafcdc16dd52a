#pragma once

namespace Velmor::Audio::Plugin
{

/** Every path the plug-in reads or writes, computed once. Folder paths end with exactly one
    "/", file paths never; a path that could not be made is "". Texts are owned by the object
    and safe to read from any thread. */
class IAudioPluginDataPath
{
public:
    virtual const char* GetModelFilePath() const = 0;
    virtual const char* GetSharedModelFilePath() const = 0;
    virtual const char* GetGlobalModelFilePath() const = 0;
    virtual const char* GetManualFilePath() const = 0;
    virtual const char* GetAboutFilePath() const = 0;
    virtual const char* GetDefaultSkinFilePath() const = 0;
    /** The package data folder, without a trailing "/". */
    virtual const char* GetDataFolderPath() const = 0;
    virtual const char* GetFactoryPresetsFolderPath() const = 0;
    virtual const char* GetSkinsFolderPath() const = 0;
    virtual const char* GetLegalFolderPath() const = 0;
    virtual const char* GetGlobalPreferencesFilePath() const = 0;
    virtual const char* GetPreferencesFolderPath() const = 0;
    virtual const char* GetUserDataFolderPath() const = 0;
    virtual const char* GetUserPresetsFolderPath() const = 0;
    virtual const char* GetUserSkinsFolderPath() const = 0;
    /** Not a path: maker, "_", package name, "_", sub-folder name. */
    virtual const char* GetPackageIdentifier() const = 0;
    virtual ~IAudioPluginDataPath() = default;
};

} // namespace Velmor::Audio::Plugin
