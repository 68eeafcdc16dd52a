/*
 * Runs the core of a plug-in instance without a plug-in format around it: a small gain processor
 * goes inside, and parameter adapters play the host. A fixture test calls Create first, then Setup
 * if it processes audio, then Block for each run of samples, and compares what reached the
 * processor, the adapters, the preset files or the saved state. The internals also run a loop of
 * their own, so some tests wait for results, and the internals must be stopped before the adapters
 * go. The sharing test builds two instances by hand instead.
 */
#include "PluginTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/CRecordingWriteStream.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HostileFiles.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/TAudioPluginConfig.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

/** A gain with a slope-limited "Gain" parameter, a "Mode" with writable metadata, a "Name"
    string, a "Shape" curve, a "Field" surface, a "Rate" custom property that follows the
    sample rate, a "Level" output that reports the gain, and a latency; no audio channels. */
class CGainProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    // These indices are the processor's own. The internals put Bypass in front, so Gain is 0 here
    // but 1 among the adapters, and Mode is 1 here but 2 there.
    CGainProcessor() : mProcessInfo(0)
    {
        using namespace DataModel::Objects;
        CMTSharedMetadata slope;
        // The slope is per second: at 50000 Hz a limit of 1000 allows a change of 0.02 per sample.
        slope.AddMaxSlopeParam(1000.0);
        CMTSharedMetadata locked;
        locked.AddLockedParam(false);
        mInputParamsInfo.SetSize(2, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 1.0, nullptr, &slope);
        mInputParamsInfo[1] = CParamInfo(EParamType::Integer, "Mode", "", "", nullptr, 0.0, 4.0, 2.0, nullptr, &locked);
        mInputStringsInfo.SetSize(1, false);
        mInputStringsInfo[0] = CStringInfo("Name", "", "init");
        mInputCurvesInfo.SetSize(1, false);
        mInputCurvesInfo[0] = CCurveInfo("Shape");
        mInputSurfacesInfo.SetSize(1, false);
        mInputSurfacesInfo[0] = CSurfaceInfo("Field");
        mInputPropertiesInfo.SetSize(1, false);
        mInputPropertiesInfo[0] = CCustomPropertyInfo(Testing::CRateInfo());
        mOutputParamsInfo.SetSize(1, false);
        mOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0.0, 1.0, 0.0);
        mLatency = 16;
    }
    CGainProcessor(const CGainProcessor& other) = default;

    IFilter* Clone() const override { return new CGainProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Maker", "Gain");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return mOutputs; }
    // -1 lies outside the parameter's range of 0 to 1, so it shows that no values have arrived
    // yet.
    double gain = -1.0;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override
    {
        gain = values.GetValue(0);
    }
    void OnUpdateOutputParams() override { mOutputs.SetValue(0, gain); }

private:
    DSP::CProcessInfo mProcessInfo;
    DSP::CParamsValues mOutputs{1};
};

using Testing::CAdapters;
using Testing::CRateValue;
using Testing::CTestConfig;

// Atomic, because a test polls the count while the internals may be running the command on their
// loop.
class CCounterCommand final : public Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

// Writes a preset that has only its version, plus body, which lands inside the opening tag and so
// must be attributes. The temporary stream closes at the end of its statement, so the file is
// complete on return.
void WritePreset(const std::string& path, const std::string& body = "")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<Preset version=\"4\"" << body << "/>\n";
}

class AudioPluginInternalsTest : public ::testing::Test
{
protected:
    // The internals' loop reads the adapters until it is stopped.
    ~AudioPluginInternalsTest() override { internals.reset(); }

    // Builds a new instance around a new processor. The adapters come after the internals, whose
    // parameter list they are made from, and the model files and loader are in place before the
    // host is connected. The processor pointer is only for looking inside: the fixture does not
    // delete it, and it must not be used once its internals are gone.
    void Create(const char* format = "Test", CAudioPluginOptions options = {})
    {
        CAudioPluginCreationInfo info;
        processor = new CGainProcessor;
        info.filter = processor;
        info.options = options;
        internals = std::make_unique<CAudioPluginInternalsBase>(info, format, config);
        adapters = std::make_unique<CAdapters>(internals->GetInputParamsInfo());
        if (withModel)
        {
            config.paths.AddModelFiles();
            internals->GetPluginModel().SetLoader(&loader);
        }
        internals->SetHostConnections(adapters.get(), nullptr, nullptr, &refreshed);
    }

    void Setup(double rate, int maxBlock)
    {
        DSP::CProcessSetup setup;
        setup.maxBlockSize = maxBlock;
        // Block reads a current and a next set of values.
        setup.variationsCount = 2;
        internals->SetupProcessing(setup, rate);
    }

    /** One block as a format runs it. */
    DSP::CFilterPropertiesVariations* Block(int samples,
                                            const Containers::IConstVector<MIDI::IConstMIDIEvent>* events = nullptr)
    {
        // Null from Begin means that no input changed. The two parameter values then read -1,
        // while lastName keeps what an earlier block left. The parameters are taken before
        // ApplyInputs and the name after it, so the name is the one in force once the inputs are
        // applied. Callers only compare the returned pointer with null or ignore it.
        Velmor::Testing::CBlockRig rig(*internals);
        DSP::CFilterPropertiesVariations* variations = rig.Begin(samples, events);
        lastNext = variations != nullptr ? variations->GetNext().GetParamsValues().GetValue(0) : -1.0;
        lastCurrent = variations != nullptr ? variations->GetCurrent().GetParamsValues().GetValue(0) : -1.0;
        rig.ApplyInputs(variations);
        if (variations != nullptr)
            if (DSP::IStringItem* item = variations->GetCurrent().GetStrings().GetValue(0))
                lastName = item->GetItem();
        rig.End(true);
        return variations;
    }

    std::string PresetPath(const std::string& folder, const std::string& name) { return folder + name + ".preset"; }

