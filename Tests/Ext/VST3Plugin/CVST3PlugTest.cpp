#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Common/Velmor/Audio/DSP/ChainTestSupport.h"
#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/VST3TestObjects.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IConnectionPoint.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Support/AllocationCounter.h"
#include "Support/CTemporaryFolder.h"
#include "Support/LockCounter.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Filters/CConvolver.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/System/Timers/CTimerSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

using namespace Velmor::Platform::VST3;
namespace DSP = Velmor::Audio::DSP;
namespace MIDI = Velmor::Audio::MIDI;
namespace Plugin = Velmor::Audio::Plugin;
using Testing::CChanges;
using Testing::CMemoryStream;
using Velmor::DataModel::Objects::CParamInfo;
using Velmor::DataModel::Objects::EParamType;

/** Mono gain ("Gain" 0 ... 2, an integer "Mode" 1 ... 8) with one output "Level" that follows the
    gain; records the MIDI events it was handed. */
class CGainProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CGainProcessor() : mProcessInfo(1)
    {
        mInputParamsInfo.SetSize(2, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, 0.0, 2.0, 1.0);
        mInputParamsInfo[1] = CParamInfo(EParamType::Integer, "Mode", "", "", nullptr, 1.0, 8.0, 3.0);
        mOutputParamsInfo.SetSize(1, false);
        mOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0.0, 2.0, 0.0);
        midi.reserve(64);
    }
    CGainProcessor(const CGainProcessor&) = default;

    IFilter* Clone() const override { return new CGainProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Maker", "Gain");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Velmor::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return mLevel; }

    struct SEvent
    {
        double time;
        int type, channel, data;
    };
    std::vector<SEvent> midi;
    double gain = 1.0;
    int resets = 0;
    bool offline = false; // the last block's
    void SetLatency(int latency) { mLatency = latency; }
    /** Keeps working for tail samples on silence, of which audible ones can still be heard. */
    void SetTail(int tail, int audible)
    {
        mTailSize = tail;
        audibleTail = audible;
    }
    int GetAudibleTailSize() const override { return audibleTail; }
    int audibleTail = 0;

protected:
    void OnInputParamsChange(const Velmor::Containers::IConstValueVector<double>& values) noexcept override
    {
        gain = values.GetValue(0);
    }
    void PreProcess(Velmor::Containers::IVector<DSP::IAudioStream>*, Velmor::Containers::IVector<DSP::IAudioStream>*,
                    int, const DSP::IConstFilterPropertiesVariations* variations) noexcept override
    {
        if (variations != nullptr)
            gain = variations->GetNext().GetParamsValues().GetValue(0); // no ramp: the block's end value
    }
    void OnUpdateOutputParams() override { mLevel.value = gain; }
    void OnReset() override { ++resets; }
    void OnProcess(const DSP::CProcessContext& context) noexcept override
    {
        offline = context.offline;
        if (context.midiEvents != nullptr)
            for (int i = 0; i < context.midiEvents->GetCount() && midi.size() < midi.capacity(); ++i)
            {
                const MIDI::IConstMIDIEvent& e = context.midiEvents->GetItem(i);
                const int type = MIDI::GetMessageType(e);
                const int data = type == MIDI::kMIDIPitchBend         ? MIDI::GetPitchBend(e)
                                 : type == MIDI::kMIDIControlChange   ? MIDI::GetControllerValue(e)
                                 : type == MIDI::kMIDIProgramChange   ? MIDI::GetProgramNumber(e)
                                 : type == MIDI::kMIDIChannelPressure ? MIDI::GetChannelPressure(e)
                                                                      : -1;
                midi.push_back({e.GetTime(), type, MIDI::GetChannel(e), data});
            }
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() == 0 ||
            context.outputs->GetCount() == 0)
            return;
        DSP::IAudioStream& in = context.inputs->GetItem(0);
        DSP::IAudioStream& out = context.outputs->GetItem(0);
        const float* source = in.GetData();
        float* target = out.GetDataForWriting();
        for (int k = 0; k < context.samplesCount; ++k)
            target[k * out.GetStride()] = static_cast<float>(source[k * in.GetStride()] * gain);
    }

private:
    class CLevel final : public Velmor::Containers::IConstValueVector<double>
    {
    public:
        int GetCount() const override { return 1; }
        double GetValue(int) const override { return value; }
        double value = 0.0;
    };
    DSP::CProcessInfo mProcessInfo;
    CLevel mLevel;
};

using Velmor::Testing::CStaticSettings;

/** A counted handler that records what reaches it. */
class CHandler final : public IComponentHandler
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override { return static_cast<uint32>(--references); }
    tresult beginEdit(ParamID) override { return ++edits, kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return ++edits, kResultOk; }
    tresult endEdit(ParamID) override { return ++edits, kResultOk; }
    tresult restartComponent(int32 flags) override
    {
        restarts.fetch_add(1);
        lastRestart.store(flags);
        return kResultOk;
    }

    int references = 1;
    int edits = 0;
    std::atomic<int> restarts{0}; // from the internals' loop thread
    std::atomic<int32> lastRestart{0};
};

/** A handler that records each call with the thread it came from. */
class CThreadHandler final : public Testing::TUncounted<IComponentHandler>
{
public:
    tresult beginEdit(ParamID id) override { return Log("begin", id); }
    tresult performEdit(ParamID id, ParamValue) override { return Log("perform", id); }
    tresult endEdit(ParamID id) override { return Log("end", id); }
    tresult restartComponent(int32) override { return Log("restart", 0); }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    int CallsOffThread(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(threads.begin(), threads.end(), [&](auto t) { return t != thread; }));
    }

private:
    tresult Log(const char* what, ParamID id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(what) + " " + std::to_string(id));
        threads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

class CCounter final : public Velmor::Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

template <class Function>
void OnAudioThread(Function function)
{
    std::thread thread(function);
    thread.join();
}

