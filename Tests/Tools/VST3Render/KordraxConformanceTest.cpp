/*
 * Runs a table of check functions against a plug-in bundle, each as a GoogleTest case of its own.
 * A typical row builds a CInstance, starts it, feeds it blocks of sine through Process and judges
 * what gathered in output, either against limits or against a Reference run that must match sample
 * for sample. Rows share the one CModule but no instance, so a row finds no settings left over
 * from the one before. The order counts at both ends: the row creating instances on several
 * threads has to be first, and ModuleExit runs from a global test environment after the last row.
 */
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IMidiMapping.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

#include "HostedInstance.h"

// The checks a VST3 validator makes of a plug-in, as one table run on the product's bundle (the
// Release bundle in the test run, the build's own otherwise), each row named after its check and
// expecting what the VST3 rules say; then rows for faults hosts met. The bundle is loaded once.
namespace
{

using namespace Velmor::Platform::VST3;
using Velmor::Platform::VST3Hosting::CMemoryStream;
using Velmor::Platform::VST3Hosting::CParameterChanges;
using Velmor::Platform::VST3Hosting::GetParameterIds;

// Points a queue holds in a block, and parameters moved in one block where all are moved.
constexpr int32 kQueueRoom = 16;
constexpr std::size_t kParamsPerBlock = 16;

// The class the factory is asked for. The editor teardown test holds the same sixteen bytes, so a
// change here has to be made there too.
const unsigned char kKordraxClass[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                         0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
// The length announced to the plug-in unless a row says otherwise, and that of the usual block:
// 128 samples at 48000 Hz last about 2.7 ms.
constexpr int32 kBlock = 128;
constexpr double kRate = 48000.0;

// The variable names the bundle's folder, not the library inside it; set but empty counts as
// unset.
std::string BundleBinary()
{
    const char* bundle = std::getenv("VELMOR_CONFORMANCE_BUNDLE");
    return std::string(bundle != nullptr && *bundle != 0 ? bundle : KORDRAX_BUNDLE) +
           "/Contents/x86_64-linux/Kordrax.so";
}

/** The module, loaded once for the whole table with its user folders in a temporary home. */
class CModule
{
public:
    // The first call loads the module. The language lets one thread construct a local static while
    // others wait, so the threads of InstancesOnSeveralThreads may call this too.
    static CModule& Get()
    {
        static CModule module;
        return module;
    }
    // Doubles as the load state: null if the library or its ModuleEntry failed, and null again
    // after Exit.
    IPluginFactory* (*getFactory)() = nullptr;

    /** The host's ModuleExit, once every row let go of its instances: the module's threads stop
        before the process ends. It stays loaded. */
    void Exit()
    {
        // Nothing to end when loading failed or Exit ran before.
        if (getFactory == nullptr)
            return;
        // A module without the symbol is passed over; one that has it must answer true.
        if (auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")))
        {
            EXPECT_TRUE(exit());
        }
        // No row can ask an ended module for its factory after this.
        getFactory = nullptr;
    }

private:
    CModule()
    {
        // Set before dlopen, because the library's static initialisers and ModuleEntry are the
        // first code that could look up the user's folders.
        Velmor::Testing::UseHomeFolder(mHome.Path());
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can still tell of it, and
        // not in the middle of a row. RTLD_LOCAL keeps the library's symbols out of the lookup of
        // libraries loaded later.
        mHandle = dlopen(BundleBinary().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        // ModuleEntry has to succeed before the factory is used, so a refusal clears the pointer
        // found just above and the rows fail at their first assertion.
        if (entry == nullptr || !entry(mHandle))
            getFactory = nullptr;
    }
    // Belongs to the static module and so lasts past Exit: the folders are still there while the
    // module's threads stop.
    Velmor::Testing::CTemporaryFolder mHome;
    void* mHandle = nullptr;
};

// Keeps the low byte of each UTF-16 unit, which is enough to compare ASCII titles: "In Gain" comes
// out unchanged, while a unit 0x2013 would become 0x13. The limit of 128 is the length of a
// String128, so a text without a terminator ends there.
std::string Narrow(const char16* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// A successful query adds a reference that the caller has to release, as
// WhatDoesNotExistAnswersFalse does at its end.
template <class Interface>
Interface* Query(FUnknown* object)
{
    void* obj = nullptr;
    return object->queryInterface(Interface::iid.data(), &obj) == kResultOk ? static_cast<Interface*>(obj) : nullptr;
}

/** One instance as a host holds it, with every audio bus the plug-in describes; only the main
    input carries sound. */
class CInstance : public Velmor::Testing::CHostedInstance
{
public:
    // Without a factory the instance fetches one from the module and passes true as the last
    // argument. A caller that brings its own gets false there and releases the factory itself,
    // after the instance is gone.
    explicit CInstance(IPluginFactory* factory = nullptr)
        : CHostedInstance(factory != nullptr ? *factory : *CModule::Get().getFactory(), kKordraxClass,
                          factory == nullptr)
    {
        // The queues for what the plug-in reports are made once here, as soon as the base class
        // has the controller; Process only clears them between blocks.
        Prepare(outputChanges);
        for (int direction : {kInput, kOutput})
        {
            const int32 count = component->getBusCount(kAudio, direction);
            for (int32 b = 0; b < count; ++b)
            {
                BusInfo info{};
                EXPECT_EQ(component->getBusInfo(kAudio, direction, b, info), kResultOk);
                // 4096 samples a channel is the longest input Process may be given, since it
                // copies into these buffers without looking at their size.
                // BlockLongerThanAnnounced uses that length in full.
                mBuffers[direction].emplace_back(static_cast<std::size_t>(info.channelCount),
                                                 std::vector<float>(4096, 0.0f));
            }
        }
    }
    void Start(int32 maxBlock = kBlock) { CHostedInstance::Start(maxBlock, kRate); }
    /** One block of n samples of input; inPlace hands the main input's buffer as the main output.
        The main output's samples are appended to output. */
    tresult Process(const std::vector<float>& input, CParameterChanges* changes = nullptr, bool inPlace = false,
                    uint64 inputSilence = 0)
    {
        const auto n = static_cast<int32>(input.size());
        // Both arrays live for this one call. The pointers of all channels are collected first and
        // the in-place exchange made, then the second loop builds the buses on top of them.
        std::vector<AudioBusBuffers> buses[2];
        std::vector<std::vector<float*>> pointers[2];
        for (int direction : {kInput, kOutput})
            for (auto& bus : mBuffers[direction])
            {
                auto& p = pointers[direction].emplace_back();
                for (auto& channel : bus)
                {
                    // Inputs and outputs are both cleared, so the side inputs stay silent and an
                    // output the plug-in leaves unwritten reads as zeros, not as the block before.
                    std::fill(channel.begin(), channel.end(), 0.0f);
                    p.push_back(channel.data());
                }
            }
        // Sound goes into the first channel of the first input bus; further channels of that bus
        // stay at zero.
        std::copy(input.begin(), input.end(), mBuffers[kInput][0][0].begin());
        // Only the first channel is shared; other output channels keep buffers of their own.
        if (inPlace)
            pointers[kOutput][0][0] = pointers[kInput][0][0];
        for (int direction : {kInput, kOutput})
            for (auto& p : pointers[direction])
            {
                AudioBusBuffers& bus = buses[direction].emplace_back();
                bus.numChannels = static_cast<int32>(p.size());
                bus.channelBuffers32 = p.data();
            }
        // One bit for each channel, bit 0 being the first: SilenceFlags passes 1 along with a
        // block of zeros.
        buses[kInput][0].silenceFlags = inputSilence;
        ProcessData data;
        data.numSamples = n;
        data.numInputs = static_cast<int32>(buses[kInput].size());
        data.numOutputs = static_cast<int32>(buses[kOutput].size());
        data.inputs = buses[kInput].data();
        data.outputs = buses[kOutput].data();
        data.inputParameterChanges = changes;
        // Cleared before each call, so a row reading outputChanges afterwards sees the changes of
        // this block alone.
        outputChanges.Clear();
        data.outputParameterChanges = &outputChanges;
        const tresult result = processor->process(data);
        // Read through the pointer handed over, not from mBuffers: in place, the result lies in
        // the input's buffer.
        const float* out = pointers[kOutput][0][0];
        output.insert(output.end(), out, out + n);
        outputSilence = buses[kOutput][0].silenceFlags;
        return result;
    }
    /** The identifier after the inputs: the first read-only (output) or program-change one. */
    ParamID FirstOutput()
    {
        // Rows take the identifiers from 1 up to, but not including, the one returned as the
        // inputs. That relies on the controller listing its inputs first and numbering them below
        // the rest. The 0 returned when nothing matches leaves them no inputs at all.
        constexpr int32 kNotInput = ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & kNotInput) != 0)
                return info.id;
        }
        return 0;
    }
    // Needs the exact title and takes the first match. A missing title marks the row as failed but
    // does not stop it, and the row goes on with identifier 0.
    ParamID FindParam(const std::string& title)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk && Narrow(info.title) == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }
    /** Queues for every parameter of the controller. */
    void Prepare(CParameterChanges& changes, int32 pointsPerQueue = kQueueRoom)
    {
        changes.Prepare(GetParameterIds(*controller), pointsPerQueue);
    }
    /** Input changes with these points on one parameter each. */
    void Add(CParameterChanges& changes, ParamID id, const std::vector<std::pair<int32, ParamValue>>& points)
    {
        int32 index = 0;
        IParamValueQueue* queue = changes.addParameterData(id, index);
        // A fatal assertion leaves only the function it stands in: Add returns early, and the row
        // that called it carries on with the points added so far.
        ASSERT_NE(queue, nullptr) << id;
        for (const auto& [offset, value] : points)
            ASSERT_EQ(queue->addPoint(offset, value, index), kResultOk) << id;
    }

    CParameterChanges outputChanges;
    // Grows with each block until a row clears it, so blocks of different lengths end up as one
    // continuous signal.
    std::vector<float> output;
    uint64 outputSilence = 0;

private:
    // Indexed by direction, bus, channel and sample.
    std::vector<std::vector<std::vector<float>>> mBuffers[2];
};

// The phase follows from the absolute position start + i, so Sine(128, 128) carries on where
// Sine(128) ended, without a step. A period of 220 Hz takes about 218 samples, so one block holds
// a little over half of it.
std::vector<float> Sine(int32 n, int32 start = 0)
{
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int32 i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * (start + i) / kRate));
    return s;
}

