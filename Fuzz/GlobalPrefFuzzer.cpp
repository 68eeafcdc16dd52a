// "global.pref": any file is loaded into settings of a fixed shape; what it leaves saves, loads
// into fresh settings and saves again to the same text, and the setting lists keep their length.
#include "Platform/UserFolders/UserFolders.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;

namespace
{

// A list of parameter infos with different maxima: five of them have the maxima 1, 2, 3, 4 and 5.
class CInfos final : public Containers::IConstVector<DataModel::Objects::IConstParamInfo>
{
public:
    explicit CInfos(int count)
    {
        for (int i = 0; i < count; ++i)
            mInfos.emplace_back(DataModel::Objects::EParamType::Real, "p", "", "", nullptr, 0.0, 1.0 + i, 0.0);
    }
    int GetCount() const override { return static_cast<int>(mInfos.size()); }
    const DataModel::Objects::IConstParamInfo& GetItem(int index) const override { return mInfos[index]; }

private:
    // A deque does not move its elements when it grows at the end, so the infos are built in place
    // and stay there.
    std::deque<DataModel::Objects::CParamInfo> mInfos;
};

struct SPackage
{
    // The home folder is redirected before the paths object is made, which is why that object is
    // created in the body and not by the field's initialiser.
    SPackage()
    {
        Platform::UserFolders::SetHomeFolderForTesting(home.c_str());
        paths = std::make_unique<CAudioPluginDllFilePaths>(&info, (home + "/Kordrax.so").c_str());
    }
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    ~SPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // One home per process: fuzzing jobs and test replays of other worktrees run at the same time.
    std::string home =
        (std::filesystem::temp_directory_path() / ("velmor-fuzz-global-pref-" + std::to_string(::getpid()))).string();
    CPackageInfo info{"Tarnwick Audio", "Tarnwick's Kordrax"};
    std::unique_ptr<CAudioPluginDllFilePaths> paths;
};

// A file that cannot be opened gives an empty string.
std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The path must be the one that the settings save to, as the text is read back from there.
std::string SaveAndRead(CAudioPluginDefaultSettings& settings, const char* path)
{
    settings.Save();
    return ReadFile(path);
}

} // namespace

VELMOR_FUZZ_TARGET(GlobalPref)
{
    // Made for the first input and shared by the later ones; its destructor removes the folder
    // when the process exits.
    static SPackage package;
    const char* path = package.paths->GetGlobalPreferencesFilePath();
    {
        // Truncating discards what the previous input saved. The block closes the file, and so
        // flushes it, before Load opens it.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The lengths 5 and 2 are the ones searched for as itemCount in the saved text, so they must
    // change together.
    const CInfos inputs(5);
    const CInfos outputs(2);
    CAudioPluginDefaultSettings settings(*package.paths);
    // The infos give the setting lists their shape before the file is loaded.
    settings.SetParamInfos(inputs, outputs);
    settings.Load();
    // Nine entries, more than the five inputs, so the two lengths differ in this call.
    Detail::TMIDICCSettingVector<CMIDICCSetting> list(9);
    settings.GetInputCCSettings(list);
    const std::string saved = SaveAndRead(settings, path);

    // The file now holds what the first settings saved, so this load reads that text and not the
    // input. The second save overwrites it, which is why the first text is kept in a string.
    CAudioPluginDefaultSettings reloaded(*package.paths);
    reloaded.SetParamInfos(inputs, outputs);
    reloaded.Load();
    if (SaveAndRead(reloaded, path) != saved)
        Fuzz::Fail("GlobalPref", "saved settings save differently once loaded");
    if (saved.find("itemCount=\"5\"") == std::string::npos || saved.find("itemCount=\"2\"") == std::string::npos)
        Fuzz::Fail("GlobalPref", "a setting list changed its length");
    return 0;
}
