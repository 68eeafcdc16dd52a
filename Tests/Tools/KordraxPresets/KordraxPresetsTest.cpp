// The factory presets as the bundle installs them: the files the table names and no others, each a
// preset document with the table's settings and no identity, each keeping what its row and folder
// promise when a plucked phrase and a sine run through it, and the host's program list and
// "Factory Preset" program change walking them in the menu's order.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "PresetFigures.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

namespace
{

namespace fs = std::filesystem;
using namespace Kordrax::Presets;
using namespace Velmor::Platform::VST3;

const fs::path kBundle = KORDRAX_BUNDLE;
const fs::path kPresets = kBundle / "Contents/Resources/Kordrax data/Presets";

STable Table()
{
    STable table = ReadTable(KORDRAX_PRESETS_TABLE);
    EXPECT_EQ(table.error, "");
    return table;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/** An attribute's value in the document's first element that has it; empty when none has. */
std::string Attribute(const std::string& xml, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const auto at = xml.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return xml.substr(start, xml.find('"', start) - start);
}

/** The bundle's parameters by title: their state key ("p" and the identifier) and default. */
std::map<std::string, std::pair<std::string, double>> Parameters()
{
    std::map<std::string, std::pair<std::string, double>> params;
    const std::string command = std::string(VST3_RENDER) + " --plugin '" + kBundle.string() + "' --list-params";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream stream(line);
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        if (fields.size() >= 6 && fields[0] != "id")
            params.emplace(fields[1], std::make_pair("p" + fields[0], std::atof(fields[5].c_str())));
    }
    if (pipe != nullptr)
        pclose(pipe);
    return params;
}

class KordraxPresetsTest : public ::testing::Test
{
protected:
    KordraxPresetsTest() { Velmor::Testing::UseHomeFolder(home.Path()); }
    Velmor::Testing::CTemporaryFolder home;
};

TEST_F(KordraxPresetsTest, TheBundleHoldsThePresetsOfTheTableAndNoOthers)
{
    std::set<std::string> expected;
    for (const SPreset& preset : Table().presets)
        expected.insert(PresetPath(kPresets.string(), preset));
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(kPresets))
        if (entry.is_regular_file())
            found.insert(entry.path().string());
    EXPECT_EQ(found, expected);
}

TEST_F(KordraxPresetsTest, APresetFileHoldsItsSettingsTheOthersDefaultsAndNoIdentity)
{
    const auto params = Parameters();
    ASSERT_FALSE(params.empty());
    for (const SPreset& preset : Table().presets)
    {
        SCOPED_TRACE(preset.name);
        const std::string xml = ReadText(PresetPath(kPresets.string(), preset));
        ASSERT_NE(xml.find("<Preset version=\"4\""), std::string::npos) << "root \"Preset\", as Save As writes";
        // A preset file leaves out the current preset and the instance's program-change channel.
        for (const char* identity :
             {"progName", "currentPresetFilePath", "currentPresetFileRoot", "MIDIProgramChangeChannel"})
            EXPECT_EQ(xml.find(std::string(" ") + identity + "="), std::string::npos) << identity;
        std::map<std::string, double> wanted;
        for (const auto& [title, entry] : params)
            if (title.rfind("OUT:", 0) != 0 && title.find("MIDI") == std::string::npos && title != "Factory Preset")
                wanted[entry.first] = entry.second;
        for (const auto& [title, value] : preset.settings)
            wanted[params.at(title).first] = value;
        for (const auto& [key, value] : wanted)
        {
            const std::string stored = Attribute(xml, key);
            ASSERT_FALSE(stored.empty()) << key;
            EXPECT_NEAR(std::atof(stored.c_str()), value, 1e-6 * std::max(1.0, std::fabs(value))) << key;
        }
    }
}

