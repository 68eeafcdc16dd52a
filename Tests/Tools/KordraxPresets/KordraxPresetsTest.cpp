// The factory presets as the bundle installs them: the files the table names and no others, each a
// preset document with the table's settings and no identity, each keeping what its row and folder
// promise when a plucked phrase and a sine run through it, and the host's program list and
// "Factory Preset" program change walking them in the menu's order.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A read error fails the calling test but does not stop it, so the caller goes on with whatever
// presets the table holds.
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
    // The leading blank and the closing =" make the name match whole: " p1="" is not found in "
    // p10="", nor inside a longer name that ends in p1. The value comes back as written, with any
    // XML entities still escaped.
    const std::string key = " " + name + "=\"";
    const auto at = xml.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return xml.substr(start, xml.find('"', start) - start);
}

// What the tests need to know of one parameter: its id for calls to the controller, its key for
// finding it in a preset's XML, and its range's upper end and default as plain values.
struct SParam
{
    ParamID id = 0;
    std::string key; // in a state: "p" and the identifier
    double max = 0.0;
    double defaultValue = 0.0;
};

/** The bundle's parameters by title, as the render host lists them. */
std::map<std::string, SParam> Parameters()
{
    std::map<std::string, SParam> params;
    // The quotes keep a bundle path with blanks in it one argument for the shell.
    const std::string command = std::string(VST3_RENDER) + " --plugin '" + kBundle.string() + "' --list-params";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    // If the pipe does not open, the loop is skipped and the map stays empty.
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream stream(line);
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        // The heading row starts with "id" and must be skipped, since stoul throws on text without
        // digits. Of a data row, field 0 is the id, 1 the title, 4 the maximum and 5 the default,
        // so id 7 gets the key "p7". atof stops at the line's newline, and emplace keeps the first
        // of two rows with the same title.
        if (fields.size() >= 6 && fields[0] != "id")
            params.emplace(fields[1], SParam{static_cast<ParamID>(std::stoul(fields[0])), "p" + fields[0],
                                             std::atof(fields[4].c_str()), std::atof(fields[5].c_str())});
    }
    if (pipe != nullptr)
        pclose(pipe);
    return params;
}

// The title must be longer than the word itself: "Post LC Slope" counts, a bare "Slope" does not.
bool IsSlope(const std::string& title)
{
    return title.size() > 5 && title.compare(title.size() - 5, 5, "Slope") == 0;
}