    /** The bytes of a preset saved with parameter 1 at 0.125; the instance is gone after, and no
        user default is left unless keepDefault. */
    std::string SavedPresetBytes(bool keepDefault)
    {
        Create();
        // 0.125 differs from the default of 1 and is exact in binary, so the tests can compare it
        // with ==.
        adapters->GetItem(1).SetValue(0.125);
        EXPECT_TRUE(internals->SaveDefaultPreset());
        std::string bytes;
        {
            // The inner scope closes the file before it may be deleted, which some platforms
            // refuse while it is open.
            std::ifstream in(config.paths.user + "Default.preset", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (!keepDefault)
            internals->DeleteDefaultPreset();
        // The internals go first, because their loop reads the adapters.
        internals.reset();
        adapters.reset();
        return bytes;
    }

    /** run with the twin at path answers 1 (loaded); with each hostile file in its place it
        answers refused(kind) as soon and with no more memory. */
    template <class FRun, class FRefused>
    void ExpectHostileFilesRefused(const std::string& path, const std::string& twin, FRun&& run, FRefused&& refused)
    {
        // The time limit keeps a read that never returns, as from a named pipe, from hanging the
        // whole test program.
        constexpr auto kLimit = std::chrono::seconds(20);
        std::filesystem::remove_all(path);
        std::ofstream(path, std::ios::binary) << twin;
        // The good file runs first and sets the measure: each hostile one may take at most a
        // quarter of a second longer and allocate less than 1 MiB more. A reader that swallowed a
        // huge sparse file would break the memory bound even if it refused the contents
        // afterwards.
        const Velmor::Testing::SBoundedRun loaded = Velmor::Testing::RunOnThreadWithin(kLimit, run, "the twin preset");
        EXPECT_EQ(loaded.result, 1);
        for (const Velmor::Testing::EHostileFile kind : Velmor::Testing::kHostileFiles)
        {
            SCOPED_TRACE(Velmor::Testing::HostileFileName(kind));
            // remove_all is used because the thing at the path may be a folder. For a link it
            // removes the link and not its target.
            std::filesystem::remove_all(path);
            ASSERT_TRUE(Velmor::Testing::MakeHostileFile(kind, path, twin));
            const Velmor::Testing::SBoundedRun result =
                Velmor::Testing::RunOnThreadWithin(kLimit, run, Velmor::Testing::HostileFileName(kind));
            EXPECT_EQ(result.result, refused(kind));
            EXPECT_LT(result.seconds, loaded.seconds + 0.25);
            EXPECT_LT(result.allocatedBytes, loaded.allocatedBytes + (std::int64_t(1) << 20));
            std::filesystem::remove_all(path);
        }
    }

    /** The current value of a factory of objects, copied. */
    template <class TFactories>
    auto Current(TFactories& factories)
    {
        // The factory names its product as a pointer type, so the pointer is stripped to get the
        // type that unique_ptr owns. CreateValue returns a copy that the caller must free.
        return std::unique_ptr<std::remove_pointer_t<typename TFactories::Factory::Created>>(
            factories.GetFactory(0).CreateValue());
    }
    double CurveValue()
    {
        // The copy lives until the end of the statement, long enough to read a number from it. The
        // cast to a reference throws if the curve is of another class, so a wrong type cannot pass
        // as a value.
        return dynamic_cast<Math::CConstantFunction&>(*Current(internals->GetInputCurves())).GetValue();
    }
    double SurfaceValue()
    {
        return dynamic_cast<Math::CConstantBinaryFunction&>(*Current(internals->GetInputSurfaces())).GetValue();
    }
    CRateValue Property() { return dynamic_cast<CRateValue&>(*Current(internals->GetInputProperties())); }
    double ModelGain()
    {
        // The gain belongs to the model and is read on the loader's thread. The local is captured
        // by reference, so this relies on RunOn returning only after the work is done. It needs an
        // instance created with withModel set, as only that gives the model its loader.
        double value = -1.0;
        Testing::RunOn(*internals->GetPluginModel().GetLoaderThread(), [&] { value = loader.lastGain->GetValue(); });
        return value;
    }
    void SetModelGain(double value)
    {
        Testing::RunOn(*internals->GetPluginModel().GetLoaderThread(), [&] { loader.lastGain->SetValue(value); });
    }

    Velmor::Testing::CTemporaryFolder folder;
    // Declared after the folder, whose path it is built from.
    CTestConfig config{folder.Path()};
    Testing::CHandModelLoader loader;
    bool withModel = false;
    CGainProcessor* processor = nullptr;
    CCounterCommand refreshed;
    // Members are destroyed in reverse order, which would free the adapters before the internals.
    // The destructor therefore resets the internals by hand.
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<CAdapters> adapters;
    double lastNext = -1.0;
    double lastCurrent = -1.0;
    // Points into the string value handed to the processor and is not a copy, so it is good only
    // as long as that value lives.
    const char* lastName = nullptr;
};

TEST_F(AudioPluginInternalsTest, BypassComesFirstAndTheFormatNameDecidesTheProgramChangeChannel)
{
    config.settings.SetProgramChangeChannel(3);
    // The stored channel 3 is taken for one format name and replaced by -1 for the other, although
    // both instances read the same settings.
    const struct
    {
        const char* format;
        int channel;
    } cases[] = {{"VST3", 3}, {"SelfBuiltin", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        Create(c.format);
        const auto& inputs = internals->GetInputParamsInfo();
        // Bypass plus the processor's two parameters.
        ASSERT_EQ(inputs.GetCount(), 3);
        EXPECT_STREQ(inputs.GetItem(0).GetName(), "Bypass");
        EXPECT_EQ(inputs.GetItem(0).GetDefaultValue(), 0.0);
        EXPECT_STREQ(inputs.GetItem(1).GetName(), "Gain");
        EXPECT_EQ(internals->GetProgramChangeChannel().GetValue(), c.channel);
        // Create builds the new internals before it drops the old ones, so without this two
        // instances would briefly live on the same configuration.
        internals.reset();
    }
}

TEST_F(AudioPluginInternalsTest, FirstBlockAfterSetupAppliesAtOnceAndLaterBlocksRampWithinTheSlopeLimit)
{
    Create();
    Setup(50000.0, 32);
    // 1000 per second at 50000 Hz. The index is the processor's, so 0 means Gain, which is adapter
    // 1 in the lines below.
    EXPECT_DOUBLE_EQ(internals->GetSlopeLimit(0), 0.02);
    EXPECT_EQ(processor->gain, 1.0); // the full set at setup

    adapters->GetItem(1).SetValue(0.0);
    DSP::CFilterPropertiesVariations* first = Block(32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lastCurrent, 0.0) << "applied for this block's run, without a ramp";

    adapters->GetItem(1).SetValue(1.0);
    ASSERT_NE(Block(32), nullptr);
    // The ramp starts at 0 and may move 32 × 0.02 = 0.64 in one block.
    EXPECT_NEAR(lastNext, 0.64, 1e-9);
    ASSERT_NE(Block(32), nullptr) << "the ramp goes on towards the adapter's value";
    // Another 0.64 would give 1.28, so the ramp stops at the target of 1.
    EXPECT_NEAR(lastNext, 1.0, 1e-9);
    EXPECT_EQ(Block(32), nullptr) << "an unchanged adapter hands nothing over";
}

TEST_F(AudioPluginInternalsTest, SetupCellsFollowTheSetup)
{
    Create();
    Setup(44100.0, -1);
    // A negative block size is taken as 0. The countdown is half a second of samples plus the
    // largest block, here 22050 + 0 and with a block of 64 below 22114.
    EXPECT_EQ(internals->GetMaxBlockSize().GetValue(), 0.0);
    EXPECT_EQ(internals->GetCountdownStart(), 22050);
    DSP::CProcessSetup setup;
    setup.maxBlockSize = 64;
    setup.inputChannelsCount = 2;
    internals->SetupProcessing(setup, 44100.0);
    EXPECT_EQ(internals->GetInputChannels().GetValue(), 2);
    EXPECT_EQ(internals->GetOutputChannels().GetValue(), 0);
    EXPECT_EQ(internals->GetCountdownStart(), 22050 + 64);
}

// A rate no processing can run at changes nothing: the cells, the gesture length and the
// processor keep the last good setup. The bounds themselves are taken.
TEST_F(AudioPluginInternalsTest, SampleRatesOutsideTheSupportedRangeKeepTheLastGoodSetup)
{
    Create();
    Setup(48000.0, 64);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    DSP::CProcessSetup setup;
    // Differs from the 64 of the good setup, so a refused call that stored even part of its setup
    // would show in the block size or in the countdown.
    setup.maxBlockSize = 128;
    for (double rate : {1e7, 0.0, -48000.0, nan, inf, -inf, 0.5, 1e6 + 1.0, -0.0})
    {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(internals->SetupProcessing(setup, rate));
        EXPECT_EQ(internals->GetSampleRate().GetValue(), 48000.0);
        EXPECT_EQ(internals->GetMaxBlockSize().GetValue(), 64.0);
        EXPECT_EQ(internals->GetCountdownStart(), 24000 + 64);
        // Processing must still run after a refusal, on the setup that was kept.
        Block(64);
    }
    for (double rate : {CAudioPluginInternalsBase::kMinSampleRate, CAudioPluginInternalsBase::kMaxSampleRate})
    {
        SCOPED_TRACE(rate);
        EXPECT_TRUE(internals->SetupProcessing(setup, rate));
        EXPECT_EQ(internals->GetSampleRate().GetValue(), rate);
        Block(64);
    }
}

TEST_F(AudioPluginInternalsTest, ProcessPathAllocatesNothingAfterTheFirstBlock)
{
    Create();
    Setup(48000.0, 64);
    // One controller change that edits a parameter and one program change, so both ways through
    // the MIDI handling are part of the measurement.
    std::vector<MIDI::CMIDIEvent> storage(2);
    MIDI::SetMessageType(storage[0], MIDI::kMIDIControlChange);
    MIDI::SetControllerNumber(storage[0], 7);
    MIDI::SetControllerValue(storage[0], 100);
    MIDI::SetMessageType(storage[1], MIDI::kMIDIProgramChange);
    struct CEvents final : Containers::IConstVector<MIDI::IConstMIDIEvent>
    {
        std::vector<MIDI::CMIDIEvent>* items;
        int GetCount() const override { return static_cast<int>(items->size()); }
        const MIDI::IConstMIDIEvent& GetItem(int i) const override { return (*items)[static_cast<size_t>(i)]; }
    } events;
    events.items = &storage;
    // Setting 1 belongs to parameter 1, the gain, so controller 7 moves it in each of the measured
    // blocks.
    internals->GetMIDIController().GetInputCCSettings().GetItem(1).SetNumber(7);
    internals->GetMIDIController().GetInputCCSettings().GetItem(1).SetMIDIEnabled(true);
    (void)Block(64, &events);

    // The model's copies are made before; the blocks only hand them over.
    internals->GetInputStrings().GetFactory(0).SetValue("changed");
    internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.5));
    internals->GetInputSurfaces().GetFactory(0).SetValue(Math::CConstantBinaryFunction(0.5));
    internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(0.5));
    adapters->GetItem(1).SetValue(0.3);
    // Read after the temporaries above are gone, since they are destroyed on this thread too. From
    // here on the count may not grow: a replaced value has to be freed by another thread than the
    // one that processes.
    const int destroyed = CRateValue::DestroyedOn(std::this_thread::get_id());
    Velmor::Testing::CAllocationCounter counter;
    // The first of these blocks picks up the changed values and the others run with them in place.
    // The name checked at the end proves that the handover happened while allocations were
    // counted.
    for (int i = 0; i < 8; ++i)
        (void)Block(64, &events);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_EQ(CRateValue::DestroyedOn(std::this_thread::get_id()), destroyed) << "the replaced value was freed";
    CRateValue::DestroyedOn({});
    EXPECT_STREQ(lastName, "changed");
}