bool AllFinite(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); });
}

// A NaN goes unnoticed here, because std::max keeps the old peak when the comparison is false.
// AutomationAtEveryOffset and SuspendResume therefore ask AllFinite as well. No samples give 0.
float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float x : samples)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

/** The same blocks of sine through a fresh instance, as the reference of a row. */
std::vector<float> Reference(int blocks, const std::function<void(CInstance&)>& prepare = nullptr)
{
    CInstance instance;
    instance.Start();
    if (prepare)
        prepare(instance);
    // Positions advance as in the rows compared with it. They test for exact equality, so another
    // phase or block length here would make them fail.
    for (int b = 0; b < blocks; ++b)
        instance.Process(Sine(kBlock, b * kBlock));
    return instance.output;
}

// ---- The validator's checks ----

void ScanParameters()
{
    CInstance instance;
    IEditController& c = *instance.controller;
    const int32 count = c.getParameterCount();
    std::set<ParamID> ids;
    int bypasses = 0;
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        // Fatal, because without a description the checks below would judge an empty one.
        ASSERT_EQ(c.getParameterInfo(i, info), kResultOk) << i;
        SCOPED_TRACE(::testing::Message() << "parameter " << i << " " << Narrow(info.title));
        EXPECT_TRUE(ids.insert(info.id).second) << "identifier used twice";
        EXPECT_FALSE(Narrow(info.title).empty()) << "no title";
        EXPECT_TRUE(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0);
        EXPECT_GE(info.stepCount, 0);
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
            ++bypasses;
        if ((info.flags & ParameterInfo::kIsReadOnly) != 0)
        {
            EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, 0) << "read-only and automatable";
        }
        // A stepped parameter of a plain range has as many steps as its range holds.
        if (info.stepCount > 0 && Narrow(info.title).rfind("MIDI", 0) != 0 && info.unitId == 0 &&
            (info.flags & ParameterInfo::kIsProgramChange) == 0)
        {
            // Normalized 0 and 1 are turned into plain values and their distance taken: whole
            // steps from 0 to 4 give 4, which is a stepCount of 4 for five values. The absolute
            // value lets a range run downwards.
            EXPECT_DOUBLE_EQ(std::fabs(c.normalizedParamToPlain(info.id, 1.0) - c.normalizedParamToPlain(info.id, 0.0)),
                             info.stepCount);
        }
        EXPECT_DOUBLE_EQ(c.getParamNormalized(info.id), c.getParamNormalized(info.id));
    }
    // Exactly one: neither a missing bypass nor a second one passes.
    EXPECT_EQ(bypasses, 1);
    ParameterInfo beyond{};
    // The count itself is the first index past the end, where an off-by-one in the plug-in would
    // show.
    EXPECT_EQ(c.getParameterInfo(count, beyond), kResultFalse);
}

