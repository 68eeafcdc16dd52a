#pragma once

// The product's bundle loaded as a host loads it (dlopen, its module entry, its factory), and one
// instance driven block by block as a host drives it. For the programs that measure the product
// through its bundle; each defines KORDRAX_BUNDLE, the bundle's folder.
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3/PluginFactoryInfo.h"
#include "Platform/VST3/ProcessTypes.h"
#include "Platform/VST3/SpeakerArrangements.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/CTemporaryFolder.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VelmorBench
{

namespace BundleHost
{
namespace VST3 = Velmor::Platform::VST3;
using VST3::int32;
using Velmor::Platform::VST3Hosting::CEventList;
using Velmor::Platform::VST3Hosting::CParameterChanges;
constexpr int32 kOutputQueueRoom = 16;
constexpr std::size_t kHostEventRoom = 2048;

/** The bundle's user folders stay in a temporary home for the whole run. */
inline void UseTemporaryHome()
{
    static const Velmor::Testing::CTemporaryFolder home;
    static const bool set = setenv("HOME", home.Path().c_str(), 1) == 0 && unsetenv("XDG_CONFIG_HOME") == 0;
    (void)set;
}

/** A loaded module with its factory and the product's class. */
struct SModule
{
    /** False with a message in error when something failed. */
    bool Load(const std::string& bundle)
    {
        UseTemporaryHome();
        const std::string so = bundle + "/Contents/x86_64-linux/Kordrax.so";
        handle = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return Fail(dlerror());
        auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<VST3::IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        if (moduleEntry == nullptr || getFactory == nullptr || !moduleEntry(handle))
            return Fail("the module did not enter");
        entered = true;
        factory = getFactory();
        if (factory == nullptr)
            return Fail("no factory");
        VST3::PClassInfo info{};
        if (factory->getClassInfo(0, &info) != VST3::kResultOk)
            return Fail("no class");
        std::memcpy(classId, info.cid, sizeof(classId));
        return true;
    }
    /** The component, initialized; null on failure. */
    VST3::IComponent* Create()
    {
        void* obj = nullptr;
        if (factory->createInstance(classId, VST3::IComponent::iid.data(), &obj) != VST3::kResultOk || obj == nullptr)
            return nullptr;
        auto* component = static_cast<VST3::IComponent*>(obj);
        component->initialize(nullptr);
        return component;
    }
    static void Destroy(VST3::IComponent* component)
    {
        if (component == nullptr)
            return;
        component->terminate();
        component->release();
    }
    /** The module stays mapped: a host would close it, but its singletons would then need the
        exit order of a real host to be measured fairly, which is not what is timed here. */
    void Leave()
    {
        if (factory != nullptr)
            factory->release();
        factory = nullptr;
        if (entered)
            reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"))();
        entered = false;
    }
    bool Fail(const char* message)
    {
        error = message != nullptr ? message : "failed";
        return false;
    }

    void* handle = nullptr;
    bool entered = false;
    VST3::IPluginFactory* factory = nullptr;
    VST3::TUID classId{};
    std::string error;
};


/** The product's bundle (KORDRAX_BUNDLE, which the program defines) loaded once for the whole run. */
inline SModule* SharedModule()
{
    static SModule module;
    static const bool loaded = module.Load(KORDRAX_BUNDLE);
    return loaded ? &module : nullptr;
}

/** Heap in use and resident size, in bytes. */
struct SFootprint
{
    long long heap = 0;
    long long rss = 0;

    static SFootprint Now()
    {
        SFootprint now;
        const struct mallinfo2 info = mallinfo2();
        now.heap = static_cast<long long>(info.uordblks + info.hblkhd);
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                now.rss = std::stoll(line.substr(6)) * 1024;
        return now;
    }
};

/** One plug-in instance as a host drives it: main buses mono, the others left inactive, 32-bit
    samples, real time. The component is the caller's; the processor reference is our own. */
class CHostedPlug
{
public:
    /** Whether instances made from now on count their host objects' memory (OwnFootprint);
        off by default, since reading it costs time that start-up measures. */
    static bool& CountsOwnFootprint()
    {
        static bool counts = false;
        return counts;
    }

    CHostedPlug(VST3::IComponent* component, int block, double rate) : mComponent(component), mBlock(block)
    {
        // The event lists reserved their room before this body; they are never written to here.
        if (CountsOwnFootprint())
            mOwnFootprint.heap = 2 * static_cast<long long>(kHostEventRoom * sizeof(VST3::Event));
        void* obj = nullptr;
        if (component->queryInterface(VST3::IAudioProcessor::iid.data(), &obj) != VST3::kResultOk || obj == nullptr)
            return;
        mProcessor = static_cast<VST3::IAudioProcessor*>(obj);
        if (component->queryInterface(VST3::IEditController::iid.data(), &obj) == VST3::kResultOk && obj != nullptr)
        {
            auto* controller = static_cast<VST3::IEditController*>(obj);
            const std::vector<VST3::ParamID> ids = Velmor::Platform::VST3Hosting::GetParameterIds(*controller);
            controller->release();
            const SFootprint before = CountsOwnFootprint() ? SFootprint::Now() : SFootprint{};
            mOutputChanges.Prepare(ids, kOutputQueueRoom);
            if (CountsOwnFootprint())
            {
                const SFootprint after = SFootprint::Now();
                mOwnFootprint.heap += after.heap - before.heap;
                mOwnFootprint.rss += after.rss - before.rss;
            }
        }
        MakeBuses(VST3::kInput, mInStorage, mInPointers, mInBuses);
        MakeBuses(VST3::kOutput, mOutStorage, mOutPointers, mOutBuses);
        if (mOutBuses.empty() || mOutBuses[0].numChannels < 1)
            return;
        VST3::ProcessSetup setup{VST3::kRealtime, VST3::kSample32, block, rate};
        if (mProcessor->setupProcessing(setup) != VST3::kResultOk || component->setActive(1) != VST3::kResultOk)
            return;
        mProcessor->setProcessing(1);
        if (!mInBuses.empty())
            for (int k = 0; k < block; ++k)
                mInBuses[0].channelBuffers32[0][k] = static_cast<float>(0.5 * std::sin(0.05 * k));
        mData.processMode = VST3::kRealtime;
        mData.symbolicSampleSize = VST3::kSample32;
        mData.numSamples = block;
        mData.numInputs = static_cast<int32>(mInBuses.size());
        mData.numOutputs = static_cast<int32>(mOutBuses.size());
        mData.inputs = mInBuses.empty() ? nullptr : mInBuses.data();
        mData.outputs = mOutBuses.data();
        mData.inputParameterChanges = &inputChanges;
        mData.outputParameterChanges = &mOutputChanges;
        mData.inputEvents = &inputEvents;
        mData.outputEvents = &mOutputEvents;
        mReady = true;
    }
    CHostedPlug(const CHostedPlug&) = delete;
    CHostedPlug& operator=(const CHostedPlug&) = delete;
    ~CHostedPlug()
    {
        if (mProcessor == nullptr)
            return;
        if (mReady)
        {
            mProcessor->setProcessing(0);
            mComponent->setActive(0);
        }
        mProcessor->release();
    }

    bool IsReady() const noexcept { return mReady; }
    /** The memory of this host's own objects for the instance: its output queues, one for each
        of the plug-in's parameters, and its event lists; zero unless CountsOwnFootprint was on
        when it was made. A host's memory is not the plug-in's. */
    SFootprint OwnFootprint() const noexcept { return mOwnFootprint; }
    bool Process() noexcept
    {
        for (VST3::AudioBusBuffers& bus : mInBuses)
            bus.silenceFlags = 0;
        for (VST3::AudioBusBuffers& bus : mOutBuses)
            bus.silenceFlags = 0;
        mOutputChanges.Clear();
        mOutputEvents.Clear();
        return mProcessor->process(mData) == VST3::kResultOk;
    }
    const float* Output() const noexcept { return mOutBuses[0].channelBuffers32[0]; }
    /** The first input channel, which every block reads again (a 0.5 sine until written); null
        without inputs. */
    float* Input() noexcept { return mInBuses.empty() ? nullptr : mInBuses[0].channelBuffers32[0]; }
    int Block() const noexcept { return mBlock; }
    /** The next blocks take these lists instead of the host's own. */
    void UseInputs(CParameterChanges* changes, CEventList* events) noexcept
    {
        mData.inputParameterChanges = changes;
        mData.inputEvents = events;
    }

    CParameterChanges inputChanges;
    CEventList inputEvents{kHostEventRoom};

private:
    void MakeBuses(VST3::BusDirection dir, std::vector<std::vector<float>>& storage,
                   std::vector<std::vector<float*>>& pointers, std::vector<VST3::AudioBusBuffers>& buses)
    {
        const int32 count = mComponent->getBusCount(VST3::kAudio, dir);
        std::vector<VST3::SpeakerArrangement> arrangements(static_cast<std::size_t>(count), VST3::SpeakerArr::kEmpty);
        if (count > 0)
            arrangements[0] = VST3::SpeakerArr::kMono;
        if (dir == VST3::kInput)
            mInArrangements = arrangements;
        else
            mProcessor->setBusArrangements(mInArrangements.data(), static_cast<int32>(mInArrangements.size()),
                                           arrangements.data(), count);
        buses.resize(static_cast<std::size_t>(count));
        pointers.resize(static_cast<std::size_t>(count));
        storage.reserve(64);
        for (int32 b = 0; b < count; ++b)
        {
            VST3::SpeakerArrangement arrangement = VST3::SpeakerArr::kEmpty;
            mProcessor->getBusArrangement(dir, b, arrangement);
            const int32 channels = VST3::SpeakerArr::GetChannelCount(arrangement);
            for (int32 c = 0; c < channels; ++c)
            {
                storage.emplace_back(static_cast<std::size_t>(mBlock), 0.0f);
                pointers[static_cast<std::size_t>(b)].push_back(storage.back().data());
            }
            buses[static_cast<std::size_t>(b)].numChannels = channels;
            buses[static_cast<std::size_t>(b)].channelBuffers32 = pointers[static_cast<std::size_t>(b)].data();
            mComponent->activateBus(VST3::kAudio, dir, b, b == 0 ? 1 : 0);
        }
    }

    VST3::IComponent* mComponent;
    VST3::IAudioProcessor* mProcessor = nullptr;
    int mBlock;
    bool mReady = false;
    std::vector<VST3::SpeakerArrangement> mInArrangements;
    std::vector<std::vector<float>> mInStorage, mOutStorage;
    std::vector<std::vector<float*>> mInPointers, mOutPointers;
    std::vector<VST3::AudioBusBuffers> mInBuses, mOutBuses;
    CParameterChanges mOutputChanges;
    CEventList mOutputEvents{kHostEventRoom};
    VST3::ProcessData mData;
    SFootprint mOwnFootprint;
};

/** An instance the shared module made, started for blocks of the given length and run past its
    first blocks; not ready when the bundle did not load or start. */
class CStartedPlug
{
public:
    CStartedPlug(int block, double rate)
    {
        SModule* module = SharedModule();
        mComponent = module != nullptr ? module->Create() : nullptr;
        if (mComponent == nullptr)
            return;
        mHost = std::make_unique<CHostedPlug>(mComponent, block, rate);
        for (int i = 0; mHost->IsReady() && i < 16; ++i)
            (void)mHost->Process();
    }
    CStartedPlug(const CStartedPlug&) = delete;
    CStartedPlug& operator=(const CStartedPlug&) = delete;
    ~CStartedPlug()
    {
        mHost.reset();
        SModule::Destroy(mComponent);
    }
    bool IsReady() const noexcept { return mHost != nullptr && mHost->IsReady(); }

protected:
    VST3::IComponent* mComponent = nullptr;
    std::unique_ptr<CHostedPlug> mHost;
};

} // namespace BundleHost

using BundleHost::CStartedPlug;
using BundleHost::CHostedPlug;
using BundleHost::SharedModule;
using BundleHost::SModule;

} // namespace VelmorBench