TEST_F(AudioPluginInternalsTest, BypassRampsThenSettles)
{
    Create();
    Setup(48000.0, 64);
    (void)Block(64);
    internals->GetBypassManager().SetBypass(true);
    (void)Block(64);
    // One block is too short for the ramp. The 40 blocks that follow are 2560 samples, about 53
    // ms, and by then it must have ended.
    EXPECT_NE(internals->GetBypassManager().GetState(), DSP::CFilterBypassManager::kSteady);
    for (int i = 0; i < 40; ++i)
        (void)Block(64);
    EXPECT_EQ(internals->GetBypassManager().GetState(), DSP::CFilterBypassManager::kSteady);
    // Settled in bypass, the processor's own sound no longer counts, so the manager reports it as
    // not active.
    EXPECT_FALSE(internals->GetBypassManager().IsActive());
}

TEST_F(AudioPluginInternalsTest, LearnedControllerEditsOneParameterInsideOneGesture)
{
    Create();
    Setup(1000.0, 10); // countdown start 510 samples
    IMIDICCSetting& setting = internals->GetMIDIController().GetInputCCSettings().GetItem(1);
    setting.SetNumber(7);
    // Channel 0 accepts any channel: the event below comes on channel 2.
    setting.SetChannel(0);
    setting.SetType(0);
    setting.SetMIDIEnabled(true);
    int ends = 0;
    struct CEnds final : Core::ICommand
    {
        int* count;
        void Execute() override { ++*count; }
    } endListener;
    // The listener counts finished gestures through a pointer to a local, so it is removed at the
    // end of the test, before both go out of scope.
    endListener.count = &ends;
    adapters->GetItem(1).GetEndCaptureEventProvider()->AddListener(&endListener);

    MIDI::CMIDIEvent cc;
    MIDI::SetMessageType(cc, MIDI::kMIDIControlChange);
    MIDI::SetChannel(cc, 2);
    MIDI::SetControllerNumber(cc, 7);
    MIDI::SetControllerValue(cc, 127);
    CAudioPluginInternalsBase::CCCRecord record;
    ASSERT_TRUE(internals->ReceiveMIDIEvent(cc, record));
    EXPECT_EQ(record.number, 7);
    // Controller value 127 is the top of the parameter's range, here 1. The edit also opens a
    // gesture on this adapter and leaves Bypass alone.
    EXPECT_DOUBLE_EQ(adapters->GetItem(1).GetValue(), 1.0);
    EXPECT_TRUE(adapters->GetItem(1).IsCapturing());
    EXPECT_FALSE(adapters->GetItem(0).IsCapturing());

    // The countdown starts at 510. After 300 samples 210 are left, and the second event sets it
    // back to 510, so the next 300 do not end the gesture either.
    internals->AdvanceEditGestures(300);
    ASSERT_TRUE(internals->ReceiveMIDIEvent(cc, record)); // restarts the countdown
    internals->AdvanceEditGestures(300);
    EXPECT_EQ(ends, 0);
    // This step uses up the remaining 210 samples and ends the gesture. The one after it shows
    // that the end is not reported twice.
    internals->AdvanceEditGestures(300);
    internals->AdvanceEditGestures(300);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(adapters->GetItem(1).IsCapturing());
    adapters->GetItem(1).GetEndCaptureEventProvider()->PurgeListener(&endListener);
}