std::string Narrow(const String128& text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

class VST3PlugTest : public ::testing::Test
{
protected:
    VST3PlugTest()
    {
        plug = Create();
        void* obj = nullptr;
        EXPECT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
        controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    }
    ~VST3PlugTest() override
    {
        controller->release();
        plug->release();
    }

    CVST3Plug* Create()
    {
        Plugin::CAudioPluginCreationInfo info;
        info.filter = new CGainProcessor;
        return new CVST3Plug(info, config);
    }
    /** The plain "Gain" of a new instance that loaded the state. */
    double GainLoadedFrom(const std::vector<char>& state);
    CGainProcessor& Processor(CVST3Plug* p = nullptr)
    {
        return *dynamic_cast<CGainProcessor*>((p != nullptr ? p : plug)->GetInternals().GetDSP());
    }

    void Setup(int32 sampleSize = kSample32)
    {
        ProcessSetup setup{kRealtime, sampleSize, 64, 48000.0};
        setupResult = plug->setupProcessing(setup);
        plug->setActive(true);
        plug->setProcessing(true);
    }

    /** One block of n samples of the input value into a two-channel output bus. */
    void Block(int n, float input, CChanges* changes = nullptr, Testing::CEventList* events = nullptr,
               int32 mode = kRealtime)
    {
        in.assign(static_cast<std::size_t>(n), input);
        out.assign(static_cast<std::size_t>(n), 7.0f);
        extra.assign(static_cast<std::size_t>(n), 7.0f);
        float* inPointers[] = {in.data()};
        float* outPointers[] = {out.data(), extra.data()};
        AudioBusBuffers inBus;
        inBus.numChannels = 1;
        inBus.channelBuffers32 = inPointers;
        AudioBusBuffers outBus;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPointers;
        ProcessData data;
        data.processMode = mode;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        outputChanges.Clear();
        data.outputParameterChanges = &outputChanges;
        data.inputEvents = events;
        EXPECT_EQ(plug->process(data), kResultOk);
        silenceFlags = outBus.silenceFlags;
    }

    Velmor::Testing::CTemporaryFolder folder;
    CStaticSettings config{folder.Path()};
    CVST3Plug* plug = nullptr;
    CVST3Controller* controller = nullptr;
    tresult setupResult = kResultFalse;
    std::vector<float> in, out, extra;
    CChanges outputChanges;
    uint64 silenceFlags = 0;
};

// I = 3 ("Bypass", "Gain", "Mode"), O = 1 ("Level").
TEST_F(VST3PlugTest, ParameterListDescribesInputsOutputsAndTheMIDIMappingParameters)
{
    ASSERT_EQ(controller->getParameterCount(), 3 + 1 + 2097);
    const struct
    {
        int32 index;
        tresult result;
        const char* title;
        const char* shortTitle;
        int32 steps;
        double defaultValue;
        int32 unit;
        int32 flags;
    } cases[] = {
        {0, kResultOk, "Bypass", "Bypass", 1, 0.0, 0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {1, kResultOk, "Gain", "Gain", 0, 0.5, 0, ParameterInfo::kCanAutomate},
        {2, kResultOk, "Mode", "Mode", 7, 2.0 / 7.0, 0, ParameterInfo::kCanAutomate},
        {3, kResultOk, "OUT:Level", "Level", 0, 0.0, 0, ParameterInfo::kIsReadOnly},
        {4, kResultOk, "Factory Preset", "Preset", 0, 0.0, 0, ParameterInfo::kIsProgramChange},
        {5, kResultOk, "MIDI Program Change", "MIDI PC", 127, 0.0, 1,
         ParameterInfo::kIsProgramChange | ParameterInfo::kIsList},
        {20, kResultOk, "MIDI Program Change", "MIDI PC", 127, 0.0, 16,
         ParameterInfo::kIsProgramChange | ParameterInfo::kIsList},
        {21, kResultOk, "MIDI Controller", "MIDI Ctrl", 0, 0.0, 0, 0},
        {2100, kResultOk, "MIDI Controller", "MIDI Ctrl", 0, 0.0, 0, 0},
        {2101, kResultFalse, "", "", 0, 0.0, 0, ParameterInfo::kCanAutomate},
        {-1, kResultFalse, "", "", 0, 0.0, 0, ParameterInfo::kCanAutomate},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        ParameterInfo info;
        std::memset(&info, 0x55, sizeof(info));
        EXPECT_EQ(controller->getParameterInfo(c.index, info), c.result);
        EXPECT_EQ(info.id, static_cast<ParamID>(c.index));
        EXPECT_EQ(Narrow(info.title), c.title);
        EXPECT_EQ(Narrow(info.shortTitle), c.shortTitle);
        EXPECT_EQ(info.stepCount, c.steps);
        EXPECT_NEAR(info.defaultNormalizedValue, c.defaultValue, 1e-12);
        EXPECT_EQ(info.unitId, c.unit);
        EXPECT_EQ(info.flags, c.flags);
    }
    ParameterInfo gain{};
    ASSERT_EQ(controller->getParameterInfo(1, gain), kResultOk);
    EXPECT_EQ(Narrow(gain.units), "dB");
}

TEST_F(VST3PlugTest, MIDIMappingUnitsAndUnknownIdentifiers)
{
    ParamID id = 0;
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 2, 7, id), kResultOk);
    EXPECT_EQ(id, 3u + 1u + 17u + 267u);
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 2, 130, id), kResultFalse);
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 16, 0, id), kResultFalse);

    UnitInfo unit{};
    EXPECT_EQ(controller->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(Narrow(unit.name), "Main Unit");
    EXPECT_EQ(controller->getUnitInfo(16, unit), kResultOk);
    EXPECT_EQ(unit.programListId, 16);
    for (int32 index : {-1, 17, 1000})
        EXPECT_EQ(controller->getUnitInfo(index, unit), kResultFalse) << index;

    // A "MIDI Controller" value is kept by the controller only. Their table (every channel's
    // controllers) is made by the first value that is not 0, what they all read until then.
    {
        const Velmor::Testing::CAllocationCounter unset;
        EXPECT_EQ(controller->setParamNormalized(id, 0.0), kResultOk);
        EXPECT_EQ(controller->setParamNormalized(id + 1, -1.0), kResultOk);
        EXPECT_EQ(unset.GetCount(), 0);
    }
    EXPECT_EQ(controller->getParamNormalized(id), 0.0);
    const Velmor::Testing::CAllocationCounter first;
    EXPECT_EQ(controller->setParamNormalized(id, 0.25), kResultOk);
    EXPECT_GE(first.GetBytes(), static_cast<std::int64_t>(16 * 130 * sizeof(double)));
    EXPECT_EQ(controller->getParamNormalized(id), 0.25);
    EXPECT_EQ(controller->getParamNormalized(id + 1), 0.0);
    EXPECT_EQ(controller->getParamNormalized(id - 1), 0.0);
    EXPECT_TRUE(Processor().midi.empty());
    EXPECT_EQ(controller->setParamNormalized(5000, 0.5), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(0x80000000u, 0.5), kResultFalse);
    EXPECT_EQ(controller->normalizedParamToPlain(0x80000000u, 0.3), 0.3);
    EXPECT_EQ(controller->normalizedParamToPlain(4, 1.0), 127.0);
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(1, 0.25), 0.5);
    EXPECT_EQ(controller->createView("editor"), nullptr);

    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(4, 0.0, text), kResultFalse);
    EXPECT_EQ(controller->getParamStringByValue(1, 0.25, text), kResultOk);
    ParamValue normalized = -1.0;
    EXPECT_EQ(controller->getParamValueByString(1, text, normalized), kResultOk);
    EXPECT_NEAR(normalized, 0.25, 1e-6);
}

TEST_F(VST3PlugTest, ActivatingOrStartingProcessingAgainResetsTheProcessing)
{
    Setup();
    Block(16, 0.5f);
    const struct
    {
        const char* what;
        std::function<void()> cycle;
    } cycles[] = {
        {"setProcessing", [&] { plug->setProcessing(false), plug->setProcessing(true); }},
        {"setActive", [&] { plug->setProcessing(false), plug->setActive(false), plug->setActive(true); }},
    };
    for (const auto& c : cycles)
    {
        SCOPED_TRACE(c.what);
        const int before = Processor().resets;
        c.cycle();
        EXPECT_GT(Processor().resets, before) << "every state from before is gone";
        Block(16, 0.5f);
    }
}

TEST_F(VST3PlugTest, TheTailAHostPlaysOutIsWhatCanStillBeHeard)
{
    Setup();
    Processor().SetTail(48000, 300);
    Block(16, 0.5f);
    EXPECT_EQ(plug->getTailSamples(), 300u);
}

