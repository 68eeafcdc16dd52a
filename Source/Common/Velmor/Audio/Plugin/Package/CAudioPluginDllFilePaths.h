#pragma once

#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::Audio::Plugin
{

class IPackageInfo;

/** The plug-in's paths, computed once at construction from where its module lies, the user's
    documents and preferences folders and the package information (null: maker "Tarnwick
    Audio", user data folder named after the module). Building it creates the user data,
    presets, skins and preferences folders when missing. Read-only afterwards. */
class CAudioPluginDllFilePaths final : public IAudioPluginDataPath
{
public:
    /** modulePath null: the module that holds the framework. */
    explicit CAudioPluginDllFilePaths(const IPackageInfo* package, const char* modulePath = nullptr);

    const char* GetModelFilePath() const override { return mModel.GetString(); }
    const char* GetSharedModelFilePath() const override { return mSharedModel.GetString(); }
    const char* GetGlobalModelFilePath() const override { return mGlobalModel.GetString(); }
    const char* GetManualFilePath() const override { return mManual.GetString(); }
    const char* GetAboutFilePath() const override { return mAbout.GetString(); }
    const char* GetDefaultSkinFilePath() const override { return mDefaultSkin.GetString(); }
    const char* GetDataFolderPath() const override { return mDataFolder.GetString(); }
    const char* GetFactoryPresetsFolderPath() const override { return mFactoryPresets.GetString(); }
    const char* GetSkinsFolderPath() const override { return mSkins.GetString(); }
    const char* GetLegalFolderPath() const override { return mLegal.GetString(); }
    const char* GetGlobalPreferencesFilePath() const override { return mGlobalPreferences.GetString(); }
    const char* GetPreferencesFolderPath() const override { return mPreferences.GetString(); }
    const char* GetUserDataFolderPath() const override { return mUserData.GetString(); }
    const char* GetUserPresetsFolderPath() const override { return mUserPresets.GetString(); }
    const char* GetUserSkinsFolderPath() const override { return mUserSkins.GetString(); }
    const char* GetPackageIdentifier() const override { return mIdentifier.GetString(); }

private:
    Core::CCharString mModel;
    Core::CCharString mSharedModel;
    Core::CCharString mGlobalModel;
    Core::CCharString mManual;
    Core::CCharString mAbout;
    Core::CCharString mDefaultSkin;
    Core::CCharString mDataFolder;
    Core::CCharString mFactoryPresets;
    Core::CCharString mSkins;
    Core::CCharString mLegal;
    Core::CCharString mGlobalPreferences;
    Core::CCharString mPreferences;
    Core::CCharString mUserData;
    Core::CCharString mUserPresets;
    Core::CCharString mUserSkins;
    Core::CCharString mIdentifier;
};

} // namespace Velmor::Audio::Plugin