TEST_F(AudioPluginInternalsTest, StateRoundTripsWithItsContextRules)
{
    Create();
    adapters->GetItem(0).SetValue(1.0);
    adapters->GetItem(1).SetValue(0.25);
    internals->GetInputStrings().GetFactory(0).SetValue("kept");
    internals->GetProgramChangeChannel().SetValue(5);

    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(internals->SerializeState(document));
    // Each saved item is moved to another value first, so one that the read skips cannot pass by
    // accident.
    adapters->GetItem(0).SetValue(0.0);
    adapters->GetItem(1).SetValue(0.9);
    internals->GetInputStrings().GetFactory(0).SetValue("other");
    internals->GetProgramChangeChannel().SetValue(1);
    ASSERT_TRUE(internals->DeSerializeState(document));
    EXPECT_EQ(adapters->GetItem(0).GetValue(), 1.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.25);
    // A string factory returns a new array that the caller frees with delete[].
    char* name = internals->GetInputStrings().GetFactory(0).CreateValue();
    EXPECT_STREQ(name, "kept");
    delete[] name;
    EXPECT_EQ(internals->GetProgramChangeChannel().GetValue(), 5);

    // A preset holds neither the identity nor the program-change channel, and keeps the bypass.
    Containers::CNamedAttributes attributes;
    // This attribute marks the document as a preset. SerializeTo looks at it, whereas
    // SerializeState above wrote a host's full state with the program-change channel in it.
    attributes.SetValue("ApplicativeContext", "Preset");
    Serialization::CXmlDataObject preset("Preset");
    preset.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    ASSERT_TRUE(internals->SerializeTo(preset));
    char* text = nullptr;
    ASSERT_TRUE(preset.Print(text));
    const std::string printed(text);
    delete[] text;
    EXPECT_EQ(printed.find("progName"), std::string::npos);
    EXPECT_EQ(printed.find("MIDIProgramChangeChannel"), std::string::npos);
    EXPECT_NE(printed.find("version=\"4\""), std::string::npos);

    // No "inputParams": every parameter returns to its default, the bypass included.
    Serialization::CXmlDataObject bare("Preset");
    ASSERT_TRUE(bare.Parse("<Preset version=\"4\"/>"));
    ASSERT_TRUE(internals->DeSerializeFrom(bare));
    EXPECT_EQ(adapters->GetItem(0).GetValue(), 0.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 1.0);
}

TEST_F(AudioPluginInternalsTest, StateSavingOffStillAnswersAnEmptyDocument)
{
    CAudioPluginOptions options;
    options.stateSavingEnabled = false;
    Create("Test", options);
    Serialization::CXmlDataObject document("Preset");
    EXPECT_TRUE(internals->SerializeState(document));
    const std::string path = PresetPath(config.paths.user, "Empty");
    EXPECT_TRUE(internals->SavePresetFile(path.c_str(), nullptr));
    // Starts with another root name, so "Preset" below can only come from the file.
    Serialization::CXmlDataObject read("x");
    ASSERT_TRUE(read.LoadFile(path.c_str()));
    EXPECT_STREQ(read.GetRootName(), "Preset");
    int version = 0;
    // The file holds just the root element: with saving off not even the version is written,
    // though saving reports success.
    EXPECT_FALSE(read.ReadInt("version", version));
}

TEST_F(AudioPluginInternalsTest, PresetFilesSaveLoadAndRefuseOtherDocuments)
{
    Create();
    adapters->GetItem(1).SetValue(0.5);
    const std::string path = PresetPath(config.paths.user, "Warm");
    ASSERT_TRUE(internals->SavePresetFile(path.c_str(), nullptr));
    ASSERT_EQ(internals->GetUserPresets().GetCount(), 1);
    // Saving lists the new file at once and makes it the current preset.
    EXPECT_EQ(internals->GetCurrentPresetIndex(), 0);
    char* name = internals->GetCurrentPresetName();
    EXPECT_STREQ(name, "Warm");
    delete[] name;

    // A failed save leaves the current preset as it was.
    const std::string unwritable = folder.Path() + "/missing/folder/Cold.preset";
    EXPECT_FALSE(internals->SavePresetFile(unwritable.c_str(), nullptr));
    char* kept = internals->GetCurrentPresetPath();
    EXPECT_EQ(std::string(kept), path);
    delete[] kept;

    // A document of another root is refused and changes nothing.
    const std::string other = folder.Path() + "/other.xml";
    // Carries the same version as a real preset, so only the root name can be the ground for
    // refusing it.
    std::ofstream(other) << "<Settings version=\"4\"/>";
    adapters->GetItem(1).SetValue(0.7);
    EXPECT_FALSE(internals->LoadPresetFile(other.c_str(), nullptr));
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.7);
    EXPECT_FALSE(internals->LoadPresetFile((folder.Path() + "/absent.preset").c_str(), nullptr));

    int changes = 0;
    struct CChanges final : Core::ICommand
    {
        int* count;
        void Execute() override { ++*count; }
    } listener;
    listener.count = &changes;
    internals->GetPresetChangedEvent().AddListener(&listener);
    EXPECT_TRUE(internals->LoadPresetFile(path.c_str(), nullptr));
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.5);
    // One successful load runs the event twice, so a listener must bear being called more than
    // once per load.
    EXPECT_EQ(changes, 2);
    internals->GetPresetChangedEvent().PurgeListener(&listener);
}