void ProcessInPlace()
{
    CInstance instance;
    instance.Start();
    for (int b = 0; b < 8; ++b)
        ASSERT_EQ(instance.Process(Sine(kBlock, b * kBlock), nullptr, true), kResultOk);
    // Equal to the last bit, which holds only if no input sample is read after the output has been
    // written over it.
    EXPECT_EQ(instance.output, Reference(8));
}

void AutomationAtEveryOffset()
{
    CInstance instance;
    instance.Start();
    const ParamID gain = instance.FindParam("In Gain");
    CParameterChanges changes;
    // A queue for the gain alone, with room for 128 points; the usual kQueueRoom of 16 would be
    // too small for a point at each offset.
    changes.Prepare({gain}, kBlock);
    std::vector<std::pair<int32, ParamValue>> points;
    // A rising line from 0.25 at offset 0 to 0.25 + 0.5 * 127 / 128 = 0.74609375 at offset 127.
    for (int32 n = 0; n < kBlock; ++n)
        points.emplace_back(n, 0.25 + 0.5 * n / kBlock);
    instance.Add(changes, gain, points); // one queue, a point at every offset
    ASSERT_EQ(instance.Process(Sine(kBlock), &changes), kResultOk);
    // The row never sets the controller itself: the last point has to reach it by way of the
    // processed block.
    EXPECT_DOUBLE_EQ(instance.controller->getParamNormalized(gain), points.back().second);
    EXPECT_TRUE(AllFinite(instance.output));
    EXPECT_GT(Peak(instance.output), 0.01f);
}

