/*
 * Checks how a hosted plug-in's impulse response is captured, saved and used. Two tests set a
 * processor up, hand it to the capture with the same block size and rate, and look at the samples:
 * one follows them into files, the other plays them through a convolver and compares the result
 * with the plug-in's own output. The last test drives the same capture through an action, which
 * finds the plug-in and the settings by id in a small fake model and must be connected before it
 * is executed. That test also sets the VST3 plug-in folders, which live outside it, and empties
 * them at its end.
 */
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/PluginHost/ImpulseCapture.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"

#include "BlockStreams.h"
#include "Support/CTemporaryFolder.h"

#include "Platform/Convolver/TwoStageFFTConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace Velmor::Audio::PluginHost
{
namespace
{

using TempFolder = ::Velmor::Testing::CTemporaryFolder;

// Sets only the block size and the rate; the channel counts keep the defaults of the setup
// structure. The capturing tests pass the same two values on to CaptureImpulseResponse, so both
// agree on the block length.
void Prepare(Plugin::IAudioProcessor& processor, int blockSize, double rate)
{
    DSP::CProcessSetup setup;
    setup.maxBlockSize = blockSize;
    processor.Setup(setup, rate);
}

TEST(ImpulseCapture, CapturesTheFixturesDelayedGainTrimmed)
{
    // The 32 hex digits of the id fill these 16 bytes completely. There is no room for a
    // terminator, so the array must not be used as a string.
    char classId[16];
    ASSERT_TRUE(VST3Host::ClassIdFromString("11A2B3C4D5E6F708192A3B4C5D6E7F80", classId));
    std::unique_ptr<VST3Host::CVST3PluginAdapter> adapter(VST3Host::CVST3PluginAdapter::Create(HOST_FIXTURE_VST3, classId));
    ASSERT_NE(adapter, nullptr);
    Prepare(adapter->GetProcessor(), 256, 48000.0);
    std::unique_ptr<Audio::CAudioData> capture = CaptureImpulseResponse(adapter->GetProcessor(), 256, 48000.0);
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->GetChannelsCount(), 1);
    // Seven samples of latency plus the impulse itself make eight: the silence after the last
    // sounding sample is cut, while the delay before it is kept.
    ASSERT_EQ(capture->GetSamplesCount(), 8);
    const float* samples = capture->GetChannel(0).GetData();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(samples[i], i == 7 ? 0.5f : 0.0f) << i;

    TempFolder folder;
    // Takes the first capture name. The stream is a temporary, so the file is already written and
    // closed when the next statement runs.
    std::ofstream(folder / "IRCapture1.wav") << "an earlier capture";
    const std::string first = SaveImpulseCapture(*capture, folder.Path());
    const std::string second = SaveImpulseCapture(*capture, folder.Path());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, folder / "IRCapture1.wav");
    EXPECT_NE(first, second);
    // Reading the text back shows that the occupied file was not overwritten, which the differing
    // names alone would not prove.
    std::ifstream kept(folder / "IRCapture1.wav");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an earlier capture");
    std::unique_ptr<Audio::CAudioData> loaded(Audio::CAudioData::LoadFromFile(first.c_str(), nullptr, 0.0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSamplesCount(), 8);
    EXPECT_EQ(loaded->GetChannel(0).GetData()[7], 0.5f);

    // A capture that cannot be saved says so and leaves nothing behind.
    EXPECT_TRUE(SaveImpulseCapture(*capture, folder / "missing-folder").empty());
    // Rate and channel count are filled in, so the missing samples are what the save has to
    // refuse.
    Audio::CAudioData empty;
    empty.SetSampleRate(48000.0);
    empty.SetChannelsCount(1);
    // Counts the folder's entries up to the end iterator that {} stands for. The same count after
    // the refused save means that no partial file was left.
    const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    EXPECT_TRUE(SaveImpulseCapture(empty, folder.Path()).empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), before);
}