TEST_F(AudioPluginInternalsTest, BanksStepsAndTheUserDefault)
{
    for (int i = 0; i < 10; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.user + "A/", "a" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        WritePreset(PresetPath(config.paths.user + "B/", "b" + std::to_string(i)));
    for (int i = 0; i < 4; ++i)
        WritePreset(PresetPath(config.paths.user, "u" + std::to_string(i)));
    // Not counted as a preset, though it lies in a subfolder and has its extension in capitals.
    std::ofstream(config.paths.user + "B/Default.PRESET") << "<Preset/>";
    Create();
    // Bank 0 holds the ten factory files at 0 to 9. Folder A follows at 10 to 12, folder B at 13
    // and 14, and the files directly in the user folder come last at 15 to 18. The list gives the
    // start of each bank after the factory one.
    EXPECT_EQ(internals->GetBankStarts(), (std::vector<int>{10, 13, 15}));
    ASSERT_EQ(internals->GetUserPresets().GetCount(), 9);

    const struct
    {
        // The index is the bank's start plus the program: bank 2, program 1 gives 13 + 1 = 14.
        // Bank 1 has only three presets and bank 4 does not exist, so the last two requests leave
        // preset 15 current. The cases run in order on one instance and build on each other.
        int bank, program, index, currentBank;
    } programs[] = {{0, 3, 3, 0}, {2, 1, 14, 2}, {3, 0, 15, 3}, {1, 5, 15, 3}, {4, 0, 15, 3}};
    for (const auto& p : programs)
    {
        SCOPED_TRACE(::testing::Message() << "bank " << p.bank << " program " << p.program);
        internals->LoadProgram(p.bank, p.program);
        EXPECT_EQ(internals->GetCurrentPresetIndex(), p.index);
        EXPECT_EQ(internals->GetCurrentMIDIBank(), p.currentBank);
    }

    // 18 is the last preset. Stepping forward wraps to 0 and stepping back wraps to 18 again.
    internals->LoadPresetAtIndex(18);
    internals->LoadNextPreset();
    EXPECT_EQ(internals->GetCurrentPresetIndex(), 0);
    internals->LoadPreviousPreset();
    EXPECT_EQ(internals->GetCurrentPresetIndex(), 18);

    // The user "Default.preset" becomes the default preset and loads at the initial setup.
    adapters->GetItem(1).SetValue(0.125);
    ASSERT_TRUE(internals->SaveDefaultPreset());
    adapters->GetItem(1).SetValue(0.9);
    DSP::CProcessSetup setup;
    // This flag makes the setup the initial one, which loads the user's default preset if there is
    // one and otherwise resets the parameters. After the file is deleted the same setup gives the
    // plain default of 1.
    setup.resetToDefaults = true;
    internals->SetupProcessing(setup, 48000.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.125);
    internals->DeleteDefaultPreset();
    internals->SetupProcessing(setup, 48000.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 1.0);
}

// The user's "Default.preset" as a downloaded pack can leave it (a named pipe, a link to a device,
// a sparse file of gigabytes, a folder): the instance is created at its defaults at once, reading
// nothing of it, beside its twin holding the same first bytes, which loads.
TEST_F(AudioPluginInternalsTest, AHostileUserDefaultPresetLeavesANewInstanceAtItsDefaults)
{
    const std::string twin = SavedPresetBytes(true);
    ASSERT_FALSE(twin.empty());
    // 1: the preset loaded; 0: the instance stands at its defaults.
    const auto createAndSetUp = [&] {
        Create();
        DSP::CProcessSetup setup;
        setup.resetToDefaults = true;
        internals->SetupProcessing(setup, 48000.0);
        const double value = adapters->GetItem(1).GetValue();
        internals.reset();
        adapters.reset();
        // Any value other than the two expected ones gives 2, which fails for the good file and
        // for the hostile ones alike.
        return value == 0.125 ? 1 : value == 1.0 ? 0 : 2;
    };
    ExpectHostileFilesRefused(config.paths.user + "Default.preset", twin, createAndSetUp,
                              [](Velmor::Testing::EHostileFile) { return 0; });
}

// A factory preset left by a downloaded pack as a named pipe, a link to a device, a sparse file
// of gigabytes or a folder: the instance lists it and is created at once, and choosing it reads
// nothing of it and changes nothing, beside its twin holding the same bytes, which loads.
TEST_F(AudioPluginInternalsTest, AHostileFactoryPresetIsListedButChoosingItChangesNothing)
{
    const std::string twin = SavedPresetBytes(false);
    ASSERT_FALSE(twin.empty());
    // Output streams do not create folders, so this one must exist before the good file is written
    // into it.
    std::filesystem::create_directories(config.paths.factory);
    // 1: the preset loaded; 0: the instance stands at its defaults; 2: not listed.
    const auto createAndChoose = [&] {
        Create();
        int result = 2;
        // The listing is checked apart from the loading: 2 says that the entry never appeared,
        // while 0 says that it was listed and chosen but changed nothing. 3 stands for any other
        // parameter value and is never expected.
        if (internals->GetFactoryPresets().GetCount() == 1)
        {
            internals->LoadPresetAtIndex(0);
            const double value = adapters->GetItem(1).GetValue();
            result = value == 0.125 ? 1 : value == 1.0 ? 0 : 3;
        }
        internals.reset();
        adapters.reset();
        return result;
    };
    // A folder named like a preset is a folder of the tree, not a preset.
    ExpectHostileFilesRefused(PresetPath(config.paths.factory, "Pack"), twin, createAndChoose,
                              [](Velmor::Testing::EHostileFile kind) {
                                  return kind == Velmor::Testing::EHostileFile::Folder ? 2 : 0;
                              });
}

TEST_F(AudioPluginInternalsTest, ProgramChangeLoadsOnTheLoopAndAControlChangeWithdrawsIt)
{
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)));
    // With the setting at 0 the program change below loads its preset although no channel was set
    // on the event.
    config.settings.SetProgramChangeChannel(0);
    Create();
    MIDI::CMIDIEvent program;
    MIDI::SetMessageType(program, MIDI::kMIDIProgramChange);
    MIDI::SetProgramNumber(program, 2);
    MIDI::CMIDIEvent cc;
    MIDI::SetMessageType(cc, MIDI::kMIDIControlChange);
    MIDI::SetControllerNumber(cc, 7);
    CAudioPluginInternalsBase::CCCRecord record;

    (void)internals->ReceiveMIDIEvent(program, record);
    (void)internals->ReceiveMIDIEvent(cc, record);
    // Nothing is supposed to happen, so there is no result to poll for and the test has to give
    // the loop time to do the wrong thing. -1 means that no preset is current.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(internals->GetCurrentPresetIndex(), -1);

    (void)internals->ReceiveMIDIEvent(program, record);
    // Polls for up to about a second, so the test passes as soon as the loop has loaded the
    // preset.
    for (int i = 0; i < 100 && internals->GetCurrentPresetIndex() != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(internals->GetCurrentPresetIndex(), 2);
}

TEST_F(AudioPluginInternalsTest, BankSelectAndProgramChangeLoadTheirPresetOnTheLoop)
{
    for (int i = 0; i < 10; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)));
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.user + "A/", "a" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        WritePreset(PresetPath(config.paths.user + "B/", "b" + std::to_string(i)));
    for (int i = 0; i < 4; ++i)
        WritePreset(PresetPath(config.paths.user, "u" + std::to_string(i)));
    config.settings.SetProgramChangeChannel(5);
    Create();
    // Each index is the start of the bank plus the program, with banks starting at 0, 10, 13 and
    // 15. The order of the cases matters: the third has no bank select and gets 15 + 2 = 17 only
    // because the second left a preset of bank 3 current, and the fourth expects that 17 to stay.
    const struct
    {
        int msb, lsb, channel, program, index;
    } cases[] = {
        {-1, 2, 5, 1, 14},  // LSB alone: bank 2 (B), its second preset
        {0, 3, 5, 0, 15},   // MSB 0, LSB 3: bank 3, the files of the user folder
        {-1, -1, 5, 2, 17}, // no bank select: the current preset's bank (3) again
        {-1, -1, 4, 0, 17}, // another channel is ignored
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "program " << c.program << " on channel " << c.channel);
        CAudioPluginInternalsBase::CCCRecord record;
        // Controllers 0 and 32 are the high and low parts of a MIDI bank select. -1 means that the
        // part is not sent at all, which is different from sending 0.
        for (const auto& [number, value] : {std::pair{0, c.msb}, std::pair{32, c.lsb}})
        {
            if (value < 0)
                continue;
            MIDI::CMIDIEvent bank;
            MIDI::SetMessageType(bank, MIDI::kMIDIControlChange);
            MIDI::SetChannel(bank, c.channel);
            MIDI::SetControllerNumber(bank, number);
            MIDI::SetControllerValue(bank, value);
            (void)internals->ReceiveMIDIEvent(bank, record);
        }
        MIDI::CMIDIEvent program;
        MIDI::SetMessageType(program, MIDI::kMIDIProgramChange);
        MIDI::SetChannel(program, c.channel);
        MIDI::SetProgramNumber(program, c.program);
        (void)internals->ReceiveMIDIEvent(program, record);
        // In the last case the index is right from the start and this loop ends at once, so the
        // fixed pause after it is what would reveal an unwanted load.
        for (int i = 0; i < 100 && internals->GetCurrentPresetIndex() != c.index; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(120)); // no other load follows
        EXPECT_EQ(internals->GetCurrentPresetIndex(), c.index);
    }
}