// An export (offline processing) lets the modules wait for background work a block needs.
TEST_F(VST3PlugTest, TheHostsProcessModeReachesEveryBlock)
{
    Setup();
    const struct
    {
        int32 mode;
        bool offline;
    } cases[] = {{kOffline, true}, {kRealtime, false}, {kPrefetch, false}, {kOffline, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Block(16, 0.5f, nullptr, nullptr, c.mode);
        EXPECT_EQ(Processor().offline, c.offline);
    }
}

TEST_F(VST3PlugTest, InterfacesAndSampleSizes)
{
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(plug->queryInterface(IConnectionPoint::iid.data(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(plug->queryInterface(IAudioProcessor::iid.data(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IAudioProcessor*>(plug));
    plug->release();
    EXPECT_EQ(plug->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(plug->canProcessSampleSize(kSample64), kResultFalse);
    Setup(kSample64);
    EXPECT_EQ(setupResult, kResultFalse);
    EXPECT_EQ(plug->GetInternals().GetSampleRate().GetValue(), 48000.0); // applied all the same
}

TEST_F(VST3PlugTest, BlocksApplyHostValuesSendOutputsAsChangesAndNeverCallTheHandlerFromProcess)
{
    CHandler handler;
    controller->setComponentHandler(&handler);
    Setup();
    CChanges changes;
    changes.Add(1, {{0, 1.0}, {3, 0.9}, {5, 0.25}}); // only the last point counts: gain 0.5
    Block(64, 0.5f, &changes);
    Block(64, 0.5f);
    for (float sample : out)
        EXPECT_FLOAT_EQ(sample, 0.25f);
    for (float sample : extra)
        EXPECT_EQ(sample, 0.0f); // the configuration's one channel: the host's second is cleared
    EXPECT_EQ(silenceFlags & 2u, 2u);

    Block(0, 0.0f); // an empty block refreshes the outputs
    ASSERT_EQ(outputChanges.queues.size(), 1u);
    EXPECT_EQ(outputChanges.queues[0].id, 3u);
    ASSERT_EQ(outputChanges.queues[0].points.size(), 1u);
    EXPECT_DOUBLE_EQ(outputChanges.queues[0].points[0].second, 0.25);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(3), 0.25);
    EXPECT_EQ(handler.edits, 0);

    Velmor::Testing::CAllocationCounter allocations;
    Block(64, 0.5f, &changes);
    EXPECT_EQ(allocations.GetCount(), 0);
    plug->terminate();
}

/** 32 blocks' host changes: "Gain" at 0.25, 0.26, ... at each block's last sample. */
std::vector<std::unique_ptr<CChanges>> GainAutomation()
{
    std::vector<std::unique_ptr<CChanges>> changes;
    for (int b = 0; b < 32; ++b)
    {
        changes.push_back(std::make_unique<CChanges>());
        changes.back()->Add(1, {{63, 0.25 + 0.01 * b}});
    }
    return changes;
}

// Automation on the audio thread with nobody listening to the parameter (no editor open): the
// blocks take no lock and allocate nothing, and the value arrives.
TEST_F(VST3PlugTest, AutomatedBlocksTakeNoLockAndAllocateNothing)
{
    Setup();
    const std::vector<std::unique_ptr<CChanges>> changes = GainAutomation();
    std::int64_t locks = -1, allocations = -1;
    OnAudioThread([&] {
        Block(64, 0.5f); // past the first block's set-up
        const Velmor::Testing::CLockCounter lockCounter;
        const Velmor::Testing::CAllocationCounter allocationCounter;
        for (const auto& block : changes)
            Block(64, 0.5f, block.get());
        locks = lockCounter.GetCount();
        allocations = allocationCounter.GetCount();
    });
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_DOUBLE_EQ(controller->GetInputAdapters().GetAdapter(1).GetNormalizedValue(), 0.25 + 0.01 * 31);
    plug->terminate();
}

/** A listener that counts the notices it hears on the audio thread apart, and keeps the value
    its adapter had when it last heard one. */
class CThreadListener final : public Velmor::Core::ICommand
{
public:
    CThreadListener(const CVST3ParamAdapter& adapter, const std::atomic<std::thread::id>& audio)
        : mAdapter(adapter), mAudio(audio)
    {
    }
    void Execute() override
    {
        if (std::this_thread::get_id() == mAudio.load())
            onAudio.fetch_add(1);
        lastValue.store(mAdapter.GetValue());
        count.fetch_add(1);
    }
    std::atomic<int> count{0}, onAudio{0};
    std::atomic<double> lastValue{-1.0};

private:
    const CVST3ParamAdapter& mAdapter;
    const std::atomic<std::thread::id>& mAudio;
};

// The same with an editor's model listening to the input and the output: the blocks still take
// no lock and allocate nothing, and the listeners hear the changes from the loop, after the
// blocks, never on the audio thread.
TEST_F(VST3PlugTest, AutomatedBlocksWithListenersTakeNoLockAndTheLoopTellsTheListeners)
{
    Setup();
    CVST3ParamAdapter& gain = controller->GetInputAdapters().GetAdapter(1);
    CVST3ParamAdapter& level = controller->GetOutputAdapters().GetAdapter(0);
    std::atomic<std::thread::id> audio{};
    CThreadListener gainHeard(gain, audio), levelHeard(level, audio), gestures(gain, audio);
    gain.GetValueChangedEventProvider()->AddListener(gainHeard);
    gain.GetBeginCaptureEventProvider()->AddListener(gestures);
    gain.GetEndCaptureEventProvider()->AddListener(gestures);
    level.GetValueChangedEventProvider()->AddListener(levelHeard);
    const std::vector<std::unique_ptr<CChanges>> changes = GainAutomation();
    std::int64_t locks = -1, allocations = -1;
    OnAudioThread([&] {
        audio.store(std::this_thread::get_id());
        Block(64, 0.5f);
        const Velmor::Testing::CLockCounter lockCounter;
        const Velmor::Testing::CAllocationCounter allocationCounter;
        for (const auto& block : changes)
            Block(64, 0.5f, block.get());
        Block(0, 0.0f); // refreshes the outputs
        locks = lockCounter.GetCount();
        allocations = allocationCounter.GetCount();
    });
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(allocations, 0);
    for (int i = 0; i < 300 && (gainHeard.lastValue.load() != gain.GetValue() || levelHeard.count.load() == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_DOUBLE_EQ(gain.GetNormalizedValue(), 0.25 + 0.01 * 31);
    EXPECT_EQ(gainHeard.lastValue.load(), gain.GetValue()) << "the last change is heard";
    EXPECT_GE(levelHeard.count.load(), 1);
    EXPECT_EQ(levelHeard.lastValue.load(), level.GetValue());
    EXPECT_EQ(gainHeard.onAudio.load() + levelHeard.onAudio.load(), 0);
    EXPECT_EQ(gestures.count.load(), 0); // host automation opens no gesture
    plug->terminate();
}

// An editor's proxy of the output on a timer provider with woken timers, as the skin has it: no
// timer of the proxy's ever runs, and the value the blocks set reaches the proxy's listener in
// the run that the loop's delivery posts, the delivery task running once a refresh period.
TEST_F(VST3PlugTest, AnOutputTheBlocksSetReachesAnEditorsProxyOnTheLoopsDeliveryAlone)
{
    Setup();
    CVST3ParamAdapter& level = controller->GetOutputAdapters().GetAdapter(0);
    Velmor::Testing::CManualTimerProvider timer; // never ticked
    Velmor::Testing::CQueuedInvoker editorThread;
    Velmor::System::CTimerSerializer timers(&timer, true);
    timers.SetWakeInvoker(&editorThread, Velmor::Core::kDefaultRefreshPeriodMs);
    Velmor::DataModel::Objects::CConstCaptureParamTimerProxy proxy(level, timers);
    std::atomic<std::thread::id> audio{};
    CThreadListener delivered(level, audio);
    level.GetValueChangedEventProvider()->AddListener(delivered);
    std::vector<double> heard;
    Velmor::Testing::CFunctionCommand listener([&] { heard.push_back(proxy.GetValue()); });
    proxy.GetValueChangedEventProvider()->AddListener(listener);
    EXPECT_TRUE(timer.timers.empty()) << "the proxy has no period of its own";

    const std::vector<std::unique_ptr<CChanges>> changes = GainAutomation();
    OnAudioThread([&] {
        audio.store(std::this_thread::get_id());
        for (const auto& block : changes)
            Block(64, 0.5f, block.get());
        Block(0, 0.0f); // refreshes the outputs
    });
    const double level31 = level.GetValue();
    EXPECT_GT(level31, 0.0);
    // The loop delivers the blocks' notices; its wake is all the editor's thread gets.
    EXPECT_TRUE(Velmor::Testing::Eventually([&] { return delivered.lastValue.load() == level31; }));
    EXPECT_EQ(delivered.onAudio.load(), 0);
    ASSERT_TRUE(editorThread.WaitForPost());
    editorThread.RunAll();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), level31);
    EXPECT_EQ(proxy.GetValue(), level31);
    EXPECT_TRUE(timer.timers.empty()) << "the first run after a quiet time waits for nothing";
    level.GetValueChangedEventProvider()->PurgeListener(&delivered);
    plug->terminate();
}

// A learned controller moves "Gain" from the audio thread: the edit goes out as the block's
// output change at the event's offset, its gesture ends by the blocks or, with the host stopped,
// by the internals' idle loop, and the host's handler hears nothing of it. A gesture the GUI
// holds on the same parameter meanwhile reaches the handler whole, from the main thread only.
TEST_F(VST3PlugTest, LearnedControllerEditsGoOutWithTheBlockAndNeverReachTheHandlerOffTheMainThread)
{
    CThreadHandler handler;
    controller->setComponentHandler(&handler);
    Setup();
    Plugin::IMIDICCSetting& setting = plug->GetInternals().GetMIDIController().GetInputCCSettings().GetItem(1);
    setting.SetMIDIEnabled(true);
    setting.SetType(0);
    setting.SetChannel(0);
    setting.SetNumber(7);
    setting.SetMin(0.0);
    setting.SetMax(2.0);
    CVST3ParamAdapter& gain = controller->GetInputAdapters().GetAdapter(1);
    CCounter begun, ended;
    gain.GetBeginCaptureEventProvider()->AddListener(begun);
    gain.GetEndCaptureEventProvider()->AddListener(ended);

    Testing::CEventList events;
    Event cc{};
    cc.type = Event::kLegacyMIDICCOutEvent;
    cc.sampleOffset = 5;
    cc.midiCCOut.controlNumber = 7;
    cc.midiCCOut.value = 127;
    events.events.push_back(cc);
    const int countdownBlocks = (48000 / 2 + 64) / 64 + 1;

    gain.BeginCapture(); // the GUI's gesture
    std::vector<std::pair<int32, ParamValue>> sent;
    std::int64_t allocations = -1;
    bool capturedAfterCC = false;
    OnAudioThread([&] {
        Block(64, 0.5f);
        Velmor::Testing::CAllocationCounter counter;
        Block(64, 0.5f, nullptr, &events);
        allocations = counter.GetCount();
        for (const Testing::CQueue& queue : outputChanges.queues)
            if (queue.id == 1)
                sent = queue.points;
        capturedAfterCC = gain.IsCapturing();
        for (int i = 0; i < countdownBlocks; ++i)
            Block(64, 0.5f);
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(sent, (std::vector<std::pair<int32, ParamValue>>{{5, 1.0}}));
    EXPECT_TRUE(capturedAfterCC);
    EXPECT_EQ(gain.GetValue(), 2.0);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_TRUE(gain.IsCapturing()) << "the controller's gesture ended; the GUI's is still open";
    gain.EndCapture();
    EXPECT_FALSE(gain.IsCapturing());
    EXPECT_EQ(handler.Calls(), std::vector<std::string>({"begin 1", "end 1"}));
    EXPECT_EQ(begun.count.load(), 1);
    EXPECT_EQ(ended.count.load(), 1);

    // The host stops after a learned edit: the idle loop ends the gesture, quietly too.
    cc.midiCCOut.value = 0;
    events.events.assign(1, cc);
    OnAudioThread([&] { Block(64, 0.5f, nullptr, &events); });
    EXPECT_TRUE(gain.IsCapturing());
    for (int i = 0; i < 500 && gain.IsCapturing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(gain.IsCapturing());
    EXPECT_EQ(gain.GetValue(), 0.0);
    EXPECT_EQ(ended.count.load(), 2);
    EXPECT_EQ(handler.Calls().size(), 2u);
    EXPECT_EQ(handler.CallsOffThread(std::this_thread::get_id()), 0);
    plug->terminate();
}

TEST_F(VST3PlugTest, MappingParameterPointsBecomeMIDIEventsInTimeOrder)
{
    Setup();
    const ParamID controllers = 3 + 1 + 17;
    const ParamID programs = 3 + 1 + 1;
    CChanges changes;
    changes.Add(controllers + 130 * 2 + 7, {{0, 0.5}, {64, 1.0}});     // CC 7, channel 3
    changes.Add(controllers + 129, {{10, 0.0}, {11, 0.5}, {12, 1.0}}); // pitch bend, channel 1
    changes.Add(controllers + 128, {{20, 0.004}, {21, 0.003}});        // pressure, channel 1
    changes.Add(programs + 15, {{5, 1.0}});                            // program, channel 16
    Testing::CEventList events;
    Event note{};
    note.type = Event::kNoteOnEvent;
    note.sampleOffset = 11;
    note.noteOn.channel = 0;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 1.0f;
    events.events.push_back(note);
    Block(128, 0.5f, &changes, &events);

    const struct
    {
        double time;
        int type, channel, data;
    } expected[] = {
        {0, MIDI::kMIDIControlChange, 3, 64},   {5, MIDI::kMIDIProgramChange, 16, 127},
        {10, MIDI::kMIDIPitchBend, 1, -8192},   {11, MIDI::kMIDIPitchBend, 1, 0},
        {11, MIDI::kMIDINoteOn, 1, -1},         {12, MIDI::kMIDIPitchBend, 1, 8191},
        {20, MIDI::kMIDIChannelPressure, 1, 1}, {21, MIDI::kMIDIChannelPressure, 1, 0},
        {64, MIDI::kMIDIControlChange, 3, 127},
    };
    const auto& seen = Processor().midi;
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].time, expected[i].time);
        EXPECT_EQ(seen[i].type, expected[i].type);
        EXPECT_EQ(seen[i].channel, expected[i].channel);
        EXPECT_EQ(seen[i].data, expected[i].data);
    }
}

TEST_F(VST3PlugTest, BypassAutomationReachesTheBlockAndTerminateDropsTheHandler)
{
    CHandler handler;
    controller->setComponentHandler(&handler);
    EXPECT_EQ(handler.references, 2);
    Setup();
    CChanges changes;
    changes.Add(0, {{0, 1.0}});
    Block(64, 0.5f, &changes);
    EXPECT_TRUE(controller->IsBypassed());
    EXPECT_EQ(plug->terminate(), kResultOk);
    EXPECT_EQ(handler.references, 1);
}

TEST_F(VST3PlugTest, StateSavedLoadedIntoANewInstanceAndSavedAgainGivesTheSameBytes)
{
    Setup();
    CChanges changes;
    changes.Add(1, {{0, 0.75}});
    Block(64, 0.5f, &changes);
    CMemoryStream first;
    ASSERT_EQ(plug->getState(&first), kResultOk);

    CVST3Plug* other = Create();
    CMemoryStream reader(first.data);
    EXPECT_EQ(other->setState(&reader), kResultOk);
    CMemoryStream second;
    EXPECT_EQ(other->getState(&second), kResultOk);
    EXPECT_EQ(first.data, second.data);

    CMemoryStream bad(std::vector<char>{4, 0, 0, 0, 'a', 'b'});
    EXPECT_EQ(other->setState(&bad), kInvalidArgument);
    other->release();
}

} // namespace
} // namespace VelmorExt::VST3Plugin

namespace VelmorExt::VST3Plugin
{
namespace
{

TEST_F(VST3PlugTest, LatencyChangesSeenByBlocksAreReportedOnceFromTheLoop)
{
    CHandler handler;
    controller->setComponentHandler(&handler);
    Setup();
    Processor().SetLatency(32);
    Block(64, 0.5f);
    Processor().SetLatency(48);
    Block(64, 0.5f); // a second change before the report task ran
    EXPECT_EQ(plug->getLatencySamples(), 48u);
    EXPECT_EQ(handler.restarts.load(), 0); // never from the block
    for (int i = 0; i < 200 && handler.restarts.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(handler.restarts.load(), 1);
    EXPECT_EQ(handler.lastRestart.load(), kLatencyChanged);
    plug->terminate();
}

} // namespace
} // namespace VelmorExt::VST3Plugin

namespace VelmorExt::VST3Plugin
{
namespace
{

// ---- What hosts do between and around the blocks ----

/** The state block with the stored text of input parameter index replaced: what a user editing
    a saved state by hand gives the host. */
std::vector<char> WithParamText(const std::vector<char>& state, int index, const std::string& text)
{
    std::string xml(state.data() + sizeof(int32));
    const std::size_t section = xml.find("<inputParams");
    const std::string key = " p" + std::to_string(index) + "=\"";
    const std::size_t at = xml.find(key, section);
    EXPECT_NE(at, std::string::npos) << xml;
    const std::size_t from = at + key.size();
    xml.replace(from, xml.find('"', from) - from, text);
    const auto n = static_cast<int32>(xml.size() + 1);
    std::vector<char> bytes(sizeof n);
    std::memcpy(bytes.data(), &n, sizeof n);
    bytes.insert(bytes.end(), xml.begin(), xml.end());
    bytes.push_back('\0');
    return bytes;
}

/** The plain "Gain" the plug-in holds. */
double GainOf(CVST3Plug* p)
{
    void* obj = nullptr;
    EXPECT_EQ(p->queryInterface(IEditController::iid.data(), &obj), kResultOk);
    auto* c = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    const double value = c->GetInputAdapters().GetAdapter(1).GetValue();
    c->release();
    return value;
}

double VST3PlugTest::GainLoadedFrom(const std::vector<char>& state)
{
    CVST3Plug* other = Create();
    CMemoryStream reader(state);
    EXPECT_EQ(other->setState(&reader), kResultOk);
    const double gain = GainOf(other);
    other->release();
    return gain;
}

// A state edited by hand: every value ends inside its parameter's range ("Gain" 0 ... 2, default
// 1), a value that is not a number keeps the default, and the output stays finite.
TEST_F(VST3PlugTest, StateValuesAreLimitedToTheirRangeAndUnreadableOnesKeepTheDefault)
{
    Setup();
    CMemoryStream saved;
    ASSERT_EQ(plug->getState(&saved), kResultOk);
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1e300", 2.0}, {"-120", 0.0}, {"inf", 2.0}, {"-inf", 0.0}, {"nan", 1.0}, {"abc", 1.0}, {"0.25", 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CVST3Plug* other = Create();
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        other->setupProcessing(setup);
        other->setActive(true);
        CMemoryStream edited(WithParamText(saved.data, 1, c.text));
        EXPECT_EQ(other->setState(&edited), kResultOk);
        EXPECT_EQ(GainOf(other), c.expected);
        std::swap(plug, other);
        Block(64, 0.5f);
        std::swap(plug, other);
        EXPECT_FLOAT_EQ(out[0], static_cast<float>(0.5 * c.expected));
        CMemoryStream again;
        ASSERT_EQ(other->getState(&again), kResultOk);
        EXPECT_EQ(GainLoadedFrom(again.data), c.expected);
        other->release();
    }
}

// Hosts and fuzzers send points outside 0 ... 1: each is limited before any conversion, and a NaN
// keeps the current value.
TEST_F(VST3PlugTest, HostPointsOutsideZeroToOneAreLimitedAndNaNKeepsTheCurrentValue)
{
    Setup();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double point, gain;
    } gains[] = {{0.25, 0.5}, {1e10, 2.0}, {nan, 2.0}, {1e300, 2.0}, {-1.0, 0.0}, {inf, 2.0}, {-inf, 0.0}};
    for (const auto& g : gains)
    {
        SCOPED_TRACE(g.point);
        CChanges changes;
        changes.Add(1, {{0, g.point}});
        Block(64, 0.5f, &changes);
        EXPECT_EQ(controller->GetInputAdapters().GetAdapter(1).GetValue(), g.gain);
        EXPECT_FLOAT_EQ(out[63], static_cast<float>(0.5 * g.gain));
    }

    const ParamID controllers = 3 + 1 + 17;
    CChanges changes;
    changes.Add(controllers + 7, {{0, inf}, {1, 1e300}, {2, -inf}, {3, nan}, {4, -1e300}});
    changes.Add(controllers + 129, {{5, inf}, {6, nan}, {7, -1e300}});
    Processor().midi.clear();
    Block(64, 0.5f, &changes);
    const auto& seen = Processor().midi;
    ASSERT_EQ(seen.size(), 6u);
    const int expected[] = {127, 127, 0, 0, 8191, -8192};
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].data, expected[i]) << i;

    // The controller's side: the same limits.
    EXPECT_EQ(controller->setParamNormalized(1, 1e300), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 1.0);
    EXPECT_EQ(controller->setParamNormalized(1, nan), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 1.0);
    EXPECT_EQ(controller->normalizedParamToPlain(1, 7.0), 2.0);
    EXPECT_EQ(controller->normalizedParamToPlain(1, -inf), 0.0);
    EXPECT_TRUE(std::isfinite(controller->normalizedParamToPlain(1, nan)));
    EXPECT_EQ(controller->normalizedParamToPlain(2, 1e300), 8.0);
    EXPECT_EQ(controller->setParamNormalized(controllers + 7, 5.0), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(controllers + 7), 1.0);
    EXPECT_EQ(controller->setParamNormalized(controllers + 7, nan), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(controllers + 7), 1.0);
    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(1, inf, text), kResultOk);
    EXPECT_EQ(Narrow(text).find("nan"), std::string::npos) << Narrow(text);
    EXPECT_EQ(Narrow(text).find("inf"), std::string::npos) << Narrow(text);
}

// A host that sets parameters after creating the plug-in and before its first block (scripts,
// templates, batch renders) keeps them: the state loaded at creation is sent nowhere, and the
// host's own changes of a block come before any output change.
TEST_F(VST3PlugTest, SettingsGivenBeforeTheFirstBlockAreKeptAndNothingStaleIsSentBack)
{
    Setup();
    CChanges changes;
    changes.Add(1, {{0, 0.25}});
    changes.Add(2, {{0, 1.0}});
    Block(64, 0.5f, &changes);
    EXPECT_EQ(controller->GetInputAdapters().GetAdapter(1).GetValue(), 0.5);
    EXPECT_EQ(controller->GetInputAdapters().GetAdapter(2).GetValue(), 8.0);
    EXPECT_FLOAT_EQ(out[63], 0.25f);
    for (const Testing::CQueue& queue : outputChanges.queues)
    {
        SCOPED_TRACE(queue.id);
        EXPECT_GE(queue.id, 3u) << "an input parameter was sent back to the host";
    }
    Block(64, 0.5f);
    for (const Testing::CQueue& queue : outputChanges.queues)
        EXPECT_GE(queue.id, 3u) << queue.id;
}

// The controller's values are the host's view: what the processing hears comes only from the
// blocks' parameter changes, sample-accurately.
TEST_F(VST3PlugTest, ControllerValuesReachTheProcessingOnlyThroughTheBlocks)
{
    Setup();
    EXPECT_EQ(controller->setParamNormalized(1, 0.25), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 0.25);
    Block(64, 0.5f);
    EXPECT_FLOAT_EQ(out[63], 0.5f); // the default gain 1 still
    CChanges changes;
    changes.Add(1, {{0, 0.25}});
    Block(64, 0.5f, &changes);
    EXPECT_FLOAT_EQ(out[63], 0.25f);
    EXPECT_EQ(controller->getParamNormalized(1), 0.25);

    // A value the plug-in itself changes (a state) is what the controller answers from then on.
    CMemoryStream saved;
    ASSERT_EQ(plug->getState(&saved), kResultOk);
    controller->setParamNormalized(1, 1.0);
    CMemoryStream reader(saved.data);
    ASSERT_EQ(plug->setState(&reader), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 0.25);
}

// A host sets a value while blocks run and saves before the block that brings it (a session
// made by a script: the value set, the session saved at once). The saved state holds the host's
// word, unless a block or the plug-in itself changed the value since; saving changes nothing the
// processing hears.
TEST_F(VST3PlugTest, AStateSavedBeforeTheBlockThatBringsAHostsValueHoldsThatValue)
{
    const struct
    {
        const char* name;
        bool blockBrings;    // a later block brings the host's newer value 0.75
        bool pluginEdits;    // then the plug-in's own edit: gain 1.5
        double savedGain;
    } cases[] = {
        {"the host's word alone", false, false, 0.5},
        {"a block brought a newer value", true, false, 1.5},
        {"the plug-in edited after the host", false, true, 1.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVST3Plug* fresh = Create();
        std::swap(plug, fresh);
        Setup();
        Block(64, 0.5f);
        void* obj = nullptr;
        ASSERT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
        auto* host = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
        ASSERT_EQ(host->setParamNormalized(1, 0.25), kResultOk);
        if (c.blockBrings)
        {
            CChanges changes;
            changes.Add(1, {{0, 0.75}});
            Block(64, 0.5f, &changes);
        }
        if (c.pluginEdits)
        {
            CVST3ParamAdapter& gain = host->GetInputAdapters().GetAdapter(1);
            gain.BeginCapture();
            gain.SetValue(1.5);
            gain.EndCapture();
        }
        const double heard = GainOf(plug);
        CMemoryStream saved;
        ASSERT_EQ(plug->getState(&saved), kResultOk);
        EXPECT_EQ(GainOf(plug), heard) << "saving changed the processing's value";
        Block(64, 0.5f);
        EXPECT_FLOAT_EQ(out[63], static_cast<float>(0.5 * heard));

        EXPECT_EQ(GainLoadedFrom(saved.data), c.savedGain);
        host->release();
        std::swap(plug, fresh);
        fresh->release();
    }
}

// Hosts and fuzzers set up rates no processing runs at, one after the other: each is refused
// and the last good setup stays, also through a later activation; blocks go on as before.
TEST_F(VST3PlugTest, SampleRatesOutsideOneHertzToOneMegahertzAreRefusedAndTheLastGoodSetupStays)
{
    Setup();
    Block(64, 0.5f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : {1e7, 0.0, -48000.0, nan, inf, -inf, 0.999, 1e6 + 1.0})
    {
        SCOPED_TRACE(rate);
        ProcessSetup setup{kRealtime, kSample32, 256, rate};
        EXPECT_EQ(plug->setupProcessing(setup), kResultFalse);
        plug->setActive(false);
        plug->setActive(true);
        EXPECT_EQ(plug->GetInternals().GetSampleRate().GetValue(), 48000.0);
        EXPECT_EQ(plug->GetInternals().GetMaxBlockSize().GetValue(), 64.0);
        Block(64, 0.5f);
        EXPECT_FLOAT_EQ(out[63], 0.5f);
    }
    for (double rate : {1.0, 1e6})
    {
        SCOPED_TRACE(rate);
        ProcessSetup setup{kRealtime, kSample32, 64, rate};
        EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
        EXPECT_EQ(plug->GetInternals().GetSampleRate().GetValue(), rate);
        Block(64, 0.5f);
    }
}

// 64-bit processing was refused: a block of doubles anyway is answered as wrong and nothing of
// it is read or written, neither the samples nor the parameter changes.
TEST_F(VST3PlugTest, ABlockOfDoublesIsRefusedAndLeftUntouched)
{
    Setup(kSample64);
    ASSERT_EQ(setupResult, kResultFalse);
    std::vector<double> input(64, 0.5), output(64, 7.0);
    double* inPointers[] = {input.data()};
    double* outPointers[] = {output.data()};
    AudioBusBuffers inBus;
    inBus.numChannels = 1;
    inBus.channelBuffers64 = inPointers;
    AudioBusBuffers outBus;
    outBus.numChannels = 1;
    outBus.channelBuffers64 = outPointers;
    CChanges changes;
    changes.Add(1, {{0, 0.25}});
    outputChanges.Clear();
    ProcessData data;
    data.symbolicSampleSize = kSample64;
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outputChanges;
    EXPECT_EQ(plug->process(data), kInvalidArgument);
    EXPECT_EQ(output, std::vector<double>(64, 7.0));
    EXPECT_EQ(input, std::vector<double>(64, 0.5));
    EXPECT_EQ(outBus.silenceFlags, 0u);
    EXPECT_TRUE(outputChanges.queues.empty());
    EXPECT_EQ(controller->GetInputAdapters().GetAdapter(1).GetValue(), 1.0) << "the block's changes were read";
}

// A host stream that hands out the state a few bytes per read still loads it whole.
TEST_F(VST3PlugTest, StateHandedOutAFewBytesPerReadLoads)
{
    Setup();
    CChanges changes;
    changes.Add(1, {{0, 0.25}});
    Block(64, 0.5f, &changes);
    CMemoryStream saved;
    ASSERT_EQ(plug->getState(&saved), kResultOk);
    for (int chunk : {1, 3, 7})
    {
        SCOPED_TRACE(chunk);
        CVST3Plug* other = Create();
        CMemoryStream reader(saved.data);
        reader.readChunk = chunk;
        EXPECT_EQ(other->setState(&reader), kResultOk);
        EXPECT_EQ(GainOf(other), 0.5);
        other->release();
    }
}

// The framework's own writes (a model's links, learned controllers, the GUI) reach a parameter
// as the host's do: limited to its range, a NaN keeping the value. The state then holds only
// what the parameter can take, and reads back to the same value.
TEST_F(VST3PlugTest, FrameworkEditsOutsideTheRangeAreLimitedLikeHostValues)
{
    Setup();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        ParamID id;
        double value, expected;
    } cases[] = {
        {1, 1e300, 2.0}, {1, -1e300, 0.0}, {1, inf, 2.0},  {1, -inf, 0.0}, {1, 0.75, 0.75},
        {1, nan, 0.75},  {2, 1e308, 8.0},  {2, -5.0, 1.0}, {2, 4.0, 4.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.value);
        CVST3ParamAdapter& adapter = controller->GetInputAdapters().GetAdapter(static_cast<int>(c.id));
        adapter.BeginCapture();
        adapter.SetValue(c.value);
        adapter.EndCapture();
        EXPECT_EQ(adapter.GetValue(), c.expected);

        CMemoryStream saved;
        ASSERT_EQ(plug->getState(&saved), kResultOk);
        CVST3Plug* other = Create();
        CMemoryStream reader(saved.data);
        EXPECT_EQ(other->setState(&reader), kResultOk);
        void* obj = nullptr;
        ASSERT_EQ(other->queryInterface(IEditController::iid.data(), &obj), kResultOk);
        auto* otherController = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
        EXPECT_EQ(otherController->GetInputAdapters().GetAdapter(static_cast<int>(c.id)).GetValue(), c.expected);
        CMemoryStream again;
        ASSERT_EQ(other->getState(&again), kResultOk);
        EXPECT_EQ(again.data, saved.data) << "the state round-trips";
        otherController->release();
        other->release();
    }
    Block(64, 0.5f);
    EXPECT_FLOAT_EQ(out[63], 0.375f);
}

// What does not exist is answered as not existing.
TEST_F(VST3PlugTest, ProgramNamesUnitsAndMIDIMappingOfWhatDoesNotExistAnswerFalse)
{
    String128 name{};
    EXPECT_EQ(controller->getProgramName(CVST3Controller::kFactoryListId, 0, name), kResultFalse);
    EXPECT_EQ(controller->getProgramName(CVST3Controller::kFactoryListId, -1, name), kResultFalse);
    EXPECT_EQ(controller->getProgramName(5, 0, name), kResultFalse);

    const struct
    {
        MediaType type;
        BusDirection direction;
        int32 bus, channel;
        tresult result;
        UnitID unit;
    } buses[] = {
        {kEvent, kInput, 0, 0, kResultOk, 1},      {kEvent, kInput, 0, 15, kResultOk, 16},
        {kEvent, kInput, 0, 16, kResultFalse, -1}, {kEvent, kInput, 0, 40, kResultFalse, -1},
        {kEvent, kInput, 0, -1, kResultFalse, -1}, {kEvent, kInput, 1, 0, kResultFalse, -1},
        {kEvent, kOutput, 0, 0, kResultFalse, -1}, {kAudio, kInput, 0, 0, kResultFalse, -1},
    };
    for (const auto& b : buses)
    {
        SCOPED_TRACE(::testing::Message() << b.type << " " << b.direction << " " << b.bus << " " << b.channel);
        UnitID unit = -1;
        EXPECT_EQ(controller->getUnitByBus(b.type, b.direction, b.bus, b.channel, unit), b.result);
        EXPECT_EQ(unit, b.unit);
    }

    ParamID id = 0;
    EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, 7, id), kResultOk);
    for (int32 bus : {1, -1, 40})
        EXPECT_EQ(controller->getMidiControllerAssignment(bus, 0, 7, id), kResultFalse) << bus;
}