void ProcessThreading()
{
    CInstance instance;
    instance.Start();
    for (int b = 0; b < 8; ++b)
    {
        tresult result = kResultFalse;
        // A new thread for each block, joined before the next starts, so calls change threads but
        // never overlap. State kept per thread would be lost between blocks and show as a
        // difference from Reference.
        std::thread thread([&] { result = instance.Process(Sine(kBlock, b * kBlock)); });
        thread.join();
        ASSERT_EQ(result, kResultOk);
    }
    EXPECT_EQ(instance.output, Reference(8));
}

void SuspendResume()
{
    CInstance instance;
    instance.Start();
    for (int b = 0; b < 8; ++b)
    {
        ASSERT_EQ(instance.Process(Sine(kBlock, b * kBlock)), kResultOk);
        // Processing stops before the component is deactivated, and starts again only once it is
        // active; the VST3 call order asks for this nesting.
        EXPECT_EQ(instance.processor->setProcessing(0), kResultOk);
        EXPECT_EQ(instance.component->setActive(0), kResultOk);
        EXPECT_EQ(instance.component->setActive(1), kResultOk);
        EXPECT_EQ(instance.processor->setProcessing(1), kResultOk);
    }
    // Not compared with Reference, since a restart may drop what delay lines and filters held. The
    // sound only has to stay finite and audible.
    EXPECT_TRUE(AllFinite(instance.output));
    EXPECT_GT(Peak(instance.output), 0.01f);
}

void SilenceFlags()
{
    CInstance instance;
    instance.Start();
    const std::vector<float> silence(kBlock, 0.0f);
    for (int b = 0; b < 40; ++b)
    {
        // Three blocks of sound, then seven of silence, four times over: blocks 0 to 2 sound, 3 to
        // 9 do not, 10 to 12 sound again. The silent stretch covers both a tail still ringing and
        // what follows it.
        const bool sound = b % 10 < 3;
        const std::size_t from = instance.output.size();
        ASSERT_EQ(instance.Process(sound ? Sine(kBlock, b * kBlock) : silence, nullptr, false, sound ? 0 : 1), kResultOk);
        const bool silent = std::all_of(instance.output.begin() + static_cast<std::ptrdiff_t>(from),
                                        instance.output.end(), [](float x) { return x == 0.0f; });
        // Checked in one direction only: a flagged output must hold nothing but zeros, while a
        // silent output without the flag is allowed.
        if ((instance.outputSilence & 1u) != 0)
        {
            EXPECT_TRUE(silent) << "block " << b << " flagged silent but sounds";
        }
    }
}

