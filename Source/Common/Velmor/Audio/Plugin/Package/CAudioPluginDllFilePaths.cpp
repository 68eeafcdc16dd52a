/*
 * Works out a plug-in's paths in one constructor pass. The module path leads to the data folder,
 * from which the model, manual, skin, legal and factory preset paths are joined; the maker and
 * package names lead to the user's folders. Helpers answer new[] texts that become strings here,
 * null turning into empty, and an empty user or preferences folder leaves the paths below it
 * unset. Folders are created on the user's side only, not below the data folder.
 */
#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"

#include "Velmor/Audio/Plugin/Package/IPackageInfo.h"
#include "Velmor/Audio/Plugin/Package/PluginFolders.h"
#include "Velmor/System/Files/CFilePath.h"

#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

constexpr const char* kDefaultMaker = "Tarnwick Audio";

std::string Join(std::string left, const char* name)
{
    System::CFilePath path(left.c_str());
    path.Append(name);
    return path.GetPath();
}

// Normalized, with exactly one trailing "/".
std::string FolderForm(const std::string& path)
{
    System::CFilePath folder(path.c_str());
    folder.Normalize();
    folder.AddTrailingSeparator();
    return folder.GetPath();
}

std::string Take(char* text)
{
    // The array form releases with delete[], matching the new[] text; the returned string is
    // copied out before the buffer goes.
    std::unique_ptr<char[]> owned(text);
    return owned ? owned.get() : "";
}

} // namespace

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package, const char* modulePath)
{
    const std::string data = Take(GetBundleDataFolder(modulePath));
    // An empty maker name falls back just as a null package does. The pointer may be borrowed from
    // the package, which must therefore live through this constructor.
    const char* maker =
        package != nullptr && package->GetMakerName()[0] != '\0' ? package->GetMakerName() : kDefaultMaker;
    const std::string preferences = Take(GetModulePreferencesFolder(maker, modulePath));

    mDataFolder = data.c_str();
    const std::string model = Join(data, "Model");
    mModel = Join(model, "model.model").c_str();
    mSharedModel = Join(model, "shared.model").c_str();
    mGlobalModel = Join(model, "global.model").c_str();
    mManual = Join(data, "manual.pdf").c_str();
    mAbout = Join(Join(data, "About"), "about.xml").c_str();
    mLegal = FolderForm(Join(data, "Legal")).c_str();
    const std::string skins = FolderForm(Join(data, "Skins"));
    mSkins = skins.c_str();
    mDefaultSkin = Join(skins, "default.xml").c_str();
    mFactoryPresets = FolderForm(Join(data, "Presets")).c_str();

    const char* packageName = package != nullptr ? package->GetPackageName() : "";
    const char* subFolder = package != nullptr ? package->GetSubFolderName() : "";
    // Without a package name the module's name takes its place in the folder, while the identifier
    // below keeps the empty name.
    const std::string user = packageName[0] != '\0' ? Take(GetUserDocumentsSubFolder(maker, packageName))
                                                    : Take(GetModuleUserDocumentsFolder(maker, modulePath));
    if (!user.empty())
    {
        const std::string userData = FolderForm(subFolder[0] != '\0' ? Join(user, subFolder) : user);
        System::CFilePath::CreateFolders(userData.c_str());
        mUserData = userData.c_str();
        const std::string userSkins = FolderForm(Join(userData, "Skins"));
        System::CFilePath::CreateFolders(userSkins.c_str());
        mUserSkins = userSkins.c_str();
        const std::string userPresets = FolderForm(Join(userData, "Presets"));
        System::CFilePath::CreateFolders(userPresets.c_str());
        mUserPresets = userPresets.c_str();
    }

    // Empty parts keep their underscores: "Acme", "Synth" and no sub-folder give "Acme_Synth_"; a
    // null package gives "Tarnwick Audio__".
    mIdentifier = (std::string(maker) + "_" + packageName + "_" + subFolder).c_str();

    if (!preferences.empty())
    {
        mGlobalPreferences = Join(preferences, "global.pref").c_str();
        mPreferences = FolderForm(preferences).c_str();
    }
}

} // namespace Velmor::Audio::Plugin