TEST_F(AudioPluginInternalsTest, IdleRefreshStartsAfterOneAndAHalfSecondsWithoutBlocks)
{
    Create();
    Setup(44100.0, 64);
    (void)Block(64);
    const auto start = std::chrono::steady_clock::now();
    // The four-second limit only keeps a failing run from waiting forever.
    while (refreshed.count.load() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(refreshed.count.load(), 0);
    // The idle time is 1.5 seconds. The 100 ms of slack allow for how coarsely the loop and this
    // polling measure it.
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    // Called twice, because a second shutdown must do nothing. Afterwards the count must stand
    // still, which shows that the loop has really ended.
    internals->Shutdown();
    internals->Shutdown();
    const int count = refreshed.count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(refreshed.count.load(), count);
}

TEST_F(AudioPluginInternalsTest, StateWritesEveryKeyInOrderAndReadsThemBack)
{
    withModel = true;
    Create();
    // The instance's own controller settings are written only while it does not follow the global
    // ones, so both switches go off before saving.
    internals->GetUseGlobalInputCC().SetValue(false);
    internals->GetUseGlobalOutputCC().SetValue(false);
    internals->GetMIDIController().GetInputCCSettings().GetItem(2).SetNumber(21);
    internals->GetMIDIController().GetOutputCCSettings().GetItem(0).SetNumber(30);
    adapters->GetItem(1).SetValue(0.25);
    adapters->GetItem(2).SetValue(3.0);
    internals->GetInputStrings().GetFactory(0).SetValue("kept");
    internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.5));
    internals->GetInputSurfaces().GetFactory(0).SetValue(Math::CConstantBinaryFunction(0.3));
    internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(0.7));
    SetModelGain(0.6);

    std::vector<std::string> lines;
    Velmor::Testing::CRecordingWriteStream recording(lines);
    ASSERT_TRUE(internals->SerializeTo(recording));
    std::vector<std::string> keys;
    std::string all;
    for (const std::string& line : lines)
    {
        all += line + "\n";
        // The recorder writes a nested entry as a path with slashes, so a line without one is a
        // top-level key. The name ends at "=" for a value or at "{" for a group.
        if (line.find('/') == std::string::npos)
            keys.push_back(line.substr(0, line.find_first_of("={")));
    }
    // The order is part of the check, not just the presence of each key.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"version", "progName", "currentPresetFilePath", "currentPresetFileRoot",
                                        "MIDIInputDefault", "MIDIInputSettings", "MIDIOutputDefault",
                                        "MIDIOutputSettings", "MIDIProgramChangeChannel", "inputParams", "inputStrings",
                                        "inputCurves", "inputSurfaces", "inputCustomProperties", "model"}));
    // Three controller settings, one for each input parameter including Bypass. Entry p2 is Mode,
    // whose metadata can be written and is therefore stored with it.
    for (const char* expected :
         {"MIDIInputSettings/settingCount=3", "MIDIInputSettings/setting2{}", "inputParams/p2.meta{}",
          "inputCurves/obj0/type=", "inputCustomProperties/count=1", "model/model/state{}"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;

    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(internals->SerializeState(document));
    // From here each stored item is changed, so the values expected after the read can only come
    // from the document.
    internals->GetMIDIController().GetInputCCSettings().GetItem(2).SetNumber(1);
    internals->GetMIDIController().GetOutputCCSettings().GetItem(0).SetNumber(2);
    adapters->GetItem(1).SetValue(0.9);
    adapters->GetItem(2).SetValue(0.0);
    internals->GetInputStrings().GetFactory(0).SetValue("other");
    internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.1));
    internals->GetInputSurfaces().GetFactory(0).SetValue(Math::CConstantBinaryFunction(0.1));
    internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(0.1));
    SetModelGain(0.1);
    ASSERT_TRUE(internals->DeSerializeState(document));
    EXPECT_EQ(internals->GetMIDIController().GetInputCCSettings().GetItem(2).GetNumber(), 21);
    EXPECT_EQ(internals->GetMIDIController().GetOutputCCSettings().GetItem(0).GetNumber(), 30);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.25);
    EXPECT_EQ(adapters->GetItem(2).GetValue(), 3.0);
    EXPECT_EQ(CurveValue(), 0.5);
    EXPECT_EQ(SurfaceValue(), 0.3);
    EXPECT_EQ(Property().level, 0.7);
    EXPECT_EQ(ModelGain(), 0.6);

    // Following the global settings again: stored settings are ignored.
    internals->GetUseGlobalInputCC().SetValue(true);
    Serialization::CXmlDataObject following("Preset");
    ASSERT_TRUE(internals->SerializeState(following));
    internals->GetMIDIController().GetInputCCSettings().GetItem(2).SetNumber(5);
    // This document was saved while the instance used its own controller settings, so reading it
    // brings number 21 back even though the instance followed the global ones just before.
    ASSERT_TRUE(internals->DeSerializeState(document));
    EXPECT_EQ(internals->GetMIDIController().GetInputCCSettings().GetItem(2).GetNumber(), 21);
    char* text = nullptr;
    ASSERT_TRUE(following.Print(text));
    // The state saved while following the global settings does not contain the instance's own.
    EXPECT_EQ(std::string(text).find("MIDIInputSettings"), std::string::npos);
    delete[] text;
}

TEST_F(AudioPluginInternalsTest, MissingNullAndUnknownObjectsInAState)
{
    withModel = true;
    Create();
    const struct
    {
        const char* body;
        double curve; // -1: the value set before the read stays
        double model;
    } cases[] = {
        // obj0 absent: the default; the model entry absent: the model's defaults.
        {"<inputCurves count=\"1\"/>", 0.0, 0.25},
        // A stored null keeps the value.
        {"<inputCurves count=\"1\"><obj0 isNull=\"1\"/></inputCurves><model/>", -1.0, 0.25},
        // A class the registry does not know: the default.
        {"<inputCurves count=\"1\"><obj0 isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/></inputCurves>",
         0.0, 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        // 0.9 is neither the curve's default of 0 nor the model's of 0.25, so a value that was
        // kept and one that was reset can be told apart in each case.
        internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.9));
        SetModelGain(0.9);
        Serialization::CXmlDataObject document("Preset");
        ASSERT_TRUE(document.Parse((std::string("<Preset version=\"4\">") + c.body + "</Preset>").c_str()));
        ASSERT_TRUE(internals->DeSerializeFrom(document));
        EXPECT_EQ(CurveValue(), c.curve < 0.0 ? 0.9 : c.curve);
        EXPECT_EQ(ModelGain(), c.model);
    }

    // Version 2 resets the objects to their defaults and ignores what is stored.
    internals->GetInputStrings().GetFactory(0).SetValue("set");
    internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(0.9));
    Serialization::CXmlDataObject old("Preset");
    // Holds a string that a newer version would read. The name must still come back as "init", the
    // default given by the processor.
    ASSERT_TRUE(old.Parse("<Preset version=\"2\"><inputStrings count=\"1\" s0=\"stored\"/></Preset>"));
    ASSERT_TRUE(internals->DeSerializeFrom(old));
    char* name = internals->GetInputStrings().GetFactory(0).CreateValue();
    EXPECT_STREQ(name, "init");
    delete[] name;
    EXPECT_EQ(CurveValue(), 0.0);
}