void ReleaseInAnyOrder()
{
    // 0 component, 1 processor, 2 controller: every order, the controller asked after each.
    int order[] = {0, 1, 2};
    // The array starts sorted, so next_permutation passes through all six orders before it returns
    // false.
    do
    {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        CInstance instance;
        instance.Start();
        instance.Process(Sine(kBlock));
        FUnknown* held[] = {instance.component, instance.processor, instance.controller};
        IEditController* controller = instance.controller;
        // The row now owns the three references. With the members cleared, the instance no longer
        // holds pointers to what is released below.
        instance.component = nullptr;
        instance.processor = nullptr;
        instance.controller = nullptr;
        held[0]->addRef(); // terminate comes before the last release, as hosts do it
        static_cast<IComponent*>(held[0])->terminate();
        held[0]->release();
        bool controllerHeld = true;
        for (int which : order)
        {
            held[which]->release();
            // Turns false with the controller's own release and stays so. In the order 1, 2, 0 the
            // controller is asked once, after the processor went; in 0, 1, 2 it is asked twice,
            // the second time with both others released.
            controllerHeld = controllerHeld && which != 2;
            if (controllerHeld)
            {
                String128 text{};
                // The component is already terminated here, so text, conversion and setting must
                // work from what the controller itself keeps alive.
                EXPECT_EQ(controller->getParamStringByValue(1, 0.5, text), kResultOk);
                EXPECT_TRUE(std::isfinite(controller->normalizedParamToPlain(1, 0.5)));
                EXPECT_EQ(controller->setParamNormalized(1, 0.5), kResultOk);
            }
        }
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

void InstancesOnSeveralThreads()
{
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Each thread counts itself in and spins until all four have arrived, so the first
            // instances are created at nearly the same moment.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int round = 0; round < 3; ++round)
            {
                // Each round asks for the factory anew and gives that reference back at its end.
                // The inner braces destroy the instance before the factory is released.
                IPluginFactory* factory = CModule::Get().getFactory();
                {
                    CInstance instance(factory);
                    instance.Start();
                    instance.Process(Sine(kBlock));
                    // Counted in an atomic and judged after the joins, so the verdict is given on
                    // the main thread.
                    if (!AllFinite(instance.output))
                        failures.fetch_add(1);
                }
                factory->release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

void StateFromAnotherInstance()
{
    const auto prepare = [&](CInstance& instance) {
        CParameterChanges changes;
        instance.Prepare(changes);
        // The gain is moved by a block's parameter changes, not through the controller, so the
        // state saved below must contain what the processor received.
        instance.Add(changes, instance.FindParam("In Gain"), {{0, 0.3}});
        // A silent block carries the change, and its output is dropped so that both outputs
        // compared at the end begin with the same sine block.
        instance.Process(std::vector<float>(kBlock, 0.0f), &changes);
        instance.output.clear();
    };
    CInstance source;
    source.Start();
    prepare(source);
    const std::vector<char> state = source.State();

    CInstance target;
    CMemoryStream stream(state);
    ASSERT_EQ(target.component->setState(&stream), kResultOk);
    // What was loaded must be saved again byte for byte, even before the target has been started.
    EXPECT_EQ(target.State(), state);
    // Started only after the state is in, so its first block already has to run with the restored
    // gain.
    target.Start();
    for (int b = 0; b < 8; ++b)
    {
        source.Process(Sine(kBlock, b * kBlock));
        target.Process(Sine(kBlock, b * kBlock));
    }
    EXPECT_EQ(target.output, source.output);
}

void BlockLongerThanAnnounced()
{
    CInstance instance;
    // Announces 64 samples, then sends 1024 and 4096, which is 16 and 64 times as many. The second
    // block continues the phase of the first.
    instance.Start(64);
    EXPECT_EQ(instance.Process(Sine(1024)), kResultOk);
    EXPECT_EQ(instance.Process(Sine(4096, 1024)), kResultOk);
    EXPECT_TRUE(AllFinite(instance.output));
}

// ---- Faults hosts met ----

void SettingsBeforeTheFirstBlockAreKept()
{
    // As a host that records what the plug-in reports does it: the value set before the first
    // block goes to the controller and into the first block; every output change the plug-in
    // reports for an input goes back to the controller.
    CInstance instance;
    const ParamID gain = instance.FindParam("In Gain");
    // Identifiers below this one are inputs, whose values belong to the host; a change reported
    // for one of them counts as an echo.
    const ParamID inputs = instance.FirstOutput();
    instance.controller->setParamNormalized(gain, 0.75);
    instance.Start();
    CParameterChanges changes;
    instance.Prepare(changes);
    instance.Add(changes, gain, {{0, 0.75}});
    int echoed = 0;
    for (int b = 0; b < 40; ++b)
    {
        // The value goes along with the first block only; the other 39 show whether the plug-in
        // keeps it by itself.
        instance.Process(Sine(kBlock, b * kBlock), b == 0 ? &changes : nullptr);
        for (int32 q = 0; q < instance.outputChanges.getParameterCount(); ++q)
        {
            IParamValueQueue* queue = instance.outputChanges.getParameterData(q);
            int32 offset = 0;
            ParamValue last = 0.0;
            // Only the last point matters, as it is the value a recording host would end up with.
            if (queue->getParameterId() < inputs && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, last) == kResultOk)
            {
                ++echoed;
                instance.controller->setParamNormalized(queue->getParameterId(), last);
            }
        }
    }
    EXPECT_EQ(echoed, 0) << "inputs sent back to the host";
    EXPECT_DOUBLE_EQ(instance.controller->getParamNormalized(gain), 0.75);
    CInstance other;
    // The controller's value alone would not show what the processor kept, so the state is saved
    // and read by a second instance.
    CMemoryStream stream(instance.State());
    ASSERT_EQ(other.component->setState(&stream), kResultOk);
    EXPECT_DOUBLE_EQ(other.controller->getParamNormalized(gain), 0.75);
}

void EditedStateValuesAreLimited()
{
    CInstance instance;
    // The state is a four-byte length followed by zero-terminated XML. Skipping four bytes lets
    // the string constructor stop at the terminator.
    std::string xml(instance.State().data() + 4);
    // "In Gain" is input 1: a state edited by hand to 1e300 dB.
    const std::string key = " p1=\"";
    // The search starts at the inputParams element, so an attribute p1 further up is not hit. The
    // blank in the key keeps longer names ending in p1 from matching. If the element is missing,
    // the search starts at npos, finds nothing and the assertion below stops the row.
    const std::size_t at = xml.find(key, xml.find("<inputParams"));
    ASSERT_NE(at, std::string::npos);
    // Replaces just the characters between the quotes, whatever their number.
    xml.replace(at + key.size(), xml.find('"', at + key.size()) - at - key.size(), "1e300");
    std::vector<char> edited(4);
    // The length counts the terminator and has to be written anew because the text changed size:
    // 1000 characters give a length of 1001 and a state of 1005 bytes.
    const auto n = static_cast<int32>(xml.size() + 1);
    std::memcpy(edited.data(), &n, 4);
    edited.insert(edited.end(), xml.begin(), xml.end());
    edited.push_back('\0');
    CMemoryStream stream(edited);
    ASSERT_EQ(instance.component->setState(&stream), kResultOk);
    // The state is accepted and the value brought to the top of its range; neither refusing the
    // file nor keeping 1e300 would pass.
    EXPECT_EQ(instance.controller->getParamNormalized(instance.FindParam("In Gain")), 1.0);
    instance.Start();
    for (int b = 0; b < 4; ++b)
        instance.Process(Sine(kBlock, b * kBlock));
    EXPECT_TRUE(AllFinite(instance.output));
}

void PointsOutsideTheRange()
{
    CInstance instance;
    instance.Start();
    const double values[] = {1e10, 1e300, -1.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
    // The gain, the oversampling and a MIDI controller, each value held for a few blocks.
    const ParamID held[] = {instance.FindParam("In Gain"), instance.FindParam("Oversample"),
                            instance.FindParam("MIDI Controller") + 7};
    int block = 0;
    for (double value : values)
    {
        CParameterChanges changes;
        instance.Prepare(changes);
        for (ParamID id : held)
            instance.Add(changes, id, {{0, value}});
        // The value comes with the first of four blocks, the other three run on what the plug-in
        // made of it. The counter block goes on across values, so the sine has no jump that could
        // be taken for a fault.
        for (int b = 0; b < 4; ++b)
            ASSERT_EQ(instance.Process(Sine(kBlock, block++ * kBlock), b == 0 ? &changes : nullptr), kResultOk);
        EXPECT_TRUE(AllFinite(instance.output)) << value;
        const double gain = instance.controller->getParamNormalized(held[0]);
        // A NaN fails both comparisons, so this also catches one that got through to the
        // controller.
        EXPECT_TRUE(gain >= 0.0 && gain <= 1.0) << value;
    }
    // Then every input at once.
    std::vector<ParamID> ids;
    for (ParamID id = 1; id < instance.FirstOutput(); ++id)
        ids.push_back(id);
    // Each value goes to all inputs in groups of 16, one group a block: 40 inputs would take three
    // blocks, with 16, 16 and 8 of them.
    for (double value : values)
        for (std::size_t first = 0; first < ids.size(); first += kParamsPerBlock)
        {
            CParameterChanges changes;
            // Queues exist for all inputs, but only those of the current group get their single
            // point.
            changes.Prepare(ids, 1);
            for (std::size_t i = first; i < first + kParamsPerBlock && i < ids.size(); ++i)
                instance.Add(changes, ids[i], {{0, value}});
            ASSERT_EQ(instance.Process(Sine(kBlock, block++ * kBlock), &changes), kResultOk);
        }
    EXPECT_TRUE(AllFinite(instance.output));
    for (ParamID id : ids)
    {
        const double v = instance.controller->getParamNormalized(id);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << id << " " << v;
    }
}

// Rates no processing runs at, set up one after the other around activations: each is refused and
// the blocks go on at the last good rate as if none had been asked.
void SampleRatesOutsideTheRange()
{
    CInstance instance;
    instance.Start();
    const double rates[] = {1e7, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    int block = 0;
    for (double rate : rates)
    {
        SCOPED_TRACE(rate);
        ProcessSetup setup{kRealtime, kSample32, kBlock, rate};
        EXPECT_EQ(instance.processor->setupProcessing(setup), kResultFalse);
        // Deactivating and activating is where a processor would take up a new setup, so a refused
        // rate that had been stored anyway would come into force here.
        EXPECT_EQ(instance.component->setActive(0), kResultOk);
        EXPECT_EQ(instance.component->setActive(1), kResultOk);
        EXPECT_EQ(instance.Process(Sine(kBlock, block++ * kBlock)), kResultOk);
    }
    EXPECT_TRUE(AllFinite(instance.output));
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    // A valid setup must still be accepted after the refusals.
    EXPECT_EQ(instance.processor->setupProcessing(setup), kResultOk);
}

// 64-bit samples were refused: a block of doubles anyway is refused and its buffers left as they were.
void BlockOfDoublesRefused()
{
    CInstance instance;
    ProcessSetup setup{kRealtime, kSample64, kBlock, kRate};
    EXPECT_EQ(instance.processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(instance.processor->setupProcessing(setup), kResultFalse);
    // Activated by hand, because Start would go through the usual setup and the refused one would
    // no longer be the latest.
    EXPECT_EQ(instance.component->setActive(1), kResultOk);
    EXPECT_EQ(instance.processor->setProcessing(1), kResultOk);
    // The output is filled with 7.0 so that any write shows, zeros included.
    std::vector<double> input(kBlock, 0.5), output(kBlock, 7.0);
    double* in[] = {input.data()};
    double* out[] = {output.data()};
    AudioBusBuffers inBus;
    inBus.numChannels = 1;
    inBus.channelBuffers64 = in;
    AudioBusBuffers outBus;
    outBus.numChannels = 1;
    outBus.channelBuffers64 = out;
    ProcessData data;
    // Tells the plug-in that the buffers hold doubles; the refusal has to come from this field, as
    // buffers and counts are otherwise complete.
    data.symbolicSampleSize = kSample64;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    EXPECT_EQ(instance.processor->process(data), kInvalidArgument);
    EXPECT_EQ(output, std::vector<double>(kBlock, 7.0));
    EXPECT_EQ(outBus.silenceFlags, 0u);
}

void WhatDoesNotExistAnswersFalse()
{
    CInstance instance;
    auto* units = Query<IUnitInfo>(instance.controller);
    auto* mapping = Query<IMidiMapping>(instance.controller);
    ASSERT_TRUE(units != nullptr && mapping != nullptr);
    String128 name{};
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    // Index 1000 is asked in a list known to exist, so the refusal concerns the program and not
    // the list.
    EXPECT_EQ(units->getProgramName(list.id, 1000, name), kResultFalse);
    UnitID unit = -1;
    EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 40, unit), kResultFalse);
    // Channels count from 0, so channel 3 is the fourth, and it is expected in unit 4. Channel 40
    // just above has no unit.
    EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 3, unit), kResultOk);
    EXPECT_EQ(unit, 4);
    ParamID id = 0;
    // Controller 7 on the first channel of event bus 0 has a parameter; the same question for bus
    // 1 must be refused.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), kResultOk);
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 7, id), kResultFalse);
    units->release();
    mapping->release();
}