// The captured response of a linear plug-in, convolved with noise by our convolver, is what the
// plug-in itself makes of that noise.
TEST(ImpulseCapture, MaFreeversResponseReproducesItsOutput)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const char* path = "/usr/lib/vst/MaFreeverb-vst.so";
    // The plug-in has to be installed at this path for the test to run.
    std::unique_ptr<VSTHost::CVSTPluginAdapter> capturer(VSTHost::CVSTPluginAdapter::Create(path, 0));
    ASSERT_NE(capturer, nullptr);
    Prepare(capturer->GetProcessor(), kBlock, kRate);
    std::unique_ptr<Audio::CAudioData> capture = CaptureImpulseResponse(capturer->GetProcessor(), kBlock, kRate);
    ASSERT_NE(capture, nullptr);
    // Demands a real reverb tail; a response of a few samples would make the comparison below
    // nearly trivial.
    ASSERT_GT(capture->GetSamplesCount(), 1000);

    // 48 blocks of 512 are 24576 samples, about half a second at 48 kHz. Being a whole number of
    // blocks, the length keeps the copies in the processing loop within the vectors.
    constexpr int kLength = 48 * kBlock;
    std::vector<float> noise(kLength);
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (float& sample : noise)
        sample = uniform(random);

    // A second instance starts without the tail that the capture left in the first one; leftover
    // reverb would add to the output and spoil the comparison.
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(VSTHost::CVSTPluginAdapter::Create(path, 0));
    ASSERT_NE(plugin, nullptr);
    Prepare(plugin->GetProcessor(), kBlock, kRate);
    std::vector<float> expected(kLength);
    for (int start = 0; start < kLength; start += kBlock)
    {
        Testing::CBlockStreams in(1, kBlock), out(1, kBlock);
        std::copy(noise.begin() + start, noise.begin() + start + kBlock, in[0].begin());
        plugin->GetProcessor().Process(Testing::MakeContext(&in, &out, kBlock));
        std::copy(out[0].begin(), out[0].end(), expected.begin() + start);
    }

    Platform::Convolver::TwoStageFFTConvolver convolver;
    // The head partition is 512 samples and the tail partition 8 * 512 = 4096. The convolver is
    // then given the whole noise in one call, unlike the plug-in, which gets it block by block.
    ASSERT_TRUE(convolver.Init(kBlock, 8 * kBlock, capture->GetChannel(0).GetData(),
                               static_cast<int>(capture->GetSamplesCount()), 1));
    std::vector<float> convolved(kLength);
    convolver.Process(noise.data(), convolved.data(), kLength);
    // Sums energies in double over samples compared at equal positions, so a delay added by the
    // convolver would also count as error.
    double signal = 0.0, error = 0.0;
    for (int i = 0; i < kLength; ++i)
    {
        signal += double(expected[i]) * expected[i];
        error += double(expected[i] - convolved[i]) * (expected[i] - convolved[i]);
    }
    // Guards the division below and keeps two silent outputs from passing as equal.
    ASSERT_GT(signal, 0.0);
    // -60 dB is an energy ratio of one millionth: for a signal energy of 100 the error must stay
    // below 0.0001. An error of exactly zero gives minus infinity and passes too.
    EXPECT_LT(10.0 * std::log10(error / signal), -60.0);
}

} // namespace
} // namespace Velmor::Audio::PluginHost

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/PluginHost/CCapturePluginAsImpulseAction.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/Runtime/CDynamicObject.h"

#include <map>