// A model file's links write the plug-in's parameters like any framework edit: a source far
// outside "Gain" 0 ... 2 and "Mode" 1 ... 8 leaves each at the end of its range, and the state
// the host saves holds that value and reads back to it.
TEST(VST3PlugModel, LinksOfAModelFileKeepTheParametersInTheirRange)
{
    Velmor::Testing::CTemporaryFolder folder;
    CStaticSettings config(folder.Path());
    std::filesystem::create_directories(config.paths.modelFolder);
    config.paths.model = config.paths.modelFolder + "model.model";
    std::ofstream(config.paths.model) << R"(<MODEL>
  <PARAM id="far" min="-1e308" max="1e308" default="1e300"/>
  <PARAM id="low" min="-1e308" max="1e308" default="-1e308"/>
  <PARAM_LINK from="far" to="dsp.input1"/>
  <PARAM_LINK from="low" to="dsp.input2"/>
</MODEL>)";
    Plugin::CAudioPluginCreationInfo info;
    info.filter = new CGainProcessor;
    auto* plug = new CVST3Plug(info, config);
    Plugin::CAudioPluginModel& holder = plug->GetInternals().GetPluginModel();
    Velmor::AppEngine::ISkinModel* model = holder.GetModel();
    ASSERT_NE(model, nullptr) << "the model file loads";
    // The links hold from the start (the initial setup's defaults are followed by the model's
    // links again, as after a state read); then the sources move.
    EXPECT_EQ(GainOf(plug), 2.0);
    Plugin::Testing::RunOn(*holder.GetLoaderThread(), [&] {
        using IParam = Velmor::DataModel::TICaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>;
        for (const char* id : {"far", "low"})
        {
            auto* source = Velmor::Runtime::QueryInterfaceAs<IParam>(*model->GetObjects().GetObject(id));
            source->SetValue(source->GetValue() / 2.0);
        }
    });
    EXPECT_EQ(GainOf(plug), 2.0);

    CMemoryStream saved;
    ASSERT_EQ(plug->getState(&saved), kResultOk);
    const std::string xml(saved.data.data() + sizeof(int32));
    EXPECT_NE(xml.find(" p1=\"2\""), std::string::npos) << xml;
    EXPECT_NE(xml.find(" p2=\"1\""), std::string::npos) << xml;
    CMemoryStream reader(saved.data);
    EXPECT_EQ(plug->setState(&reader), kResultOk);
    CMemoryStream again;
    ASSERT_EQ(plug->getState(&again), kResultOk);
    EXPECT_EQ(again.data, saved.data);
    plug->release();
}