void SlopeLimitedJumpsSettle()
{
    // A host that moves a slope-limited parameter once and then sends nothing more: the ramp goes
    // on to the host's value, so the sound ends as with that value given from the first block.
    struct SCase
    {
        const char* name;
        // Titles with values in the parameter's own unit, which run turns into normalized ones
        // through the controller.
        std::vector<std::pair<const char*, double>> fixed; // plain values, sent with the first block
        const char* jumped;
        double to;
    };
    const SCase cases[] = {
        {"pre low cut", {{"Pre LC Frequency", 2000.0}}, "Pre LC Slope", 4.0},
        {"post high cut", {{"Post HC Frequency", 500.0}}, "Post HC Slope", 8.0},
        {"phase shift", {}, "Shift Amount", 8.0},
    };
    constexpr int32 kLength = 24000;  // 0.5 s
    constexpr int32 kJumpAt = 4800;   // 0.1 s in
    constexpr int32 kCompared = 4800; // the last 0.1 s
    std::vector<float> input(static_cast<std::size_t>(kLength));
    for (int32 n = 0; n < kLength; ++n)
        input[static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 997.0 * n / kRate));

    // The main output of one run; the jump goes with the block starting at jumpAt (0: the first).
    const auto run = [&](const SCase& c, int32 block, int32 jumpAt) {
        // Each run has a fresh instance, so its start cannot depend on the run before.
        CInstance instance;
        instance.Start(block);
        const auto normalized = [&](const char* title, double plain) {
            const ParamID id = instance.FindParam(title);
            return std::make_pair(id, instance.controller->plainParamToNormalized(id, plain));
        };
        for (int32 start = 0; start < kLength; start += block)
        {
            CParameterChanges changes;
            // With jumpAt 0 both conditions meet in the first block, and the fixed values and the
            // jumped one go out together: this is the reference.
            if (start == 0 || start == jumpAt)
            {
                instance.Prepare(changes);
                if (start == 0)
                    for (const auto& [title, plain] : c.fixed)
                    {
                        const auto [id, value] = normalized(title, plain);
                        instance.Add(changes, id, {{0, value}});
                    }
                if (start == jumpAt)
                {
                    const auto [id, value] = normalized(c.jumped, c.to);
                    instance.Add(changes, id, {{0, value}});
                }
            }
            // The last block takes what is left: with blocks of 1024 that is 24000 - 23 * 1024 =
            // 448 samples.
            const auto first = input.begin() + start;
            instance.Process(std::vector<float>(first, first + std::min(block, kLength - start)),
                             start == 0 || start == jumpAt ? &changes : nullptr);
        }
        // Only the tail is returned. It begins 0.4 s in, so a ramp started by the jump has had at
        // least 0.3 s to arrive.
        return std::vector<float>(instance.output.end() - kCompared, instance.output.end());
    };

    for (const SCase& c : cases)
        for (int32 block : {32, 256, 1024})
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", blocks of " << block);
            const std::vector<float> reference = run(c, block, 0);
            // Rounded down to a block's start, as run compares jumpAt with those alone: 4800 stays
            // 4800 for blocks of 32, but becomes 4608 for 256 and 4096 for 1024.
            const std::vector<float> jumped = run(c, block, kJumpAt / block * block);
            // Two silent runs would agree as well, so the reference must be audible first.
            ASSERT_GT(Peak(reference), 1e-3f);
            float worst = 0.0f;
            for (std::size_t n = 0; n < reference.size(); ++n)
                worst = std::max(worst, std::fabs(jumped[n] - reference[n]));
            // The limit scales with the reference: at a peak of 0.5 no sample may be off by more
            // than 0.00005.
            EXPECT_LE(worst, 1e-4f * Peak(reference)) << "the same sound, level and phase, sample by sample";
        }
}

