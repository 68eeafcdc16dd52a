/*
 * Tests the way from a model file on disk to live objects in a skin model. The plug-in's counts,
 * names and paths become defines for the file's text; a pre-parse finds which plug-in and shared
 * objects the file refers to; these are exposed, and only then are the file's own objects built
 * and linked. The loading tests call the loader directly and inspect its model and log, while the
 * holder tests go through CAudioPluginModel, which loads on its own thread and drops a model whose
 * file logged an error.
 */
#include "Velmor/Audio/Plugin/Model/PluginModelLoading.h"

#include "Common/Velmor/Audio/Plugin/PluginModelTestSupport.h"
#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/ICustomAppModel.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace Velmor::Audio::Plugin
{
namespace
{

using IConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
using IParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

// Copies the named defines into a map that can be compared as a whole. A define that was not set
// becomes nullopt, which keeps it apart from one set to an empty text.
std::map<std::string, std::optional<std::string>> Read(const Containers::CNamedAttributes& defines,
                                                       std::initializer_list<const char*> names)
{
    std::map<std::string, std::optional<std::string>> values;
    for (const char* name : names)
    {
        const char* value = defines.GetValue(name);
        values[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    return values;
}

// Both halves of the test below read exactly these names. The expected map must list the same
// ones, because the maps are compared key by key; a new define goes unchecked until it is added to
// both.
const std::initializer_list<const char*> kDefineNames = {"PLUGIN_AUDIO_INPUTS_COUNT",
                                                         "PLUGIN_AUDIO_OUTPUTS_COUNT",
                                                         "PLUGIN_NAME",
                                                         "PLUGIN_VERSION",
                                                         "PLUGIN_COPYRIGHT",
                                                         "PLUGIN_MANUFACTURER",
                                                         "PLUGIN_USER_DOCUMENTS_PATH",
                                                         "PLUGIN_DATA_PATH",
                                                         "PLUGIN_INPUT_PARAMS_COUNT",
                                                         "PLUGIN_INPUT_STRINGS_COUNT",
                                                         "PLUGIN_INPUT_CURVES_COUNT",
                                                         "PLUGIN_INPUT_SURFACES_COUNT",
                                                         "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT",
                                                         "PLUGIN_OUTPUT_PARAMS_COUNT",
                                                         "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT",
                                                         "PLUGIN_OUTPUT_STRINGS_COUNT",
                                                         "PLUGIN_OUTPUT_CURVES_COUNT",
                                                         "PLUGIN_OUTPUT_SURFACES_COUNT",
                                                         "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT"};

TEST(SetPluginModelDefines, DescribesWhatTheRecordHoldsAndCountsMissingListsAsZero)
{
    Velmor::Testing::CTemporaryFolder folder;
    Testing::CTestPaths paths(folder.Path());
    Testing::CPluginSources sources;
    DSP::CProcessInfo process(1, 2);
    DSP::CFilterProductInfo product("Maker", "Product", "1.2.3", "(c) Maker");
    sources.record.Edit().processInfo = &process;
    sources.record.Edit().productInfo = &product;
    sources.record.Edit().dataPath = &paths;
    Containers::CNamedAttributes full;
    SetPluginModelDefines(sources.record, full);
    // All values are text, the counts included. The process information (1, 2) gives "1" input and
    // "2" outputs, and lists the sources lack, such as curves, come out as "0" instead of being
    // absent.
    const std::map<std::string, std::optional<std::string>> expected = {
        {"PLUGIN_AUDIO_INPUTS_COUNT", "1"},
        {"PLUGIN_AUDIO_OUTPUTS_COUNT", "2"},
        {"PLUGIN_NAME", "Product"},
        {"PLUGIN_VERSION", "1.2.3"},
        {"PLUGIN_COPYRIGHT", "(c) Maker"},
        {"PLUGIN_MANUFACTURER", "Maker"},
        {"PLUGIN_USER_DOCUMENTS_PATH", paths.GetUserDataFolderPath()},
        {"PLUGIN_DATA_PATH", paths.GetDataFolderPath()},
        {"PLUGIN_INPUT_PARAMS_COUNT", "4"},
        {"PLUGIN_INPUT_STRINGS_COUNT", "1"},
        {"PLUGIN_INPUT_CURVES_COUNT", "0"},
        {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "2"},
        {"PLUGIN_OUTPUT_PARAMS_COUNT", "2"},
        {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "1"},
        {"PLUGIN_OUTPUT_STRINGS_COUNT", "1"},
        {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},
        {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"}};
    EXPECT_EQ(Read(full, kDefineNames), expected);

    // An empty record: no audio, product or path defines at all, every count "0".
    Containers::CNamedAttributes bare;
    SetPluginModelDefines(CGUIConnections(), bare);
    for (const auto& [name, value] : Read(bare, kDefineNames))
    {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. PLUGIN_INPUT_PARAMS_COUNT passes and must be "0"; PLUGIN_AUDIO_INPUTS_COUNT also
        // contains _COUNT but has the excluded prefix, so it must be absent.
        if (std::string(name).find("_COUNT") != std::string::npos && name.rfind("PLUGIN_AUDIO", 0) != 0)
            EXPECT_EQ(value, std::optional<std::string>("0")) << name;
        else
            EXPECT_EQ(value, std::nullopt) << name;
    }
}

class PluginModelLoadingTest : public ::testing::Test
{
protected:
    // The temporary stream closes at the end of its statement, so the file is complete before its
    // path is returned. Writing the same name again replaces the earlier text.
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder.Path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Loads into the fixture's model and log with both listeners attached. A shared model and a
    // customization are passed only by the tests that are about them.
    bool Load(const std::string& path, AppEngine::ISkinModel* shared = nullptr,
              RegisterPluginModelObjects customize = nullptr)
    {
        return LoadPluginModel(path.c_str(), test.model, sources.record, test.log, &first, &second, shared, nullptr,
                               customize);
    }
    int Errors() const { return test.log.GetMessageCount(CoreUtilities::CMemMessageLog::Error); }

    Velmor::Testing::CTemporaryFolder folder;
    Testing::CPluginSources sources;
    Testing::CTestModel test;
    Velmor::Testing::CFunctionCommand first, second;
};

TEST_F(PluginModelLoadingTest, ThePluginObjectsTheFileRefersToAreMadeBeforeItsOwn)
{
    // The define in the first PARAM is replaced by the number of inputs, 4, although the link
    // makes only one of those inputs an object.
    const std::string path = Write("model.model", R"(<MODEL>
  <PARAM id="inputs" max="100" default="$PLUGIN_INPUT_PARAMS_COUNT$"/>
  <PARAM id="tone" max="1" persistent="1"/>
  <PARAM_LINK from="dsp.input3" to="tone"/>
</MODEL>)");
    ASSERT_TRUE(Load(path)) << test.log.GetMessageCount();
    EXPECT_EQ(Errors(), 0);
    for (const char* id : {"dsp.input3", "inputs", "midi.last_message", "tone"})
        EXPECT_TRUE(test.Has(id)) << id;
    // The sources could supply these too; they are absent because the file does not name them. The
    // switch of dsp.input3 does not come along with it either.
    for (const char* id : {"dsp.input0", "dsp.input2", "dsp.input3.paused", "dsp.sample_rate", "midi.input3.cc"})
        EXPECT_FALSE(test.Has(id)) << id;
    EXPECT_EQ(test.Find<IConstParam>("inputs")->GetValue(), 4.0); // the count of all inputs
    EXPECT_EQ(test.Find<IConstParam>("tone")->GetValue(), 0.5);   // linked at the build

    // The processing's change reaches the file's object through the proxy at the next tick.
    sources.inputs.params[3]->SetValue(0.75);
    test.TickAll();
    EXPECT_EQ(test.Find<IConstParam>("tone")->GetValue(), 0.75);
    // Cleared so that only the edit below is counted.
    first.runs = second.runs = 0;
    // And an edit made in the model reaches the processing and the listeners at once.
    test.Find<IParam>("dsp.input3")->SetValue(0.25);
    EXPECT_EQ(sources.inputs.params[3]->GetValue(), 0.25);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
}

TEST_F(PluginModelLoadingTest, TheSharedModelsObjectsAreImportedWhenTheFileRefersToThem)
{
    Testing::CTestModel shared;
    // The model's name becomes the prefix of its imported objects: level is reached as
    // shared.level.
    shared.model.SetName("shared");
    for (const char* id : {"level", "other"})
    {
        ASSERT_TRUE(shared.model.AddCaptureParam(id, new DataModel::Objects::CCaptureParam(), nullptr, true));
        // Both objects are exposed, so "other" stays out only because the file does not refer to
        // it.
        ASSERT_TRUE(shared.model.AddExposedObject(id, nullptr));
    }
    const std::string path = Write("model.model", R"(<MODEL>
  <PARAM id="mirror"/>
  <PARAM_LINK from="shared.level" to="mirror"/>
</MODEL>)");
    ASSERT_TRUE(Load(path, &shared.model));
    EXPECT_TRUE(test.Has("shared.level"));
    EXPECT_FALSE(test.Has("shared.other"));
    // Needed by hand because shared is a local of this test and is destroyed before the fixture's
    // model.
    test.model.Clear(); // before the shared model, whose objects it borrows
}

TEST_F(PluginModelLoadingTest, TheCustomizationRunsBeforeThePreParse)
{
    // Static, so the lambda below can write to it without a capture.
    static std::string seenPath;
    const std::string path = Write("model.model", R"(<MODEL><PARAM id="$WHO$"/></MODEL>)");
    ASSERT_TRUE(Load(path, nullptr, [](AppEngine::ICustomAppModel& model, const char* file) {
        // Turns the id $WHO$ into "product". It has to be set before the file's text is read, or
        // the object would not get that id.
        model.SetDefine("WHO", "product");
        seenPath = file;
    }));
    EXPECT_TRUE(test.Has("product"));
    EXPECT_EQ(seenPath, path);
}

TEST_F(PluginModelLoadingTest, FilesThatDoNotParseLogAnErrorAndExposeNothingBeyondThePreParse)
{
    struct Case
    {
        // The first two texts fail before any plug-in object is exposed. The third is well formed,
        // so its pre-parse gets through and dsp.input0 exists even though the load logs an error.
        const char* text;
        bool result;
        bool exposed; // dsp.input0 made
    } cases[] = {
        {"<MODEL><PARAM_LINK from='dsp.input0' to='x'/>", false, false},       // cut short: the pre-parse fails
        {"<SKIN><PARAM_LINK from='dsp.input0' to='x'/></SKIN>", false, false}, // not a model
        {"<MODEL><PARAM_LINK from='dsp.input0' to='nothing'/></MODEL>", false, true},
    };
    for (const Case& c : cases)
    {
        // Each case has its own model and log, so neither the error count nor dsp.input0 can be
        // left over from the case before.
        Testing::CTestModel model;
        const std::string path = Write("model.model", c.text);
        EXPECT_EQ(LoadPluginModel(path.c_str(), model.model, sources.record, model.log, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
                  c.result)
            << c.text;
        EXPECT_GT(model.log.GetMessageCount(CoreUtilities::CMemMessageLog::Error), 0) << c.text;
        EXPECT_EQ(model.Has("dsp.input0"), c.exposed) << c.text;
    }
}

/** The holder with the model language as its loader, on its own loader thread. */
class PluginModelHolderTest : public ::testing::Test
{
protected:
    PluginModelHolderTest()
    {
        paths.AddModelFiles();
        // Written after AddModelFiles, so this is the text the shared file ends up with. Its id is
        // the prefix the main file uses in shared.level.
        std::ofstream(paths.sharedModel) << "<MODEL id='shared'><PARAM id='level' exposed='1'/></MODEL>";
        sources.record.Edit().dataPath = &paths;
    }

    // Must stay ahead of paths, whose initializer already calls folder.Path().
    Velmor::Testing::CTemporaryFolder folder;
    Testing::CTestPaths paths{folder.Path()};
    Testing::CPluginSources sources;
};

TEST_F(PluginModelHolderTest, ModelFilesLoadAndAFileWithAnErrorIsDroppedWhole)
{
    // One link reaches into the shared model and one into the plug-in's inputs, so a single load
    // has to bring in both kinds of foreign object.
    std::ofstream(paths.model) << "<MODEL><PARAM id='gain' persistent='1'/>"
                                  "<PARAM_LINK from='shared.level' to='gain'/><PARAM_LINK from='dsp.input0' to='gain'/>"
                                  "</MODEL>";
    {
        CAudioPluginModel holder;
        // Setting the connections is all it takes to get the files loaded; the models are asked
        // for right after it.
        holder.SetConnections(&sources.record);
        ASSERT_NE(holder.GetModel(), nullptr);
        ASSERT_NE(holder.GetSharedModel(), nullptr);
        EXPECT_EQ(holder.GetGlobalModel(), nullptr); // "model" is no model file: dropped
        bool made = false;
        // The objects are looked up on the loader thread, where the model was built. The result
        // comes back through made, captured by reference, so RunOn has to finish the lambda before
        // made is checked.
        Testing::RunOn(*holder.GetLoaderThread(), [&] {
            const auto& objects = holder.GetModel()->GetObjects();
            // The last term checks the limit as well: dsp.input1 is not named in the file and must
            // not exist.
            made = objects.GetObject("gain") != nullptr && objects.GetObject("shared.level") != nullptr &&
                   objects.GetObject("dsp.input0") != nullptr && objects.GetObject("dsp.input1") == nullptr;
        });
        EXPECT_TRUE(made);
    }
    // An unknown id logs an error although both passes succeed: the plug-in runs without a model.
    std::ofstream(paths.model) << "<MODEL><PARAM id='gain'/><PARAM_LINK from='nothing' to='gain'/></MODEL>";
    // A new holder, created after the file was rewritten; the first one is already gone with its
    // block.
    CAudioPluginModel holder;
    holder.SetConnections(&sources.record);
    EXPECT_EQ(holder.GetModel(), nullptr);
    // Files are dropped one by one: the error in the main file leaves the shared model loaded.
    EXPECT_NE(holder.GetSharedModel(), nullptr);
}

} // namespace
} // namespace Velmor::Audio::Plugin
