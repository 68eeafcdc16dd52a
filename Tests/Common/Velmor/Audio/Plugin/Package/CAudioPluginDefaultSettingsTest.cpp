/*
 * Checks the defaults a plug-in keeps for a user: the MIDI controller a parameter gets at first, a
 * save and load through the global preferences file, and what is left after reading damaged or
 * older files. A test builds an SPackage, whose paths lie in a temporary folder, and then a
 * CAudioPluginDefaultSettings on those paths. SetParamInfos comes before settings are read, saved
 * or loaded, as the two info lists decide how many there are and which ranges they start with.
 * Settings are read back into a vector that the test sizes itself.
 */
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"
#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include "Platform/UserFolders/UserFolders.h"
#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using Velmor::Audio::Plugin::Testing::CEventCounter;
using Velmor::Audio::Plugin::Testing::TObjectList;
using Velmor::Testing::CTemporaryFolder;

namespace
{

using CInfos = TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo>;

// Gives the parameters different ranges, so a setting that took its range from the wrong parameter
// is noticed: parameter 9 runs from -9 to 19. A count of 0 gives an empty list.
CInfos MakeInfos(int count)
{
    CInfos infos;
    for (int i = 0; i < count; ++i)
        infos.items.emplace_back(EParamType::Real, "p", "", "", nullptr, -1.0 * i, 10.0 + i, 0.0);
    return infos;
}

/** A package in a temporary bundle with the user's folders redirected under it. */
struct SPackage
{
    SPackage()
    {
        // The paths are made here and not in a member initializer, because initializers run before
        // this body and so before the redirect.
        Platform::UserFolders::SetHomeFolderForTesting(root.Path().c_str());
        paths = std::make_unique<CAudioPluginDllFilePaths>(
            &info, (root.Path() + "/Kordrax.vst3/Contents/x86_64-linux/Kordrax.so").c_str());
    }
    // This body runs before root is destroyed, so the redirect is reset while the temporary folder
    // object still exists.
    ~SPackage() { Platform::UserFolders::SetHomeFolderForTesting(nullptr); }

