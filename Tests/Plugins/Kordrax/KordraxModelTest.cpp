// The product's plug-in with model files of a fixture data folder.
#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

using IParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

// Names plug-in objects by id and keeps one parameter of its own in the state.
constexpr const char* kModelFile = R"(<MODEL>
  <PARAM id="memory" max="1" default="0.25" persistent="1"/>
  <PARAM id="watched" max="1"/>
  <PARAM id="reduction" min="-60" max="0"/>
  <PARAM id="cc" max="127"/>
  <PARAM_LINK from="dsp.input2" to="watched"/>
  <PARAM_LINK from="dsp.private_output0" to="reduction"/>
  <PARAM_LINK from="midi.input2.cc" to="cc"/>
</MODEL>)";

// Fixture that builds a complete plug-in around a model file in a temporary folder. Create has to
// come first: the other methods dereference internals, which stays null until then. A test may
// call Create again to get a fresh instance in the same folder, and so compare two instances under
// equal conditions.
class KordraxModelTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order of declaration, so outputs and adapters would go
    // before internals, which was given pointers to both. Resetting internals here ends it while
    // they still exist.
    ~KordraxModelTest() override { internals.reset(); }

    /** A new instance; without a text there is no model file. */
    void Create(const char* modelText)
    {
        // Same order as in the destructor: the old instance goes before the adapters it is
        // connected to, and before its model file is replaced.
        internals.reset();
        adapters.reset();
        outputs.reset();
        std::filesystem::create_directories(config.paths.modelFolder);
        // Plain concatenation, so modelFolder must already end in a separator.
        config.paths.model = config.paths.modelFolder + "model.model";
        // A file left by an earlier Create would otherwise still be there when modelText is null.
        std::filesystem::remove(config.paths.model);
        // The stream is a temporary, closed at the end of this statement, so the text is fully
        // written before the plug-in is constructed below.
        if (modelText != nullptr)
            std::ofstream(config.paths.model) << modelText;
        CAudioPluginCreationInfo info;
        PluginsFilters::CKordrax::CConfig product;
        product.channelsCount = 1;
        product.metersEnabled = true; // as the bundle: the meters are its outputs
        info.filter = new PluginsFilters::CKordrax(product);
        internals = std::make_unique<CAudioPluginInternalsBase>(info, "Test", config);
        // The adapters are built from the parameter lists of the new instance, so they can only
        // follow its construction; connecting them comes last.
        adapters = std::make_unique<Testing::CAdapters>(internals->GetInputParamsInfo());
        outputs = std::make_unique<Testing::CAdapters>(internals->GetOutputParamsInfo());
        internals->SetHostConnections(adapters.get(), outputs.get(), nullptr, nullptr);
    }

    AppEngine::ISkinModel* Model() { return internals->GetPluginModel().GetModel(); }

    /** Runs f(model) on the model's thread. */
    template <class F>
    void OnModel(F&& f)
    {
        // The callers capture locals by reference and read them right after this returns, so the
        // call must have finished by then. Model() is dereferenced without a check: use this only
        // where a model was loaded.
        Testing::RunOn(*internals->GetPluginModel().GetLoaderThread(), [&] { f(*Model()); });
    }
    double Memory()
    {
        // Starts at a value none of the tests expect, so a read that never took place shows up.
        double value = -1.0;
        OnModel([&](AppEngine::ISkinModel& model) {
            value = Runtime::QueryInterfaceAs<IParam>(*model.GetObjects().GetObject("memory"))->GetValue();
        });
        return value;
    }
    void SetMemory(double value)
    {
        OnModel([&](AppEngine::ISkinModel& model) {
            Runtime::QueryInterfaceAs<IParam>(*model.GetObjects().GetObject("memory"))->SetValue(value);
        });
    }
    /** Output of a few blocks of a sine at 48 kHz, the drive turned up. */
    std::vector<float> Render()
    {
        constexpr int kBlock = 256;
        DSP::CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = kBlock;
        setup.variationsCount = 2;
        internals->SetupProcessing(setup, 48000.0);
        adapters->GetItem(2).SetValue(adapters->GetItem(2).GetInfo().GetMaxValue());
        std::vector<float> in(kBlock), out(kBlock), rendered;
        for (int block = 0; block < 8; ++block)
        {
            // The phase runs on across blocks: block 1 starts at sample 256, at 0.03 · 256 = 7.68
            // radians, so there is no jump at a block's edge. The peak is 0.5 and the frequency
            // about 229 Hz.
            for (int i = 0; i < kBlock; ++i)
                in[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(0.03 * (block * kBlock + i)));
            internals->BeginProcessCall();
            internals->AdvanceEditGestures(kBlock);
            DSP::CAudioStream inStream(in.data(), kBlock);
            DSP::CAudioStream outStream(out.data(), kBlock);
            DSP::CAudioStreams inputs(1, &inStream);
            // Hides the fixture's member of the same name for the rest of the loop body.
            DSP::CAudioStreams outputs(1, &outStream);
            DSP::CProcessContext context;
            context.inputs = &inputs;
            context.outputs = &outputs;
            context.samplesCount = kBlock;
            // Fetched before processing because the context hands it to the filter, and applied
            // only after processing. It may be null, hence the check below.
            DSP::CFilterPropertiesVariations* variations = internals->UpdateInputs(kBlock);
            context.variations = variations;
            internals->LockProcessing();
            internals->GetBypassManager().Process(context);
            internals->UnlockProcessing();
            internals->AdvanceOutputSync(kBlock);
            if (variations != nullptr)
                variations->ApplyChanges(true);
            internals->EndProcessCall();
            // The out buffer is reused by the next block, so its samples are copied away here.
            rendered.insert(rendered.end(), out.begin(), out.end());
        }
        return rendered;
    }
    std::string State()
    {
        Serialization::CXmlDataObject document("Preset");
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. If printing
        // leaves text null, the result is an empty string.
        EXPECT_TRUE(internals->SerializeState(document));
        char* text = nullptr;
        EXPECT_TRUE(document.Print(text));
        const std::string printed = text != nullptr ? text : "";
        delete[] text;
        return printed;
    }

    // Declared before config, which is initialised from its path, and therefore destroyed after
    // everything that uses the folder.
    Velmor::Testing::CTemporaryFolder folder;
    Testing::CTestConfig config{folder.Path()};
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<Testing::CAdapters> adapters;
    std::unique_ptr<Testing::CAdapters> outputs;
};