TEST_F(AudioPluginInternalsTest, AFailedWriteOfTheModelFailsTheState)
{
    withModel = true;
    Create();
    std::vector<std::string> lines;
    // "state" is the key of the model's entry, nested two levels down as model/model/state. The
    // failure has to travel up through each level for both calls to answer false.
    Velmor::Testing::CRecordingWriteStream failing(lines, {}, "state");
    EXPECT_FALSE(internals->SerializeTo(failing));
    EXPECT_FALSE(internals->SerializeState(failing));
}

TEST_F(AudioPluginInternalsTest, CustomPropertyValuesFollowTheProcessingContext)
{
    Create();
    Setup(48000.0, 100);
    // The value that was there before the setup is told the new rate as well, not only those set
    // later.
    EXPECT_EQ(Property().rate, 48000.0);

    // A value set from the model side is prepared before the processor can see it.
    internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(0.3, 22050.0));
    EXPECT_EQ(Property().rate, 48000.0);
    EXPECT_EQ(Property().maxBlockSize, 100);

    // So is a value that a state read creates.
    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(internals->SerializeState(document));
    // The setup changes between saving and reading. The level must come from the document, but the
    // rate and block size from the setup in force when it is read.
    Setup(96000.0, 64);
    internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(0.1));
    ASSERT_TRUE(internals->DeSerializeState(document));
    EXPECT_EQ(Property().level, 0.3);
    EXPECT_EQ(Property().rate, 96000.0);
    EXPECT_EQ(Property().maxBlockSize, 64);

    // Shutting down lets the held value go of the model's objects.
    const int disconnects = CRateValue::Disconnects().load();
    internals->Shutdown();
    EXPECT_GT(CRateValue::Disconnects().load(), disconnects);
}

// A host's state call waits for the state: an impulse response it holds is taken as stored,
// neither converted to the processing rate by the state call nor by a setup (the processor's
// preparation converts it on a thread of its own), and one out of a response's bounds is refused.
TEST_F(AudioPluginInternalsTest, StateResponsesAreBoundedAndLeftUnconvertedByTheHostsCalls)
{
    Create();
    Setup(48000.0, 100);
    auto& factory = internals->GetInputProperties().GetFactory(0);
    // The limit is ten seconds: 80000 samples at 8 kHz are just allowed and one more is not, while
    // 100 samples at 1 Hz would last 100 seconds. The case at 96 kHz is short, but its rate is
    // above the processing rate, where a conversion would be tempting.
    const struct
    {
        const char* name;
        double rate;
        int samples;
        bool taken;
    } cases[] = {
        {"100 samples at 1 Hz", 1.0, 100, false},
        {"a sample more than 10 s at 8 kHz", 8000.0, 80001, false},
        {"10 s at 8 kHz", 8000.0, 80000, true},
        {"at 96 kHz", 96000.0, 9600, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* response = new CAudioData();
        response->SetSampleRate(c.rate);
        response->SetSamplesCount(c.samples);
        response->SetChannelsCount(1);
        auto* samples = new float[static_cast<std::size_t>(c.samples)];
        // A sawtooth from 0 to 0.099 that repeats every 100 samples, so the response is not
        // silent.
        for (int k = 0; k < c.samples; ++k)
            samples[k] = 0.001f * static_cast<float>(k % 100);
        response->GetChannel(0) = DSP::CAudioStream(samples, c.samples, 0, 1, true);
        // AdoptValue takes over the object itself, unlike SetValue, which is given a temporary.
        // Nothing here is deleted afterwards.
        factory.AdoptValue(new CAudioDataPropertyValue(response, true));
        Serialization::CXmlDataObject document("Preset");
        ASSERT_TRUE(internals->SerializeState(document));
        // Replaces the response after saving, so one found later must have been read from the
        // state.
        factory.SetValue(CRateValue(0.1));

        ASSERT_TRUE(internals->DeSerializeState(document));
        // The first setup repeats the rate in force during the read and the second changes it.
        // Neither may start a conversion.
        for (const double rate : {48000.0, 44100.0})
        {
            SCOPED_TRACE(rate);
            Setup(rate, 100);
            // Must stay alive as long as the audio pointer below, which points into it.
            const auto value = Current(internals->GetInputProperties());
            const auto* audio =
                static_cast<const CAudioDataPropertyValue*>(value->QueryInterface(CAudioDataPropertyValue::ClassId));
            if (!c.taken)
            {
                // A refused response leaves a value of another class, which does not answer to
                // this class identifier.
                EXPECT_EQ(audio, nullptr) << "refused: the property's default";
                continue;
            }
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->GetSampleRate(), rate) << "it follows the processing rate";
            ASSERT_NE(audio->GetAudioData(), nullptr);
            // The value reports the processing rate while its data are still the source object
            // with the stored number of samples. Both together show that the conversion is left
            // for later.
            EXPECT_EQ(audio->GetAudioData(), audio->GetSourceAudioData()) << "nothing converted";
            EXPECT_EQ(audio->GetAudioData()->GetSamplesCount(), c.samples);
        }
        Setup(48000.0, 100);
    }
}

// The record names what the GUI binds to: the host's adapters and the internals' own objects.
TEST_F(AudioPluginInternalsTest, ConnectionsRecordNamesTheAdaptersAndTheInternalsObjects)
{
    Create();
    CAdapters outputs(internals->GetOutputParamsInfo());
    internals->SetHostConnections(adapters.get(), &outputs, nullptr, nullptr);
    const CGUIConnections& record = internals->GetConnections();
    EXPECT_EQ(record.GetInputParams(), adapters.get());
    EXPECT_EQ(record.GetOutputParams(), &outputs);
    EXPECT_EQ(record.GetInputStrings(), &internals->GetInputStrings());
    EXPECT_EQ(record.GetInputCurves(), &internals->GetInputCurves());
    EXPECT_EQ(record.GetInputSurfaces(), &internals->GetInputSurfaces());
    EXPECT_EQ(record.GetInputProperties(), &internals->GetInputProperties());
    EXPECT_EQ(record.GetOutputStrings(), &internals->GetOutputStrings());
    EXPECT_EQ(record.GetOutputCurves(), &internals->GetOutputCurves());
    EXPECT_EQ(record.GetOutputSurfaces(), &internals->GetOutputSurfaces());
    EXPECT_EQ(record.GetOutputProperties(), &internals->GetOutputProperties());
    EXPECT_NE(record.GetPrivateOutputParams(), nullptr);
    // The output adapters are a local of this test and end before the internals do, so they are
    // disconnected here.
    internals->SetHostConnections(adapters.get(), nullptr, nullptr, nullptr);
}