    // Returns the whole file as text. If the file can't be opened, nothing is inserted into the
    // stream and the result is an empty string.
    std::string ReadPreferences() const
    {
        std::ifstream file(paths->GetGlobalPreferencesFilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void WritePreferences(const std::string& text) const
    {
        // The unnamed stream is closed at the end of the statement, so the text is complete before
        // a test calls Load. Older content is replaced.
        std::ofstream(paths->GetGlobalPreferencesFilePath()) << text;
    }

    CTemporaryFolder root;
    // Handed to paths by address, so it is declared before paths and destroyed after it.
    CPackageInfo info{"Tarnwick Audio", "Tarnwick's Kordrax"};
    std::unique_ptr<CAudioPluginDllFilePaths> paths;
};

} // namespace

TEST(CAudioPluginDefaultSettings, FactoryAssignmentOfInputsAndOutputs)
{
    SPackage package;
    // With 10 inputs the channel is 0 and the number equals the index. With 200 inputs channels
    // count from 1 and take 128 numbers each: index 127 gives channel 1, number 127, and index 128
    // gives channel 1 + 128 / 128 = 2, number 0.
    const struct
    {
        int inputs;
        int index;
        int channel;
        int number;
    } cases[] = {{10, 0, 0, 0}, {10, 9, 0, 9}, {200, 0, 1, 0}, {200, 127, 1, 127}, {200, 128, 2, 0}};
    for (const auto& c : cases)
    {
        // Makes one number out of the case, such as 200128 for index 128 of 200 inputs. It stays
        // unambiguous while indices are below 1000.
        SCOPED_TRACE(c.inputs * 1000 + c.index);
        CAudioPluginDefaultSettings settings(*package.paths);
        settings.SetParamInfos(MakeInfos(c.inputs), MakeInfos(3));
        Detail::TMIDICCSettingVector<CInputMIDICCSetting> inputs(c.inputs);
        settings.GetInputCCSettings(inputs);
        const IMIDICCSetting& setting = inputs[c.index];
        EXPECT_EQ(setting.GetChannel(), c.channel);
        EXPECT_EQ(setting.GetNumber(), c.number);
        EXPECT_TRUE(setting.IsAutomationEnabled());
        EXPECT_FALSE(setting.IsMIDIEnabled());
        // The range comes from the parameter's own info: index 128 has -128 to 138.
        EXPECT_EQ(setting.GetMin(), -1.0 * c.index);
        EXPECT_EQ(setting.GetMax(), 10.0 + c.index);
    }
    // Without any inputs the outputs still get their settings. Unlike the inputs they count from
    // 1, so the last of the three has number 3.
    CAudioPluginDefaultSettings settings(*package.paths);
    settings.SetParamInfos(MakeInfos(0), MakeInfos(3));
    Detail::TMIDICCSettingVector<CMIDICCSetting> outputs(3);
    settings.GetOutputCCSettings(outputs);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(outputs[i].GetChannel(), 1);
        EXPECT_EQ(outputs[i].GetNumber(), i + 1);
        EXPECT_FALSE(outputs[i].IsAutomationEnabled());
        EXPECT_FALSE(outputs[i].IsMIDIEnabled());
    }
}

// One settings object saves and a second, fresh one loads, so the values checked at the end can
// only have come through the file.
TEST(CAudioPluginDefaultSettings, RoundTripsThroughGlobalPref)
{
    SPackage package;
    // The skin lies in the package's own skins folder, so the file holds it as the relative
    // Skins/dark.xml while GetSkinFile gives the full path again. The test doesn't create the skin
    // file itself.
    const std::string skin = std::string(package.paths->GetSkinsFolderPath()) + "dark.xml";
    {
        CAudioPluginDefaultSettings settings(*package.paths);
        settings.SetParamInfos(MakeInfos(93), MakeInfos(20));
        Detail::TMIDICCSettingVector<CInputMIDICCSetting> inputs(93);
        settings.GetInputCCSettings(inputs);
        // Changes the last of the 93 settings, so a list cut short while writing or reading would
        // fail the checks below.
        inputs[92].SetMIDIEnabled(true);
        inputs[92].SetCurve(DataModel::Objects::EParamValueCurve::Exp2);
        // Setting the whole vector notifies once, not once per setting.
        CEventCounter changes(settings.GetInputCCSettingsChangedEvent());
        settings.SetInputCCSettings(inputs);
        EXPECT_EQ(changes.Get(), 1);
        settings.SetSkinFile(skin.c_str());
        settings.SetProgramChangeChannel(5);
        CEventCounter rates(settings.GetOutputRefreshRateChangedEvent());
        // 50 is the rate already in force, so this call raises no event; the change to 25 is the
        // one that is counted.
        settings.SetOutputRefreshRate(50.0);
        settings.SetOutputRefreshRate(25.0);
        EXPECT_EQ(rates.Get(), 1);
        settings.Save();
    }
    const std::string stored = package.ReadPreferences();
    EXPECT_NE(stored.find("<GlobalSettings"), std::string::npos) << stored;
    EXPECT_NE(stored.find("skinFile=\"Skins/dark.xml\""), std::string::npos) << stored;

    CAudioPluginDefaultSettings settings(*package.paths);
    settings.SetParamInfos(MakeInfos(93), MakeInfos(20));
    settings.Load();
    // GetSkinFile returns a new array that the caller must free with delete[].
    std::unique_ptr<char[]> readSkin(settings.GetSkinFile());
    EXPECT_EQ(std::string(readSkin.get()), skin);
    EXPECT_EQ(settings.GetProgramChangeChannel(), 5);
    EXPECT_EQ(settings.GetOutputRefreshRate(), 25.0);
    Detail::TMIDICCSettingVector<CInputMIDICCSetting> inputs(93);
    settings.GetInputCCSettings(inputs);
    EXPECT_TRUE(inputs[92].IsMIDIEnabled());
    EXPECT_EQ(inputs[92].GetCurve(), DataModel::Objects::EParamValueCurve::Exp2);
    // A setting that was left alone still has its factory number after the load.
    EXPECT_EQ(inputs[91].GetNumber(), 91);
}

TEST(CAudioPluginDefaultSettings, DamagedFilesKeepFactoryValuesAndLengths)
{
    // A version 3 file gives its rate of 20 but not its channel 5, and a version 2 file doesn't
    // give its rate either. A rate that isn't a number falls back to 50, while numbers outside 1
    // to 1000 are moved to the nearer limit. An item count of 999999 doesn't lengthen the
    // settings, and an infinite minimum is dropped though the rest of that item is used.
    const struct
    {
        const char* name;
        const char* text;
        int channel;
        double rate;
        int firstNumber;
        bool firstMIDI;
    } cases[] = {
        {"not xml", "garbage <<<", -1, 50.0, 0, false},
        {"version 3", "<GlobalSettings version=\"3\" programChangeChannel=\"5\" outputRefreshRate=\"20\"/>", -1, 20.0,
         0, false},
        {"version 2", "<GlobalSettings version=\"2\" outputRefreshRate=\"20\"/>", -1, 50.0, 0, false},
        {"bad rate", "<GlobalSettings version=\"4\" programChangeChannel=\"3\" outputRefreshRate=\"nan\"/>", 3, 50.0, 0,
         false},
        // A refresh period of sample rate / rate must stay a count of samples: rates are limited.
        {"tiny rate", "<GlobalSettings version=\"4\" outputRefreshRate=\"1e-300\"/>", -1, 1.0, 0, false},
        {"zero rate", "<GlobalSettings version=\"4\" outputRefreshRate=\"0\"/>", -1, 1.0, 0, false},
        {"huge rate", "<GlobalSettings version=\"4\" outputRefreshRate=\"1e300\"/>", -1, 1000.0, 0, false},
        {"more items than parameters",
         "<GlobalSettings version=\"4\"><inputCCSettings itemCount=\"999999\"><item0 version=\"3\" number=\"77\" "
         "midiEnabled=\"1\" min=\"inf\"/><item7 number=\"5\"/></inputCCSettings></GlobalSettings>",
         -1, 50.0, 77, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPackage package;
        CAudioPluginDefaultSettings settings(*package.paths);
        // With two inputs, item7 of the last case has no setting to go to.
        settings.SetParamInfos(MakeInfos(2), MakeInfos(1));
        package.WritePreferences(c.text);
        settings.Load();
        EXPECT_EQ(settings.GetProgramChangeChannel(), c.channel);
        EXPECT_EQ(settings.GetOutputRefreshRate(), c.rate);
        // Longer than the two settings held, to show that filling stops at the shorter length.
        Detail::TMIDICCSettingVector<CInputMIDICCSetting> inputs(5);
        settings.GetInputCCSettings(inputs);
        EXPECT_EQ(inputs[0].GetNumber(), c.firstNumber);
        EXPECT_EQ(inputs[0].IsMIDIEnabled(), c.firstMIDI);
        EXPECT_EQ(inputs[0].GetMin(), 0.0);
        EXPECT_EQ(inputs[1].GetNumber(), 1);
        EXPECT_EQ(inputs[2].GetNumber(), 0); // beyond the settings' own length: untouched
        std::unique_ptr<char[]> skin(settings.GetSkinFile());
        // None of the texts names a skin, so the path of the default skin is returned.
        EXPECT_STREQ(skin.get(), package.paths->GetDefaultSkinFilePath());
    }
}