struct SRow
{
    // Becomes part of the GoogleTest name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    void (*check)();
};

// In this order: the threaded row first, so instances are created on several threads while the
// module's shared descriptions are still to be filled.
const SRow kRows[] = {
    {"InstancesCreatedAndDestroyedOnSeveralThreads", InstancesOnSeveralThreads},
    {"ScanParameters", ScanParameters},
    {"ProcessInPlace", ProcessInPlace},
    {"AutomationAtEveryOffsetOfABlock", AutomationAtEveryOffset},
    {"ProcessFromChangingThreads", ProcessThreading},
    {"SuspendResumeBetweenBlocks", SuspendResume},
    {"SilenceFlagsOnlyOnSilentOutputs", SilenceFlags},
    {"ReleaseInAnyOrder", ReleaseInAnyOrder},
    {"StateFromAnotherInstance", StateFromAnotherInstance},
    {"BlockLongerThanAnnounced", BlockLongerThanAnnounced},
    {"SettingsBeforeTheFirstBlockAreKept", SettingsBeforeTheFirstBlockAreKept},
    {"SlopeLimitedParametersJumpedOnceReachTheHostsValue", SlopeLimitedJumpsSettle},
    {"EditedStateValuesAreLimited", EditedStateValuesAreLimited},
    {"PointsOutsideZeroToOneAndNaN", PointsOutsideTheRange},
    {"ProgramsUnitsAndMappingsThatDoNotExist", WhatDoesNotExistAnswersFalse},
    {"SampleRatesOutsideOneHertzToOneMegahertz", SampleRatesOutsideTheRange},
    {"BlockOfDoublesAfterTheyWereRefused", BlockOfDoublesRefused},
};

class KordraxConformance : public ::testing::TestWithParam<SRow>
{
};

TEST_P(KordraxConformance, Check)
{
    // A module that did not load fails each row here with its path and the loader's message,
    // before a null factory pointer could be called.
    ASSERT_NE(CModule::Get().getFactory, nullptr) << "cannot load " << BundleBinary() << ": " << dlerror();
    GetParam().check();
}

class CModuleExit final : public ::testing::Environment
{
public:
    // GoogleTest calls this after the last test, when the instances local to the rows are gone.
    void TearDown() override { CModule::Get().Exit(); }
};

// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const gModuleExit = ::testing::AddGlobalTestEnvironment(new CModuleExit);

// The generator names cases after their rows and not by number, as in
// Validator/KordraxConformance.Check/ScanParameters, so a filter still fits when rows move.
INSTANTIATE_TEST_SUITE_P(Validator, KordraxConformance, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SRow>& info) { return std::string(info.param.name); });

} // namespace