// The host releases the component first and goes on asking its controller: the controller
// answers from what it still holds, never from what the component freed.
TEST(VST3PlugLifetime, ControllerOutlivingItsComponentAnswersSafely)
{
    Velmor::Testing::CTemporaryFolder folder;
    CStaticSettings config(folder.Path());
    Plugin::CAudioPluginCreationInfo info;
    info.filter = new CGainProcessor;
    auto* plug = new CVST3Plug(info, config);
    void* obj = nullptr;
    ASSERT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
    auto* controller = static_cast<IEditController*>(obj);
    plug->release();

    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(1, 0.5, text), kResultOk);
    EXPECT_EQ(Narrow(text).empty(), false);
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(1, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(1, 1.0), 0.5);
    EXPECT_EQ(controller->setParamNormalized(1, 0.75), kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(1), 0.75);
    ParameterInfo parameter{};
    EXPECT_EQ(controller->getParameterInfo(1, parameter), kResultOk);
    EXPECT_DOUBLE_EQ(parameter.defaultNormalizedValue, 0.5);
    ParamValue normalized = 0.0;
    EXPECT_EQ(controller->getParamValueByString(1, text, normalized), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultOk);
    controller->release();
}


/** A response of n samples of 0.01 at 48 kHz, as the model's loader hands one to a convolver. */
void GiveResponse(Velmor::Audio::DSP::Filters::CConvolver& convolver, int n)
{
    DSP::CFilterProperties properties;
    properties.SetDefaults(convolver);
    auto* response = new Velmor::Audio::CAudioData();
    response->SetChannelsCount(1);
    response->SetSampleRate(48000.0);
    response->SetSamplesCount(n);
    auto* samples = new float[static_cast<std::size_t>(n)];
    std::fill_n(samples, n, 0.01f);
    response->GetChannel(0) = DSP::CAudioStream(samples, n, 0, 1, true);
    properties.SetCustomProperty(0, new Velmor::Audio::CAudioDataPropertyValue(response, false));
    convolver.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

/** Mono "Gain" (0 ... 2) with its output "Level", and "Tone" (0 ... 1, unheard), into a
    convolver whose response a test hands over directly; the convolver's curves and response
    length are the processor's outputs. */
class CGainConvolverProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CGainConvolverProcessor() : mProcessInfo(1)
    {
        mInputParamsInfo.SetSize(2, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 2.0, 1.0);
        mInputParamsInfo[1] = CParamInfo(EParamType::Real, "Tone", "", "", nullptr, 0.0, 1.0, 0.5);
        mOutputParamsInfo.SetSize(1, false);
        mOutputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0.0, 2.0, 0.0);
        SetOutputCurvesInfo(convolver.GetOutputCurvesInfo());
        DSP::CopyDescriptions(mPrivateOutputParamsInfo, convolver.GetPrivateOutputParamsInfo());
    }

    IFilter* Clone() const override { return new CGainConvolverProcessor; }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Maker", "Gain and convolver");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Velmor::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return mLevel; }
    const Velmor::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return convolver.GetPrivateOutputParamsValues();
    }
    const Velmor::Containers::IConstValueVector<const Velmor::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return convolver.GetOutputCurvesValues();
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return convolver.GetOutputCurvesDirtyFlags(); }
    void UpdateOutputParams() override
    {
        DSP::CBaseCoreDSPFilter::UpdateOutputParams();
        convolver.UpdateOutputParams();
    }
    void UpdateOutputObjects() override { convolver.UpdateOutputObjects(); }

    Velmor::Audio::DSP::Filters::CConvolver convolver{1};