// The figures go to the test's output and, when the run keeps artifacts, beside them.
TEST_F(KordraxPresetsTest, EachPresetKeepsItsRowsAndItsFoldersPromises)
{
    const STable table = Table();
    const CRenderHost host(VST3_RENDER, kBundle.string(), home.Path());
    std::vector<SFigures> figures;
    for (const SPreset& preset : table.presets)
    {
        SCOPED_TRACE(preset.name);
        SFigures f;
        std::string error;
        ASSERT_TRUE(host.Measure(PresetPath(kPresets.string(), preset), f, error)) << error;
        for (const std::string& fault : Faults(preset, f))
            ADD_FAILURE() << fault;
        figures.push_back(f);
    }
    const std::string text = FiguresTable(table.presets, figures);
    std::printf("%s", text.c_str());
    if (const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR"); artifacts != nullptr && *artifacts != 0)
        std::ofstream(fs::path(artifacts) / "kordrax-preset-figures.md") << text;
}

// The measure's own yardsticks, on signals whose figures are known.
TEST(PresetFiguresTest, TheYardsticksReadKnownSignals)
{
    const std::vector<float> sine = TestSine();
    EXPECT_NEAR(PeakDb(sine), kInputLevel, 0.01);
    EXPECT_NEAR(LoudnessDb(sine, sine.size()), kInputLevel - 3.01, 0.01);
    EXPECT_NEAR(DistortionPercent(sine, kSampleRate), 0.0, 1e-3);
    const std::vector<float> phrase = PluckedStrings();
    EXPECT_NEAR(LoudnessDb(phrase, phrase.size()), kInputLevel, 0.01);
    EXPECT_EQ(phrase, PluckedStrings()); // the same phrase on every run
    EXPECT_LT(PeakDb(phrase), 0.0);

    const struct
    {
        double third, fifth, percent;
    } harmonics[] = {{0.0, 0.0, 0.0}, {0.05, 0.0, 5.0}, {0.3, 0.4, 50.0}, {1.0 / 3.0, 0.2, 38.87}};
    for (const auto& h : harmonics)
    {
        std::vector<float> tone(2 * kSampleRate);
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            const double phase = 2.0 * M_PI * kSineFrequency * static_cast<double>(n) / kSampleRate;
            tone[n] = static_cast<float>(0.1 * (std::sin(phase) + h.third * std::sin(3 * phase) +
                                                h.fifth * std::sin(5 * phase)));
        }
        EXPECT_NEAR(DistortionPercent(tone, kSampleRate), h.percent, 0.01) << h.third << " " << h.fifth;
    }
    // A silent or too short render has no fundamental to measure against.
    EXPECT_TRUE(std::isinf(DistortionPercent(std::vector<float>(2 * kSampleRate, 0.0f), kSampleRate)));
    EXPECT_TRUE(std::isinf(DistortionPercent(sine, sine.size() - 100)));
    EXPECT_TRUE(std::isinf(-LoudnessDb({}, 0)));
}

TEST(PresetFiguresTest, FaultsNameEachBrokenPromise)
{
    SPreset clean;
    clean.distortion = SDistortionRange{0.0, 1.0};
    SPreset fuzz;
    fuzz.distortion = SDistortionRange{40.0, INFINITY};
    fuzz.loudness = -6.0;
    const struct
    {
        const SPreset& preset;
        SFigures figures;
        std::vector<std::string> starts;
    } cases[] = {
        {clean, {true, 0.0, -1.0, 0.0, 0.5}, {}},
        {clean, {false, 0.0, -1.0, 0.0, 0.5}, {"the output holds NaN"}},
        {clean, {true, -INFINITY, -INFINITY, 0.0, 0.5}, {"the output is silent", "the loudness"}},
        {clean, {true, 0.0, 0.01, 0.0, 0.5}, {"the peak"}},
        {clean, {true, 3.5, -1.0, 0.0, 1.5}, {"the loudness", "the distortion"}},
        {fuzz, {true, -8.5, -1.0, 0.0, 47.0}, {}},
        {fuzz, {true, 0.0, -1.0, 0.0, 39.0}, {"the loudness", "the distortion"}},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> faults = Faults(c.preset, c.figures);
        ASSERT_EQ(faults.size(), c.starts.size()) << c.figures.loudness << " " << c.figures.distortion;
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_EQ(faults[i].rfind(c.starts[i], 0), 0u) << faults[i];
    }
}