TEST_F(AudioPluginInternalsTest, ConnectionsRecordOffersTheModelHistoryAndInitializers)
{
    Create();
    const CGUIConnections& record = internals->GetConnections();
    EXPECT_EQ(record.GetPluginModel(), &internals->GetPluginModel());
    EXPECT_EQ(record.GetHistoryManager(), &internals->GetHistoryManager());
    EXPECT_EQ(record.GetCustomPropertyInitFactory(), &internals->GetCustomPropertyInitFactory());
    EXPECT_EQ(record.GetCustomPropertyFactory(), nullptr) << "the processor has no internal state";
    EXPECT_EQ(record.GetPeriodicCommand(), nullptr);

    std::unique_ptr<DataModel::Objects::ICustomPropertyInit> init(record.GetCustomPropertyInitFactory()->CreateInit());
    ASSERT_NE(init, nullptr);
    // The setup comes after the initializer was created, yet the value below gets this rate and
    // block size. The initializer therefore looks up the context when it runs and not when it is
    // made.
    Setup(44100.0, 32);
    CRateValue value(0.2);
    init->Execute(&value);
    // A null value is accepted and ignored.
    init->Execute(nullptr);
    EXPECT_EQ(value.rate, 44100.0);
    EXPECT_EQ(value.maxBlockSize, 32);

    // One undo step brings the parameters back.
    Serialization::IHistoryManager& history = *record.GetHistoryManager();
    // A state is saved before and after the edit. Undo goes back to the first, where the gain is
    // still at its default of 1, and redo returns to the second with 0.4.
    history.SaveState();
    adapters->GetItem(1).SetValue(0.4);
    history.SaveState();
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 1.0);
    history.Redo();
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.4);
}

/** The package paths of a process-wide configuration in a folder of its own. */
struct SOwnFolder
{
    Velmor::Testing::CTemporaryFolder folder;
};
class CSharedPaths final : private SOwnFolder, public Testing::CTestPaths
{
public:
    // The package information is not used, which is why the test can ask for the configuration
    // with a null pointer. The model files are added here because no fixture does it.
    explicit CSharedPaths(const IPackageInfo*) : CPackageFolders(folder.Path(), "shared") { AddModelFiles(); }
};

TEST(AudioPluginInternalsSharing, TwoInstancesShareTheConfigurationAndTheLoaderThread)
{
    auto& config = TAudioPluginConfig<CSharedPaths>::GetInstance(nullptr);
    EXPECT_EQ(&TAudioPluginConfig<CSharedPaths>::GetInstance(nullptr), &config);
    Testing::CHandModelLoader loader;
    // Both instances are reset by hand further down. Left to the end of the scope, the adapters
    // would be destroyed first, while the instances still use them.
    std::unique_ptr<CAudioPluginInternalsBase> instances[2];
    std::unique_ptr<CAdapters> adapters[2];
    for (int i = 0; i < 2; ++i)
    {
        CAudioPluginCreationInfo info;
        info.filter = new CGainProcessor;
        instances[i] = std::make_unique<CAudioPluginInternalsBase>(info, "Test", config);
        adapters[i] = std::make_unique<CAdapters>(instances[i]->GetInputParamsInfo());
        instances[i]->GetPluginModel().SetLoader(&loader);
        instances[i]->SetHostConnections(adapters[i].get(), nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(instances[0]->GetConnections().GetDefaultSettings(), instances[1]->GetConnections().GetDefaultSettings());
    EXPECT_EQ(instances[0]->GetConnections().GetDataPath(), instances[1]->GetConnections().GetDataPath());
    CAudioPluginModel& first = instances[0]->GetPluginModel();
    CAudioPluginModel& second = instances[1]->GetPluginModel();
    ASSERT_NE(first.GetLoaderThread(), nullptr);
    EXPECT_EQ(first.GetLoaderThread(), second.GetLoaderThread());
    // Each instance has a model of its own, while the shared one is the same object for both.
    EXPECT_NE(first.GetModel(), second.GetModel());
    EXPECT_EQ(first.GetSharedModel(), second.GetSharedModel());
    EXPECT_EQ(loader.modelFiles.load(), 2);

    // A shut-down instance gives its models back; the other keeps the shared ones.
    const std::string shared = config.GetPaths().GetSharedModelFilePath();
    instances[0].reset();
    // Each instance holds one use of the shared model, so the count falls from 2 to 1 here and
    // reaches 0 when the second is gone.
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(shared.c_str()), 1);
    EXPECT_NE(second.GetSharedModel(), nullptr);
    instances[1].reset();
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(shared.c_str()), 0);
}

TEST_F(AudioPluginInternalsTest, LoopTasksRunBesideProcessCalls)
{
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)), " inputParams=\"\"");
    config.settings.SetProgramChangeChannel(0);
    Create();
    Setup(48000.0, 64);
    Testing::CEventCounter presetChanges(internals->GetPresetChangedEvent());

    // The audio thread asks for program changes; the loop loads them and releases replaced
    // values while blocks run and the model side writes.
    std::atomic<bool> stop{false};
    // Only this thread calls Block, so the fixture's fields for the last seen values have a single
    // writer. No check that can leave the test stands between here and the join, because
    // destroying a running thread ends the program.
    std::thread audio([&] {
        std::vector<MIDI::CMIDIEvent> storage(1);
        MIDI::SetMessageType(storage[0], MIDI::kMIDIProgramChange);
        struct CEvents final : Containers::IConstVector<MIDI::IConstMIDIEvent>
        {
            std::vector<MIDI::CMIDIEvent>* items;
            int GetCount() const override { return static_cast<int>(items->size()); }
            const MIDI::IConstMIDIEvent& GetItem(int i) const override { return (*items)[static_cast<size_t>(i)]; }
        } events;
        events.items = &storage;
        for (int block = 0; !stop.load(); ++block)
        {
            // A program change goes out with every twentieth block: blocks 0, 20, 40 and 60 ask
            // for programs 0, 1, 2 and 0. The pause after each block puts at least 10 ms between
            // requests, time for the loop to act on one before the next.
            MIDI::SetProgramNumber(storage[0], block / 20 % 3);
            (void)Block(64, block % 20 == 0 ? &events : nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Runs until six changes were reported, or for five seconds at most. Since a load reports
    // twice, six changes mean about three loads during the writes below.
    for (int i = 0; presetChanges.Get() < 6 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5); ++i)
    {
        internals->GetInputStrings().GetFactory(0).SetValue(i % 2 == 0 ? "even" : "odd");
        internals->GetInputCurves().GetFactory(0).SetValue(Math::CConstantFunction(i * 0.01));
        internals->GetInputProperties().GetFactory(0).SetValue(CRateValue(i * 0.01));
        adapters->GetItem(1).SetValue(i % 10 * 0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread is stopped and joined before the checks, so no block runs while the results are
    // read or the fixture is taken down.
    stop.store(true);
    audio.join();
    EXPECT_GE(presetChanges.Get(), 6);
    EXPECT_GE(internals->GetCurrentPresetIndex(), 0);
}

} // namespace
} // namespace Velmor::Audio::Plugin