protected:
    void OnInit(const DSP::CProcessSetup& setup, double sampleRate) override
    {
        convolver.Init(setup, sampleRate);
        mScratch.assign(static_cast<std::size_t>(std::max(setup.maxBlockSize, 1)), 0.0f);
    }
    void OnReset() override { convolver.Reset(); }
    void OnInputParamsChange(const Velmor::Containers::IConstValueVector<double>& values) noexcept override
    {
        mGain = values.GetValue(0);
    }
    void PreProcess(Velmor::Containers::IVector<DSP::IAudioStream>*, Velmor::Containers::IVector<DSP::IAudioStream>*,
                    int, const DSP::IConstFilterPropertiesVariations* variations) noexcept override
    {
        if (variations != nullptr)
            mGain = variations->GetNext().GetParamsValues().GetValue(0);
    }
    void OnUpdateOutputParams() override { mLevel.value = mGain; }
    void OnProcess(const DSP::CProcessContext& context) noexcept override
    {
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() == 0 ||
            context.outputs->GetCount() == 0)
            return;
        const int n = std::min(context.samplesCount, static_cast<int>(mScratch.size()));
        DSP::IAudioStream& in = context.inputs->GetItem(0);
        for (int k = 0; k < n; ++k)
            mScratch[static_cast<std::size_t>(k)] = static_cast<float>(in.GetData()[k * in.GetStride()] * mGain);
        mView.SetView(mScratch.data(), n, 0, 1, false);
        DSP::CAudioStreams inputs(1, &mView);
        DSP::CProcessContext inner = context;
        inner.inputs = &inputs;
        inner.samplesCount = n;
        inner.variations = nullptr;
        convolver.Process(inner);
    }

