/*
 * Checks how a package's files and folders follow from the path of its binary, the user's home
 * folder and the names of maker and package. Data files sit beside the binary, or in
 * Contents/Resources when it lies in a bundle, while preferences and the user's own files go under
 * the home folder. That folder is redirected for the tests that depend on it. Some results are
 * also looked up on disk, because working out the paths creates those folders.
 */
#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/Package/PluginFolders.h"
#include "Velmor/System/Files/CFilePath.h"

#include "Platform/UserFolders/UserFolders.h"
#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velmor::Audio::Plugin;
using Velmor::System::CFilePath;
using Velmor::Testing::CTemporaryFolder;

namespace
{

/** Points the user's folders at a temporary home while it lives. */
class CRedirectedHome
{
public:
    // home is constructed before this body and destroyed after the destructor's body, so the
    // redirect is in force only while the folder object exists.
    CRedirectedHome() { Velmor::Platform::UserFolders::SetHomeFolderForTesting(home.Path().c_str()); }
    ~CRedirectedHome() { Velmor::Platform::UserFolders::SetHomeFolderForTesting(nullptr); }
    CTemporaryFolder home;
};

} // namespace

TEST(CAudioPluginDllFilePaths, SixteenPathsInsideAndOutsideABundle)
{
    CRedirectedHome redirected;
    const std::string home = redirected.home.Path();
    const CPackageInfo package("Tarnwick Audio", "Tarnwick's Kordrax");
    // The data folder is called Kordrax data whether or not the binary has an extension. A
    // platform folder counts as part of a bundle only below Contents: /opt/x86_64-linux/Kordrax.so
    // keeps its data right beside it.
    const struct
    {
        const char* name;
        std::string module;
        std::string data;
    } cases[] = {
        {"linux bundle", "/opt/Kordrax.vst3/Contents/x86_64-linux/Kordrax.so",
         "/opt/Kordrax.vst3/Contents/Resources/Kordrax data"},
        {"mac bundle", "/opt/Kordrax.vst3/Contents/MacOS/Kordrax", "/opt/Kordrax.vst3/Contents/Resources/Kordrax data"},
        {"plain folder", "/opt/plugins/Kordrax.so", "/opt/plugins/Kordrax data"},
        {"linux folder outside Contents", "/opt/x86_64-linux/Kordrax.so", "/opt/x86_64-linux/Kordrax data"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAudioPluginDllFilePaths paths(&package, c.module.c_str());
        // The preferences folder ends in Kordrax while the user's folder has the full package
        // name, so a mix-up of the two would show.
        const std::string prefs = home + "/.config/Tarnwick Audio/Kordrax/";
        const std::string user = home + "/Documents/Tarnwick Audio/Tarnwick's Kordrax/";
        // The getters return plain pointers, so the rows are built and compared while paths is
        // alive. Folder paths end in a slash, apart from that of the data folder.
        const struct
        {
            const char* got;
            std::string expected;
        } rows[] = {
            {paths.GetModelFilePath(), c.data + "/Model/model.model"},
            {paths.GetSharedModelFilePath(), c.data + "/Model/shared.model"},
            {paths.GetGlobalModelFilePath(), c.data + "/Model/global.model"},
            {paths.GetManualFilePath(), c.data + "/manual.pdf"},
            {paths.GetAboutFilePath(), c.data + "/About/about.xml"},
            {paths.GetDefaultSkinFilePath(), c.data + "/Skins/default.xml"},
            {paths.GetDataFolderPath(), c.data},
            {paths.GetFactoryPresetsFolderPath(), c.data + "/Presets/"},
            {paths.GetSkinsFolderPath(), c.data + "/Skins/"},
            {paths.GetLegalFolderPath(), c.data + "/Legal/"},
            {paths.GetGlobalPreferencesFilePath(), prefs + "global.pref"},
            {paths.GetPreferencesFolderPath(), prefs},
            {paths.GetUserDataFolderPath(), user},
            {paths.GetUserPresetsFolderPath(), user + "Presets/"},
            {paths.GetUserSkinsFolderPath(), user + "Skins/"},
            {paths.GetPackageIdentifier(), "Tarnwick Audio_Tarnwick's Kordrax_"},
        };
        // One side is a std::string, so this compares text and not addresses.
        for (const auto& row : rows)
            EXPECT_EQ(row.got, row.expected);
        EXPECT_TRUE(CFilePath::IsFolder((user + "Presets").c_str()));
        EXPECT_TRUE(CFilePath::IsFolder((user + "Skins").c_str()));
        EXPECT_TRUE(CFilePath::IsFolder(prefs.c_str()));
    }
}

TEST(CAudioPluginDllFilePaths, MissingMakerOrPackageFallsBack)
{
    CRedirectedHome redirected;
    const std::string home = redirected.home.Path();
    // Empty names count as missing: this package and a null one both lead to Tarnwick Audio and
    // Kordrax. Its third name still adds the level Sub to the user's folder, but not to the
    // preferences path.
    const CPackageInfo unnamed("", "", "Sub");
    for (const IPackageInfo* package :
         {static_cast<const IPackageInfo*>(nullptr), static_cast<const IPackageInfo*>(&unnamed)})
    {
        const CAudioPluginDllFilePaths paths(package, "/x/Kordrax.so");
        const std::string user = home + "/Documents/Tarnwick Audio/Kordrax/" + (package ? "Sub/" : "");
        EXPECT_EQ(paths.GetUserDataFolderPath(), user);
        EXPECT_EQ(paths.GetGlobalPreferencesFilePath(), home + "/.config/Tarnwick Audio/Kordrax/global.pref");
    }
}

TEST(PluginFolders, CreateSubFoldersSkipsEmptyNames)
{
    CTemporaryFolder folder;
    // The empty name adds no level and no second slash. The caller owns the returned array; a null
    // base folder gives null.
    std::unique_ptr<char[]> made(CreateSubFolders(folder.Path().c_str(), "", "Name"));
    EXPECT_EQ(std::string(made.get()), folder.Path() + "/Name");
    EXPECT_TRUE(CFilePath::IsFolder(made.get()));
    EXPECT_EQ(CreateSubFolders(nullptr, "a", "b"), nullptr);
}