TEST_F(KordraxModelTest, ThePluginObjectsMadeAreExactlyThoseTheFileNames)
{
    Create(kModelFile);
    ASSERT_NE(Model(), nullptr);
    std::set<std::string> made;
    OnModel([&](AppEngine::ISkinModel& model) {
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            model.GetObjects().CreateNamesIterator());
        for (names->First(); !names->IsDone(); names->Next())
        {
            const std::string id = names->GetValue();
            // Keeps ids that start with either prefix; the model's own parameters, such as
            // "memory", are left out.
            if (id.rfind("dsp.", 0) == 0 || id.rfind("midi.", 0) == 0)
                made.insert(id);
        }
    });
    // "midi.last_message" is expected although the text does not name it.
    EXPECT_EQ(made,
              (std::set<std::string>{"dsp.input2", "dsp.private_output0", "midi.input2.cc", "midi.last_message"}));

    // The link follows the host's parameter on the model's thread.
    adapters->GetItem(2).SetValue(adapters->GetItem(2).GetInfo().GetMaxValue());
    double watched = -1.0;
    // Polls because the change arrives asynchronously: up to 200 waits of 10 ms, about two
    // seconds, ending as soon as the value is there.
    for (int wait = 0; wait < 200 && watched != 1.0; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        OnModel([&](AppEngine::ISkinModel& model) {
            watched = Runtime::QueryInterfaceAs<IParam>(*model.GetObjects().GetObject("watched"))->GetValue();
        });
    }
    EXPECT_EQ(watched, 1.0);
}

TEST_F(KordraxModelTest, APersistentModelParameterTravelsWithTheStateAndPresets)
{
    Create(kModelFile);
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Memory(), 0.25);
    // Differs from the default of 0.25, so a restored value cannot be mistaken for a reset one.
    SetMemory(0.8);
    Serialization::CXmlDataObject state("Preset");
    ASSERT_TRUE(internals->SerializeState(state));
    char* text = nullptr;
    ASSERT_TRUE(state.Print(text));
    EXPECT_NE(std::string(text).find("<model"), std::string::npos) << text;
    delete[] text;

    // Moved away from the saved value, so that 0.8 afterwards can only come from the state. The
    // preset below is checked the same way, with 0.5.
    SetMemory(0.1);
    ASSERT_TRUE(internals->DeSerializeState(state));
    EXPECT_EQ(Memory(), 0.8);

    const std::string preset = config.paths.user + "Memory.preset";
    ASSERT_TRUE(internals->SavePresetFile(preset.c_str(), nullptr));
    SetMemory(0.5);
    ASSERT_TRUE(internals->LoadPresetFile(preset.c_str(), nullptr));
    EXPECT_EQ(Memory(), 0.8);
}

TEST_F(KordraxModelTest, AFileWithAnErrorIsDroppedAndThePluginIsAsWithoutAModel)
{
    // The link's target is not declared. The valid parameter beside it does not survive either:
    // the whole model is dropped.
    Create("<MODEL><PARAM id='memory' persistent='1'/><PARAM_LINK from='dsp.input2' to='nowhere'/></MODEL>");
    EXPECT_EQ(Model(), nullptr);
    // Taken before Render, which changes a parameter; the second instance below keeps the same
    // order, so the states are comparable.
    const std::string withBrokenModel = State();
    const std::vector<float> soundWithBrokenModel = Render();
    Create(nullptr);
    EXPECT_EQ(Model(), nullptr);
    EXPECT_EQ(State(), withBrokenModel);
    const std::vector<float> sound = Render();
    // Exact equality of every sample, with no tolerance. Two silent renderings would pass this
    // too, which the next check rules out.
    EXPECT_EQ(sound, soundWithBrokenModel);
    EXPECT_GT(*std::max_element(sound.begin(), sound.end()), 0.01f); // something was rendered
}

} // namespace
} // namespace Velmor::Audio::Plugin