private:
    class CLevel final : public Velmor::Containers::IConstValueVector<double>
    {
    public:
        int GetCount() const override { return 1; }
        double GetValue(int) const override { return value; }
        double value = 0.0;
    };
    DSP::CProcessInfo mProcessInfo;
    CLevel mLevel;
    double mGain = 1.0;
    std::vector<float> mScratch;
    DSP::CAudioStream mView;
};

/** One live block of a mono input into a mono output bus, as a host calls it; the output changes
    are cleared first. */
void ProcessMonoBlock(CVST3Plug& plug, std::vector<float>& in, std::vector<float>& out, CChanges& outputChanges,
                      CChanges* changes = nullptr, Testing::CEventList* events = nullptr)
{
    float* inPointers[] = {in.data()};
    float* outPointers[] = {out.data()};
    AudioBusBuffers inBus;
    inBus.numChannels = 1;
    inBus.channelBuffers32 = inPointers;
    AudioBusBuffers outBus;
    outBus.numChannels = 1;
    outBus.channelBuffers32 = outPointers;
    ProcessData data;
    data.processMode = kRealtime;
    data.numSamples = static_cast<int32>(std::min(in.size(), out.size()));
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    outputChanges.Clear();
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = events;
    (void)plug.process(data);
}

/** Records the notices of several sources in the order heard, and counts those heard on the
    audio thread. */
class CNoticeLog
{
public:
    explicit CNoticeLog(const std::atomic<std::thread::id>& audio) : mAudio(audio) {}

    class CEntry final : public Velmor::Core::ICommand
    {
    public:
        CEntry(CNoticeLog& log, std::string name) : mLog(log), mName(std::move(name)) {}
        void Execute() override { mLog.Add(mName); }

    private:
        CNoticeLog& mLog;
        std::string mName;
    };

    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSeen;
    }
    bool Heard(const std::string& name)
    {
        const std::vector<std::string> seen = Seen();
        return std::find(seen.begin(), seen.end(), name) != seen.end();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSeen.clear();
    }
    std::atomic<int> onAudio{0};

private:
    void Add(const std::string& name)
    {
        if (std::this_thread::get_id() == mAudio.load())
            onAudio.fetch_add(1);
        std::lock_guard<std::mutex> lock(mMutex);
        mSeen.push_back(name);
    }
    const std::atomic<std::thread::id>& mAudio;
    std::mutex mMutex;
    std::vector<std::string> mSeen;
};