namespace Velmor::Audio::PluginHost
{
namespace
{

class CModel final : public AppEngine::IAppModelConnect
{
public:
    // Takes ownership of the object. Adding an id a second time deletes the object held under it
    // before.
    void Add(const std::string& id, Runtime::IDynamicObject* object) { mObjects[id].reset(object); }
    Runtime::IDynamicObject* FindObject(const char* id) override
    {
        // The id becomes a std::string for the search, so it must not be null. An unknown id
        // answers null, which the failing lookup at the end of the test relies on.
        auto found = mObjects.find(id);
        return found == mObjects.end() ? nullptr : found->second.get();
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
    std::map<std::string, std::unique_ptr<Runtime::IDynamicObject>> mObjects;
};

// Keeps the texts in the order they arrive and drops the other arguments, so the test can check
// messages by index.
class CLog final : public Core::IMessageLog
{
public:
    void Log(int, const char* text, unsigned) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// The action captures a second instance of the slot's plug-in, with its state, into the next
// unused file; lookups that fail are named in the log.
TEST(CCapturePluginAsImpulseAction, CapturesTheSlotsPluginIntoTheNextFile)
{
    TempFolder root;
    const std::string plugins = root.MakeFolder("plugins");
    // A VST3 plug-in may be a bundle folder, which is copied with its contents only under the
    // recursive option.
    std::filesystem::copy(HOST_FIXTURE_VST3, plugins + "/HostFixture.vst3", std::filesystem::copy_options::recursive);
    SetPluginFolders(EPluginFormat::VST3, {plugins});
    VST3Host::CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(plugins + "/HostFixture.vst3", "11A2B3C4D5E6F708192A3B4C5D6E7F80"));
    // The slot runs with blocks of 128, while the action is given 64 through its own parameter.
    value.Init(DSP::CAudioInitSetup{48000.0, 128, 1, 1, 0, 0});
    value.GetPlugin()->GetProcessor().SetParamValue(0, 0.5); // gain 0.25

    DataModel::Objects::CCaptureCustomProperty property;
    property.SetValue(value);
    DataModel::Objects::CCaptureParam rate, block;
    // The maximum is raised first so that the value set next lies within the range.
    rate.GetInfoObject().SetMaxValue(192000.0);
    rate.SetValue(48000.0);
    block.GetInfoObject().SetMaxValue(8192.0);
    block.SetValue(64.0);
    DataModel::CDynamicObjectContext context;
    // Declared after the objects its entries refer to, so it is destroyed before them.
    CModel model;
    model.Add("slot", DataModel::CreateConstObjectDynamicObject(context, &property, false, 0));
    model.Add("rate", DataModel::CreateConstObjectDynamicObject(context, &rate, false, 0));
    model.Add("block", DataModel::CreateConstObjectDynamicObject(context, &block, false, 0));

    CCapturePluginAsImpulseAction action;
    CLog log;
    action.SetMessageLog(&log);
    action.SetPluginPropertyId("slot");
    action.SetSampleRateParamId("rate");
    action.SetMaxBlockSizeParamId("block");
    action.SetCaptureFolder(root.Path());
    // The ids are resolved here, so they have to be set before this call.
    ASSERT_TRUE(action.ConnectToModel(model));
    EXPECT_TRUE(log.messages.empty());
    std::ofstream(root / "IRCapture1.wav") << "kept";
    action.Execute();
    ASSERT_FALSE(action.GetLastCapturePath().empty());
    EXPECT_NE(action.GetLastCapturePath(), root / "IRCapture1.wav");
    std::unique_ptr<Audio::CAudioData> loaded(Audio::CAudioData::LoadFromFile(action.GetLastCapturePath().c_str(), nullptr, 0.0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSamplesCount(), 8);
    // A fresh instance gives 0.5, as the first test shows; 0.25 means that the slot's parameter
    // value reached the captured instance.
    EXPECT_FLOAT_EQ(loaded->GetChannel(0).GetData()[7], 0.25f);

    action.SetCaptureFolder(root / "missing");
    action.Execute();
    // A failed run clears the path instead of leaving that of the earlier success.
    EXPECT_TRUE(action.GetLastCapturePath().empty());
    ASSERT_EQ(log.messages.size(), 1u); // the failed save is reported

    CCapturePluginAsImpulseAction unconnected;
    unconnected.SetMessageLog(&log);
    // This id exists but names a parameter, not a plug-in property, so it fails by type; the next
    // one fails because nothing has that name.
    unconnected.SetPluginPropertyId("rate");
    unconnected.SetSampleRateParamId("nothing");
    EXPECT_FALSE(unconnected.ConnectToModel(model));
    // One message from the failed save plus one for each bad id: connecting goes on after the
    // first failure, and the block size id that was never set adds none.
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[1], "rate: Unknown object identifier (wrong object type).");
    EXPECT_EQ(log.messages[2], "nothing: Unknown identifier (object does not exist).");
    SetPluginFolders(EPluginFormat::VST3, {});
}

} // namespace
} // namespace Velmor::Audio::PluginHost