TEST(PresetFiguresTest, APresetLeavesOutTheIdentityAndKeepsEverythingElse)
{
    const std::string state = R"(<?xml version="1.0"?><Preset version="4" progName="A &quot;B&quot;" )"
                              R"(currentPresetFilePath="x/y.preset" currentPresetFileRoot="0" MIDIInputDefault="1" )"
                              R"(MIDIProgramChangeChannel="-1"><inputParams count="1" p0="0"/><GUI progName="kept"/></Preset>)";
    EXPECT_EQ(StateToPreset(state), R"(<?xml version="1.0"?><Preset version="4" MIDIInputDefault="1">)"
                                    R"(<inputParams count="1" p0="0"/><GUI progName="kept"/></Preset>)");
    EXPECT_EQ(StateToPreset("<Other/>"), "");
}

/** The bundle's module, loaded once, with its user folders in a temporary home. */
class CModule
{
public:
    CModule()
    {
        Velmor::Testing::UseHomeFolder(mHome.Path());
        mHandle = dlopen((kBundle / "Contents/x86_64-linux/Kordrax.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto entry = mHandle != nullptr ? reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry")) : nullptr;
        if (entry != nullptr && entry(mHandle))
            getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
    }
    ~CModule()
    {
        if (auto exit = mHandle != nullptr ? reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")) : nullptr)
            exit();
    }
    IPluginFactory* (*getFactory)() = nullptr;

private:
    Velmor::Testing::CTemporaryFolder mHome;
    void* mHandle = nullptr;
};

template <class Interface>
Interface* Query(FUnknown* object)
{
    void* obj = nullptr;
    return object->queryInterface(Interface::iid.data(), &obj) == kResultOk ? static_cast<Interface*>(obj) : nullptr;
}

std::string Narrow(const char16* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

TEST(KordraxProgramsTest, TheHostsProgramListAndFactoryPresetParameterWalkTheMenusOrder)
{
    const STable table = Table();
    const auto count = static_cast<int32>(table.presets.size());
    CModule module;
    ASSERT_NE(module.getFactory, nullptr);
    IPluginFactory* factory = module.getFactory();
    const unsigned char kKordrax[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                        0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(kKordrax), IComponent::iid.data(), &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    auto* controller = Query<IEditController>(component);
    auto* units = Query<IUnitInfo>(controller);
    ASSERT_NE(units, nullptr);

    // A new instance starts from the factory "Default".
    Velmor::Platform::VST3Hosting::CMemoryStream first;
    ASSERT_EQ(component->getState(&first), kResultOk);
    const std::string firstState(first.GetBytes().begin() + 4, first.GetBytes().end());
    EXPECT_EQ(Attribute(firstState, "progName"), "Default");
    EXPECT_EQ(Attribute(firstState, "currentPresetFilePath"), "Factory Presets/Default.preset");

    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, count);
    ParamID presetParam = 0;
    ParameterInfo info{};
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && Narrow(info.title) == "Factory Preset")
        {
            presetParam = info.id;
            break;
        }
    ASSERT_EQ(Narrow(info.title), "Factory Preset");
    EXPECT_EQ(info.stepCount, count - 1);
    EXPECT_NE(info.flags & ParameterInfo::kIsList, 0);

    for (int32 i = 0; i < count; ++i)
    {
        const std::string& name = table.presets[static_cast<std::size_t>(i)].name;
        SCOPED_TRACE(name);
        String128 text{};
        ASSERT_EQ(units->getProgramName(list.id, i, text), kResultOk);
        EXPECT_EQ(Narrow(text), name);
        const ParamValue value = controller->plainParamToNormalized(presetParam, i);
        EXPECT_EQ(controller->normalizedParamToPlain(presetParam, value), i);
        ASSERT_EQ(controller->getParamStringByValue(presetParam, value, text), kResultOk);
        EXPECT_EQ(Narrow(text), name);
        ASSERT_EQ(controller->setParamNormalized(presetParam, value), kResultOk);
        Velmor::Platform::VST3Hosting::CMemoryStream state;
        ASSERT_EQ(component->getState(&state), kResultOk);
        EXPECT_EQ(Attribute(std::string(state.GetBytes().begin() + 4, state.GetBytes().end()), "progName"), name);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(presetParam), value);
    }
    String128 text{};
    EXPECT_EQ(units->getProgramName(list.id, count, text), kResultFalse);

    units->release();
    controller->release();
    component->terminate();
    component->release();
}

} // namespace