// An open editor listens to everything the blocks change: a parameter the host automates, one a
// learned controller moves (with its gesture), the last control change, an output parameter and
// the outputs a new response brings (the convolver's curves and its length). The blocks that
// take the new response over, fade it in and publish it still take no lock and allocate
// nothing; the listeners hear it all from the loop, in order, never on the audio thread.
TEST(VST3PlugListenedTest, BlocksWithListenersLearnedControllersAndANewResponseTakeNoLockAndAllocateNothing)
{
    Velmor::Testing::CTemporaryFolder folder;
    CStaticSettings config{folder.Path()};
    Plugin::CAudioPluginCreationInfo info;
    info.filter = new CGainConvolverProcessor;
    CVST3Plug* plug = new CVST3Plug(info, config);
    void* obj = nullptr;
    ASSERT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
    auto* controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    Plugin::CAudioPluginInternalsBase& internals = plug->GetInternals();
    internals.AddOutputReader(); // as the open editor whose listeners these are
    auto& convolver = dynamic_cast<CGainConvolverProcessor&>(*internals.GetDSP()).convolver;
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
    plug->setActive(true);
    plug->setProcessing(true);

    // "Tone" (adapter 2) follows CC 7; the host automates "Gain" (adapter 1).
    Plugin::IMIDICCSetting& setting = internals.GetMIDIController().GetInputCCSettings().GetItem(2);
    setting.SetMIDIEnabled(true);
    setting.SetType(0);
    setting.SetChannel(0);
    setting.SetNumber(7);
    setting.SetMin(0.0);
    setting.SetMax(1.0);

    std::atomic<std::thread::id> audio{};
    CNoticeLog log(audio);
    CVST3ParamAdapter& gain = controller->GetInputAdapters().GetAdapter(1);
    CVST3ParamAdapter& tone = controller->GetInputAdapters().GetAdapter(2);
    CVST3ParamAdapter& level = controller->GetOutputAdapters().GetAdapter(0);
    Plugin::CMIDICCMessage& message = internals.GetMIDIController().GetLastMessage();
    auto& curves = internals.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 2);
    auto* privateOutputs = internals.GetConnections().GetPrivateOutputParams();
    ASSERT_NE(privateOutputs, nullptr);
    ASSERT_EQ(privateOutputs->GetCount(), 1);
    auto& length = privateOutputs->GetItem(0);
    std::vector<std::unique_ptr<CNoticeLog::CEntry>> entries;
    const auto listen = [&](Velmor::Core::IEventProvider* provider, const char* name) {
        entries.push_back(std::make_unique<CNoticeLog::CEntry>(log, name));
        provider->AddListener(*entries.back());
    };
    listen(gain.GetValueChangedEventProvider(), "gain");
    listen(tone.GetBeginCaptureEventProvider(), "tone begin");
    listen(tone.GetValueChangedEventProvider(), "tone");
    listen(tone.GetEndCaptureEventProvider(), "tone end");
    listen(level.GetValueChangedEventProvider(), "level");
    listen(&message.GetChangedEvent(), "cc changed");
    listen(&message.GetReceivedEvent(), "cc received");
    listen(curves.GetItem(0).GetValueChangedEventProvider(), "waveform");
    listen(curves.GetItem(1).GetValueChangedEventProvider(), "spectrum");
    listen(length.GetValueChangedEventProvider(), "length");

    std::vector<float> in(64, 0.5f), out(64, 0.0f);
    CChanges outputChanges;
    const auto block = [&](CChanges* changes, Testing::CEventList* events) {
        ProcessMonoBlock(*plug, in, out, outputChanges, changes, events);
    };
    // Blocks (about 1.5 times real time) until the response given is in use and faded in.
    const auto blocksUntilTakenOver = [&](const std::vector<Velmor::Audio::DSP::Filters::CConvolver::CConvolverPtr>&
                                              replaced,
                                          int after) {
        int since = -1;
        for (int b = 0; b < 8000 && (since < 0 || since < after); ++b)
        {
            block(nullptr, nullptr);
            const auto& active = convolver.GetActiveSet();
            if (since < 0 && !active.empty() && active[0] != nullptr && active != replaced && !convolver.IsCrossFading())
                since = 0;
            else if (since >= 0)
                ++since;
            std::this_thread::sleep_for(std::chrono::microseconds(800));
        }
        return since >= 0;
    };

    GiveResponse(convolver, 480);
    bool tookFirst = false;
    OnAudioThread([&] { tookFirst = blocksUntilTakenOver({}, 64); });
    ASSERT_TRUE(tookFirst);
    const std::vector<Velmor::Audio::DSP::Filters::CConvolver::CConvolverPtr> first = convolver.GetActiveSet();
    // What the first response brought is told by now (the loop's period is 50 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    log.Clear();

    // Each block: the host's "Gain" and a learned CC 7 at offset 5; meanwhile a longer response
    // is prepared.
    std::vector<std::unique_ptr<CChanges>> changes;
    std::vector<std::unique_ptr<Testing::CEventList>> events;
    for (int b = 0; b < 16; ++b)
    {
        changes.push_back(std::make_unique<CChanges>());
        changes.back()->Add(1, {{63, 0.25 + 0.01 * b}});
        events.push_back(std::make_unique<Testing::CEventList>());
        Event cc{};
        cc.type = Event::kLegacyMIDICCOutEvent;
        cc.sampleOffset = 5;
        cc.midiCCOut.controlNumber = 7;
        cc.midiCCOut.value = static_cast<int8>(64 + 2 * b);
        events.back()->events.push_back(cc);
    }
    GiveResponse(convolver, 960);
    std::int64_t locks = -1, allocations = -1;
    bool tookSecond = false;
    OnAudioThread([&] {
        audio.store(std::this_thread::get_id());
        const Velmor::Testing::CLockCounter lockCounter;
        const Velmor::Testing::CAllocationCounter allocationCounter;
        for (std::size_t b = 0; b < changes.size(); ++b)
            block(changes[b].get(), events[b].get());
        // On past the gesture's end, half a second after the last CC, and past a publication
        // of the new response's outputs.
        tookSecond = blocksUntilTakenOver(first, 400);
        locks = lockCounter.GetCount();
        allocations = allocationCounter.GetCount();
    });
    EXPECT_TRUE(tookSecond);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(tone.IsCapturing());

    const char* const expected[] = {"gain", "tone begin", "tone", "tone end", "level", "cc changed", "cc received",
                                    "waveform", "spectrum", "length"};
    const auto heardAll = [&] {
        return std::all_of(std::begin(expected), std::end(expected), [&](const char* name) { return log.Heard(name); });
    };
    for (int i = 0; i < 300 && !heardAll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const char* name : expected)
        EXPECT_TRUE(log.Heard(name)) << name;
    EXPECT_EQ(log.onAudio.load(), 0);
    EXPECT_EQ(message.GetNumber(), 7);
    EXPECT_EQ(message.GetValue(), 64 + 2 * 15);
    EXPECT_DOUBLE_EQ(gain.GetNormalizedValue(), 0.25 + 0.01 * 15);
    EXPECT_DOUBLE_EQ(level.GetValue(), gain.GetValue());
    EXPECT_DOUBLE_EQ(length.GetValue(), 960.0 / 48000.0);
    // The learned controller's gesture as heard: its begin, the values, its end, once.
    std::vector<std::string> gesture;
    for (const std::string& seen : log.Seen())
        if (seen.rfind("tone", 0) == 0)
            gesture.push_back(seen);
    ASSERT_GE(gesture.size(), 3u);
    EXPECT_EQ(gesture.front(), "tone begin");
    EXPECT_EQ(gesture[1], "tone");
    EXPECT_EQ(gesture.back(), "tone end");
    EXPECT_EQ(std::count(gesture.begin(), gesture.end(), "tone begin"), 1);
    EXPECT_EQ(std::count(gesture.begin(), gesture.end(), "tone end"), 1);
    plug->terminate();
    controller->release();
    plug->release();
}

// Output objects (curves, strings, properties) are for an editor to draw: while none is shown,
// blocks share none of them and leave the module's flags for later; the first block after an
// editor opens shares what changed meanwhile, without waiting for the refresh period.
TEST(VST3PlugOutputsTest, BlocksShareOutputObjectsOnlyWhileAnEditorShowsThem)
{
    using Velmor::Audio::DSP::Testing::COutputsFilter;
    Velmor::Testing::CTemporaryFolder folder;
    CStaticSettings config{folder.Path()};
    Plugin::CAudioPluginCreationInfo info;
    info.filter = new COutputsFilter;
    CVST3Plug* plug = new CVST3Plug(info, config);
    void* obj = nullptr;
    ASSERT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
    auto* controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    Plugin::CAudioPluginInternalsBase& internals = plug->GetInternals();
    auto& filter = dynamic_cast<COutputsFilter&>(*internals.GetDSP());
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
    plug->setActive(true);
    plug->setProcessing(true);
    auto& curves = internals.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 1);
    auto shared = std::make_unique<Plugin::Testing::CEventCounter>(curves.GetItem(0).GetValueChangedEventProvider());
    auto* privateOutputs = internals.GetConnections().GetPrivateOutputParams();
    ASSERT_NE(privateOutputs, nullptr);
    ASSERT_EQ(privateOutputs->GetCount(), 1);

    std::vector<float> in(64, 0.5f), out(64, 0.0f);
    CChanges outputChanges;
    // A second of blocks (many refresh periods), faster than real time: the loop's idle refresh,
    // which shares everything, waits for 1.5 s without blocks.
    const auto blocks = [&](int count) {
        for (int b = 0; b < count; ++b)
            ProcessMonoBlock(*plug, in, out, outputChanges);
    };
    // The loop delivers what blocks held every 50 ms.
    const auto heard = [&](int count) {
        for (int i = 0; i < 100 && shared->Get() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        return shared->Get();
    };

    filter.CurveFlags().GetItem(0).SetDirty();
    filter.PrivateOutputs().SetValue(0, 0.75);
    blocks(750);
    EXPECT_EQ(heard(1), 0);
    EXPECT_TRUE(filter.CurveFlags().GetItem(0).IsDirty()) << "kept for the first reader";
    // The private outputs (meters) still go, for the host's and the model's listeners.
    for (int i = 0; i < 100 && privateOutputs->GetItem(0).GetValue() != 0.75; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(privateOutputs->GetItem(0).GetValue(), 0.75);

    internals.AddOutputReader(); // as an editor opening
    blocks(1);
    EXPECT_FALSE(filter.CurveFlags().GetItem(0).IsDirty()) << "shared by the first block";
    EXPECT_EQ(heard(1), 1);

    filter.CurveFlags().GetItem(0).SetDirty();
    blocks(750);
    EXPECT_EQ(heard(2), 2);

    internals.RemoveOutputReader(); // the editor closed
    filter.CurveFlags().GetItem(0).SetDirty();
    blocks(750);
    EXPECT_EQ(heard(3), 2);
    EXPECT_TRUE(filter.CurveFlags().GetItem(0).IsDirty());

    shared.reset();
    plug->terminate();
    controller->release();
    plug->release();
}

} // namespace
} // namespace VelmorExt::VST3Plugin