/** The bundle's module, loaded once, with its user folders in a temporary home. */
class CModule
{
public:
    // The home folder is switched before the library is loaded, so that code run by the load or by
    // ModuleEntry already sees the temporary one. Any step that fails leaves getFactory null,
    // which is what users of the module check.
    CModule()
    {
        Velmor::Testing::UseHomeFolder(mHome.Path());
        // RTLD_NOW resolves every function at once, so an undefined symbol shows up here as a null
        // handle and not as a crash in the middle of a test.
        mHandle = dlopen((kBundle / "Contents/x86_64-linux/Kordrax.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto entry = mHandle != nullptr ? reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry")) : nullptr;
        if (entry != nullptr && entry(mHandle))
            getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
    }
    // Instances must be gone before ModuleExit runs, so a test declares its CModule before its
    // SInstance and lets reverse destruction do the rest. The library itself stays mapped until
    // the process ends.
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

// A successful query adds a reference that the caller has to release; a refused interface gives
// null.
template <class Interface>
Interface* Query(FUnknown* object)
{
    void* obj = nullptr;
    return object->queryInterface(Interface::iid.data(), &obj) == kResultOk ? static_cast<Interface*>(obj) : nullptr;
}

// Reads up to the terminator or the 128 characters of a String128, whichever comes first. Each
// character is cut to one byte, so the result equals the text only where that is plain ASCII.
std::string Narrow(const char16* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

/** One instance of the product from the module, initialised, released at the end. */
struct SInstance
{
    // Every failure on the way leaves controller null, so a test needs to check that one pointer
    // before it uses the instance.
    explicit SInstance(CModule& module)
    {
        if (module.getFactory == nullptr)
            return;
        const unsigned char kKordrax[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                            0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
        void* obj = nullptr;
        if (module.getFactory()->createInstance(reinterpret_cast<const char*>(kKordrax), IComponent::iid.data(),
                                                &obj) != kResultOk)
            return;
        component = static_cast<IComponent*>(obj);
        // The controller is queried from the component, so one object serves both roles and this
        // one initialize covers them.
        if (component->initialize(nullptr) == kResultOk)
            controller = Query<IEditController>(component);
    }
    // The controller's extra reference goes back first; the component is then terminated while its
    // own reference still holds it, and released last. A component whose initialize failed takes
    // the same path.
    ~SInstance()
    {
        if (controller != nullptr)
            controller->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
    SInstance(const SInstance&) = delete;
    SInstance& operator=(const SInstance&) = delete;

    /** The plain value the parameter's own text conversion gives a text. */
    double PlainOfText(ParamID id, const std::string& text) const
    {
        String128 wide{};
        // The limit of 127 keeps the last element of the zeroed array as the terminator, however
        // long the text is.
        for (std::size_t i = 0; i < text.size() && i < 127; ++i)
            wide[i] = static_cast<char16>(text[i]);
        // -1 lies outside the normalised range of 0 to 1, so the starting value cannot pass for a
        // converted one.
        ParamValue normalized = -1.0;
        EXPECT_EQ(controller->getParamValueByString(id, wide, normalized), kResultOk) << text;
        return controller->normalizedParamToPlain(id, normalized);
    }
    std::string TextOfPlain(ParamID id, double plain) const
    {
        String128 text{};
        EXPECT_EQ(controller->getParamStringByValue(id, controller->plainParamToNormalized(id, plain), text),
                  kResultOk);
        return Narrow(text);
    }

    IComponent* component = nullptr;
    IEditController* controller = nullptr;
};

class KordraxPresetsTest : public ::testing::Test
{
protected:
    // Gives each test a home folder of its own. A CModule made inside the test switches to another
    // temporary one, while the render host is handed this path directly.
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
    // Comparing whole sets catches both directions: a row without a file and a file without a row.
    // The paths are compared as strings, so PresetPath has to spell them just as the directory
    // iterator does.
    EXPECT_EQ(found, expected);
}

TEST_F(KordraxPresetsTest, APresetFileHoldsItsSettingsTheOthersDefaultsAndNoIdentity)
{
    const auto params = Parameters();
    ASSERT_FALSE(params.empty());
    CModule module;
    const SInstance instance(module);
    ASSERT_NE(instance.controller, nullptr);
    for (const SPreset& preset : Table().presets)
    {
        SCOPED_TRACE(preset.name);
        const std::string xml = ReadText(PresetPath(kPresets.string(), preset));
        ASSERT_NE(xml.find("<Preset version=\"4\""), std::string::npos) << "root \"Preset\", as Save As writes";
        // A preset file leaves out the current preset and the instance's program-change channel.
        for (const char* identity :
             {"progName", "currentPresetFilePath", "currentPresetFileRoot", "MIDIProgramChangeChannel"})
            EXPECT_EQ(xml.find(std::string(" ") + identity + "="), std::string::npos) << identity;
        // First every input parameter is expected at its default, then the preset's own settings
        // replace some of these, so a value that strayed into the file without a row in the table
        // fails too. Output parameters, MIDI ones and "Factory Preset" are not compared.
        std::map<std::string, double> wanted;
        for (const auto& [title, param] : params)
            if (title.rfind("OUT:", 0) != 0 && title.find("MIDI") == std::string::npos && title != "Factory Preset")
                wanted[param.key] = param.defaultValue;
        for (const SSetting& setting : preset.settings)
        {
            // A title in the table that the bundle does not have makes at() throw, which fails the
            // test here.
            const SParam& param = params.at(setting.title);
            // The editor's text less its unit, which a parameter's texts leave to its unit field.
            const std::string text = setting.Text().substr(0, setting.Text().rfind(' '));
            // A setting without a unit is already a plain value. One with a unit goes through the
            // parameter's own conversion: "24 dB/oct" is cut at its last blank to "24", which a
            // slope with steps of 6 dB/oct turns into the plain value 4.
            wanted[param.key] = setting.unit.empty() ? setting.value : instance.PlainOfText(param.id, text);
        }
        for (const auto& [key, value] : wanted)
        {
            const std::string stored = Attribute(xml, key);
            ASSERT_FALSE(stored.empty()) << key;
            // The tolerance is relative above 1 and absolute below it: a wanted 2000 may be off by
            // 0.002, a wanted 0.5 by 0.000001.
            EXPECT_NEAR(std::atof(stored.c_str()), value, 1e-6 * std::max(1.0, std::fabs(value))) << key;
        }
    }
}

// A slope's plain value counts 6 dB/oct steps: every factory preset's slopes, set or left at their
// default, hold whole steps within the range, and the editor shows each as the table writes it.
TEST_F(KordraxPresetsTest, EverySlopeIsAWholeStepInRangeAndShowsTheTablesDBPerOctave)
{
    const auto params = Parameters();
    CModule module;
    const SInstance instance(module);
    ASSERT_NE(instance.controller, nullptr);
    int slopes = 0;
    for (const SPreset& preset : Table().presets)
    {
        const std::string xml = ReadText(PresetPath(kPresets.string(), preset));
        for (const auto& [title, param] : params)
        {
            if (!IsSlope(title) || title.rfind("OUT:", 0) == 0)
                continue;
            ++slopes;
            SCOPED_TRACE(preset.name + ": " + title);
            const double stored = std::atof(Attribute(xml, param.key).c_str());
            EXPECT_EQ(stored, std::round(stored));
            EXPECT_GE(stored, 0.0);
            EXPECT_LE(stored, param.max);
            const std::string text = instance.TextOfPlain(param.id, stored);
            const double perOctave = std::atof(text.c_str());
            // The text must name a multiple of the step: with steps of 6, "24" leaves 0 and "20"
            // would leave 2.
            EXPECT_EQ(std::fmod(perOctave, kSlopeStep), 0.0) << text;
            // A slope without a row is expected at the low end of its range, the plain value of
            // normalised 0 turned into dB/oct. A row in the table replaces that, and its value is
            // already in dB/oct.
            double written = instance.controller->normalizedParamToPlain(param.id, 0.0) * kSlopeStep;
            for (const SSetting& setting : preset.settings)
                if (setting.title == title)
                    written = setting.value;
            EXPECT_EQ(perOctave, written) << "the editor shows " << text << " dB/oct";
        }
    }
    // Without this the test would pass with nothing checked if no title ended in "Slope" or the
    // parameter list came back empty.
    EXPECT_GT(slopes, 0);
}

// One octave below a Butterworth cut of N steps the level falls by 10 log10(1 + 4^N), within
// 0.3 dB of its 6 N dB/oct: each cabinet's low cut, measured against the same preset with the cut
// off (the rest of the chain is the same in both), falls by what its slope's text says.
TEST_F(KordraxPresetsTest, ACabinetsLowCutFallsOneOctaveBelowItsFrequencyAsItsSlopeSays)
{
    const CRenderHost host(VST3_RENDER, kBundle.string(), home.Path());
    int cabinets = 0;
    for (const SPreset& preset : Table().presets)
    {
        if (preset.folder != "Cabinet")
            continue;
        ++cabinets;
        SCOPED_TRACE(preset.name);
        // Zero stands for a missing row, so a cabinet preset that lacks its low cut's frequency or
        // slope stops at the assertions below instead of being measured at 0 Hz.
        double frequency = 0.0;
        double slope = 0.0;
        for (const SSetting& setting : preset.settings)
        {
            if (setting.title == "Post LC Frequency")
                frequency = setting.value;
            if (setting.title == "Post LC Slope")
                slope = setting.value;
        }
        ASSERT_GT(frequency, 0.0);
        ASSERT_GT(slope, 0.0);
        // Half the frequency is one octave down: a cut at 80 Hz is measured with a 40 Hz tone.
        const double below = frequency / 2.0;
        const std::vector<float> tone = Tone(below, 2.0);
        std::vector<float> cut;
        std::vector<float> open;
        std::string error;
        ASSERT_TRUE(host.Render(PresetPath(kPresets.string(), preset), tone, {}, cut, error)) << error;
        // The same preset and tone again, with the slope alone overridden to 0 dB/oct, which gives
        // the reference level without the cut.
        ASSERT_TRUE(host.Render(PresetPath(kPresets.string(), preset), tone, {"--param-text", "Post LC Slope=0 dB/oct"},
                                open, error))
            << error;
        // Subtracting the two levels cancels whatever the rest of the chain does to the tone: -10
        // dB open and -34 dB cut make an attenuation of 24 dB. Four steps give 10 log10(1 + 256) =
        // 24.1 dB in theory, so the 3 dB allowed leaves room for the chain's reaction to a changed
        // level.
        const double attenuation = ToneLevelDb(open, below, kSampleRate) - ToneLevelDb(cut, below, kSampleRate);
        EXPECT_NEAR(attenuation, slope, 3.0) << "at " << below << " Hz";
    }
    EXPECT_GT(cabinets, 0);
}

// The figures go to the test's output and, when the run keeps artifacts, beside them.
TEST_F(KordraxPresetsTest, EachPresetKeepsItsRowsAndItsFoldersPromises)
{
    const STable table = Table();
    const CRenderHost host(VST3_RENDER, kBundle.string(), home.Path());
    // Gets one entry per preset in the table's order, because FiguresTable is given both lists
    // together. A render that fails leaves the test before that call, so the lists never reach it
    // with different lengths.
    std::vector<SFigures> figures;
    for (const SPreset& preset : table.presets)
    {
        SCOPED_TRACE(preset.name);
        SFigures f;
        std::string error;
        ASSERT_TRUE(host.Measure(PresetPath(kPresets.string(), preset), f, error)) << error;
        // ADD_FAILURE lets the loop go on, so one run reports the faults of all the presets and
        // still prints the complete table of figures.
        for (const std::string& fault : Faults(preset, f))
            ADD_FAILURE() << fault;
        figures.push_back(f);
    }
    const std::string text = FiguresTable(table.presets, figures);
    std::printf("%s", text.c_str());
    // An empty variable counts as unset; otherwise the file would land in the working directory.
    if (const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR"); artifacts != nullptr && *artifacts != 0)
        std::ofstream(fs::path(artifacts) / "kordrax-preset-figures.md") << text;
}

// The measure's own yardsticks, on signals whose figures are known.
TEST(PresetFiguresTest, TheYardsticksReadKnownSignals)
{
    const std::vector<float> sine = TestSine();
    EXPECT_NEAR(PeakDb(sine), kInputLevel, 0.01);
    // A sine's RMS is its peak divided by the square root of 2, and 20 log10(1 / 1.4142) is -3.01
    // dB. So the sine is set by its peak, while the phrase below has its loudness at kInputLevel.
    EXPECT_NEAR(LoudnessDb(sine, sine.size()), kInputLevel - 3.01, 0.01);
    EXPECT_NEAR(DistortionPercent(sine, kSampleRate), 0.0, 1e-3);
    const std::vector<float> phrase = PluckedStrings();
    EXPECT_NEAR(LoudnessDb(phrase, phrase.size()), kInputLevel, 0.01);
    EXPECT_EQ(phrase, PluckedStrings()); // the same phrase on every run
    // The phrase must peak below full scale, or the input itself would already be over before a
    // preset touches it.
    EXPECT_LT(PeakDb(phrase), 0.0);

    const struct
    {
        // third and fifth are the harmonics' amplitudes relative to the fundamental, and percent
        // is the root of their summed squares: 0.3 and 0.4 give 0.5, or 50 %, and 1/3 and 0.2 give
        // the root of 0.1511, or 38.87 %.
        double third, fifth, percent;
    } harmonics[] = {{0.0, 0.0, 0.0}, {0.05, 0.0, 5.0}, {0.3, 0.4, 50.0}, {1.0 / 3.0, 0.2, 38.87}};
    for (const auto& h : harmonics)
    {
        std::vector<float> tone(2 * kSampleRate);
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            const double phase = 2.0 * M_PI * kSineFrequency * static_cast<double>(n) / kSampleRate;
            // The common factor 0.1 keeps the sum well below full scale and drops out of the
            // result, as distortion is a ratio.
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
    // An infinite upper end means that only too little distortion can break the promise: below, 47
    // passes and 39 fails.
    fuzz.distortion = SDistortionRange{40.0, INFINITY};
    fuzz.loudness = -6.0;
    const struct
    {
        // A reference to one of the two presets above, which therefore have to outlive the table
        // of cases.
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
    // The cases sit on both sides of the limits. The fuzz preset's loudness is judged against its
    // own -6 dB: -8.5 passes and 0 fails, while the clean one passes at 0 and fails at 3.5. A
    // silent output is expected to give two faults, silence and loudness, in that order.
    for (const auto& c : cases)
    {
        const std::vector<std::string> faults = Faults(c.preset, c.figures);
        // The sizes have to agree before the loop uses one index for both lists. The faults are
        // then compared by their beginnings only, so the figures within a message may change
        // freely.
        ASSERT_EQ(faults.size(), c.starts.size()) << c.figures.loudness << " " << c.figures.distortion;
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_EQ(faults[i].rfind(c.starts[i], 0), 0u) << faults[i];
    }
}

TEST(PresetFiguresTest, APresetLeavesOutTheIdentityAndKeepsEverythingElse)
{
    // The state tests three things at once: an escaped quote inside progName must not end the
    // value early, MIDIInputDefault must survive between removed attributes, and the progName of
    // the inner GUI element must stay, as only the root loses its identity.
    const std::string state = R"(<?xml version="1.0"?><Preset version="4" progName="A &quot;B&quot;" )"
                              R"(currentPresetFilePath="x/y.preset" currentPresetFileRoot="0" MIDIInputDefault="1" )"
                              R"(MIDIProgramChangeChannel="-1"><inputParams count="1" p0="0"/><GUI progName="kept"/></Preset>)";
    EXPECT_EQ(StateToPreset(state), R"(<?xml version="1.0"?><Preset version="4" MIDIInputDefault="1">)"
                                    R"(<inputParams count="1" p0="0"/><GUI progName="kept"/></Preset>)");
    // Text without a Preset root gives an empty string.
    EXPECT_EQ(StateToPreset("<Other/>"), "");
}

TEST(KordraxProgramsTest, TheHostsProgramListAndFactoryPresetParameterWalkTheMenusOrder)
{
    const STable table = Table();
    const auto count = static_cast<int32>(table.presets.size());
    CModule module;
    ASSERT_NE(module.getFactory, nullptr);
    const SInstance instance(module);
    ASSERT_NE(instance.controller, nullptr);
    IComponent* component = instance.component;
    IEditController* controller = instance.controller;
    auto* units = Query<IUnitInfo>(controller);
    ASSERT_NE(units, nullptr);

    // A new instance starts from the factory "Default".
    Velmor::Platform::VST3Hosting::CMemoryStream first;
    ASSERT_EQ(component->getState(&first), kResultOk);
    // A state begins with four bytes of length, so the XML starts at the fifth.
    const std::string firstState(first.GetBytes().begin() + 4, first.GetBytes().end());
    EXPECT_EQ(Attribute(firstState, "progName"), "Default");
    EXPECT_EQ(Attribute(firstState, "currentPresetFilePath"), "Factory Presets/Default.preset");

    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, count);
    ParamID presetParam = 0;
    ParameterInfo info{};
    // The break leaves info describing the parameter that was found, and the checks after the loop
    // read it. When none matches, info holds another parameter and the assertion on the title
    // stops the test.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && Narrow(info.title) == "Factory Preset")
        {
            presetParam = info.id;
            break;
        }
    ASSERT_EQ(Narrow(info.title), "Factory Preset");
    // A list of n entries has n - 1 steps between them: 40 presets would make a stepCount of 39.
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
        // The trip through the normalised value must return the exact index; a small rounding
        // error that fell to the neighbouring integer would select another preset.
        EXPECT_EQ(controller->normalizedParamToPlain(presetParam, value), i);
        ASSERT_EQ(controller->getParamStringByValue(presetParam, value, text), kResultOk);
        EXPECT_EQ(Narrow(text), name);
        // The state is read right after this call, so the preset has to be loaded by the time
        // setParamNormalized returns.
        ASSERT_EQ(controller->setParamNormalized(presetParam, value), kResultOk);
        Velmor::Platform::VST3Hosting::CMemoryStream state;
        ASSERT_EQ(component->getState(&state), kResultOk);
        EXPECT_EQ(Attribute(std::string(state.GetBytes().begin() + 4, state.GetBytes().end()), "progName"), name);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(presetParam), value);
    }
    String128 text{};
    // Valid indices end at count - 1, so count is the first that must be refused.
    EXPECT_EQ(units->getProgramName(list.id, count, text), kResultFalse);

    // Gives back the reference that Query took, while the instance is still alive.
    units->release();
}

/** A state's text (after its length) as the component writes it. */
std::string StateText(IComponent& component)
{
    Velmor::Platform::VST3Hosting::CMemoryStream state;
    EXPECT_EQ(component.getState(&state), kResultOk);
    return std::string(state.GetBytes().begin() + 4, state.GetBytes().end());
}

// Builds the layout StateText skips over: four bytes of length in the machine's byte order, then
// the text without a terminator, so "<Other/>" makes 12 bytes with a length of 8. A failed
// assertion returns from this helper only, and the calling test carries on.
void SetStateText(IComponent& component, const std::string& text)
{
    std::vector<char> bytes(4);
    const auto n = static_cast<std::int32_t>(text.size());
    std::memcpy(bytes.data(), &n, sizeof n);
    bytes.insert(bytes.end(), text.begin(), text.end());
    Velmor::Platform::VST3Hosting::CMemoryStream stream(std::move(bytes));
    ASSERT_EQ(component.setState(&stream), kResultOk);
}

// A state saved before the factory presets existed names none: the "Factory Preset" parameter
// shows none, not the first in the menu, and a host that writes back what it read loads nothing
// over the restored sound. A state of today's still names its preset.
TEST(KordraxProgramsTest, AStateThatNamesNoFactoryPresetShowsNoneAndAnEchoLoadsNothing)
{
    CModule module;
    const SInstance instance(module);
    ASSERT_NE(instance.controller, nullptr);
    ParamID presetParam = 0;
    ParamID drive = 0;
    // Both ids are needed, so the loop runs through all the parameters and does not stop at the
    // first match.
    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (instance.controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if (Narrow(info.title) == "Factory Preset")
            presetParam = info.id;
        if (Narrow(info.title) == "Drive")
            drive = info.id;
    }
    // Reads the parameter anew on each call, because the text has to follow the states set in
    // between.
    auto shown = [&] {
        String128 text{};
        EXPECT_EQ(instance.controller->getParamStringByValue(
                      presetParam, instance.controller->getParamNormalized(presetParam), text),
                  kResultOk);
        return Narrow(text);
    };
    // Taken before Drive is moved, so that restoring it at the end must both name the preset again
    // and change Drive back.
    const std::string today = StateText(*instance.component);
    ASSERT_EQ(shown(), "Default");

    // The same sound with another Drive, less the preset's identity, as the older states read.
    ASSERT_EQ(instance.controller->setParamNormalized(drive, 0.5), kResultOk);
    const std::string older = StateToPreset(StateText(*instance.component));
    // Makes sure that the identity really is gone; with it still in place the state would name a
    // preset and the checks below would test nothing.
    ASSERT_EQ(older.find("currentPresetFilePath"), std::string::npos);
    SetStateText(*instance.component, older);
    EXPECT_EQ(shown(), "");
    // The host's echo: the value just read is written back unchanged. If that counted as choosing
    // a program, a preset would load and Drive would leave the 0.5 that marks the restored sound.
    const ParamValue none = instance.controller->getParamNormalized(presetParam);
    ASSERT_EQ(instance.controller->setParamNormalized(presetParam, none), kResultOk);
    EXPECT_DOUBLE_EQ(instance.controller->getParamNormalized(drive), 0.5) << "the echo loaded a preset";
    EXPECT_EQ(shown(), "");

    SetStateText(*instance.component, today);
    EXPECT_EQ(shown(), "Default");
    // Shows that the sound came back and not just the name, since Drive no longer holds the value
    // set above.
    EXPECT_NE(instance.controller->getParamNormalized(drive), 0.5);
}

} // namespace
