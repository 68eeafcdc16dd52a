#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/AllocationCounter.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"
#include "Support/ProcessThreads.h"

// The bundle's life in one host process: loaded, run, unloaded and loaded again as hosts do when
// they rescan or reopen a project. This binary keeps the leak check on: whatever the module leaves
// behind at unload is reported.
namespace
{

using namespace Velmor::Platform::VST3;

#define KORDRAX_SO KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so"

const unsigned char kKordraxClass[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                         0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
const unsigned char kComponent[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
const unsigned char kProcessor[16] = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                                      0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};

constexpr int kBlock = 256;
constexpr int kBlocks = 40;

struct SRender
{
    std::vector<float> output;
    std::int64_t allocationsAfterFirstBlock = -1;
    std::int64_t allocationsAtCreation = -1;
};

/** Loads the bundle, renders kBlocks blocks of a clicking sine through a new instance, releases
    everything and unloads the bundle; the host's side as a host does it, on this one thread.
    whileLoaded runs after the blocks, with the instance still there. */
SRender LoadRenderUnload(const std::function<void(IComponent&)>& whileLoaded = {})
{
    SRender render;
    void* module = dlopen(KORDRAX_SO, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (module == nullptr)
        return render;
    auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    EXPECT_TRUE(moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);
    EXPECT_TRUE(moduleEntry(module));
    IPluginFactory* factory = getFactory();

    void* obj = nullptr;
    Velmor::Testing::CAllocationCounter creation;
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(kKordraxClass),
                                      reinterpret_cast<const char*>(kComponent), &obj),
              kResultOk);
    render.allocationsAtCreation = creation.GetCount();
    auto* component = static_cast<IComponent*>(obj);
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->queryInterface(reinterpret_cast<const char*>(kProcessor), &obj), kResultOk);
    auto* processor = static_cast<IAudioProcessor*>(obj);

    // Every bus the plug-in has, with the channels it describes; only the main input carries sound.
    std::vector<std::vector<std::vector<float>>> buffers[2];
    std::vector<std::vector<float*>> pointers[2];
    std::vector<AudioBusBuffers> buses[2];
    for (int direction : {kInput, kOutput})
    {
        const int32 count = component->getBusCount(kAudio, direction);
        buffers[direction].resize(static_cast<std::size_t>(count));
        pointers[direction].resize(static_cast<std::size_t>(count));
        buses[direction].resize(static_cast<std::size_t>(count));
        for (int32 b = 0; b < count; ++b)
        {
            BusInfo info{};
            EXPECT_EQ(component->getBusInfo(kAudio, direction, b, info), kResultOk);
            auto& channels = buffers[direction][static_cast<std::size_t>(b)];
            channels.assign(static_cast<std::size_t>(info.channelCount), std::vector<float>(kBlock, 0.0f));
            for (auto& channel : channels)
                pointers[direction][static_cast<std::size_t>(b)].push_back(channel.data());
            AudioBusBuffers& bus = buses[direction][static_cast<std::size_t>(b)];
            bus.numChannels = info.channelCount;
            bus.channelBuffers32 = pointers[direction][static_cast<std::size_t>(b)].data();
        }
    }
    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    EXPECT_EQ(processor->setProcessing(1), kResultOk);

    ProcessData data;
    data.numSamples = kBlock;
    data.numInputs = static_cast<int32>(buses[kInput].size());
    data.numOutputs = static_cast<int32>(buses[kOutput].size());
    data.inputs = buses[kInput].data();
    data.outputs = buses[kOutput].data();
    render.output.reserve(kBlock * kBlocks);
    std::int64_t allocations = 0;
    for (int block = 0; block < kBlocks; ++block)
    {
        std::vector<float>& in = buffers[kInput][0][0];
        for (int n = 0; n < kBlock; ++n)
        {
            const int t = block * kBlock + n;
            in[static_cast<std::size_t>(n)] =
                t % 997 == 0 ? -1.0f : 0.8f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * t / 48000.0));
        }
        Velmor::Testing::CAllocationCounter counter;
        EXPECT_EQ(processor->process(data), kResultOk);
        if (block > 0)
            allocations += counter.GetCount();
        const std::vector<float>& out = buffers[kOutput][0][0];
        render.output.insert(render.output.end(), out.begin(), out.end());
    }
    render.allocationsAfterFirstBlock = allocations;
    if (whileLoaded)
        whileLoaded(*component);

    EXPECT_EQ(processor->setProcessing(0), kResultOk);
    EXPECT_EQ(component->setActive(0), kResultOk);
    processor->release();
    EXPECT_EQ(component->terminate(), kResultOk);
    component->release();
    factory->release();
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(dlclose(module), 0);
    EXPECT_EQ(dlopen(KORDRAX_SO, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
    return render;
}

// A host that unloads the module and loads it again gets the same plug-in: the same sound, no
// thread left running from the first load and nothing left allocated (the leak check runs at exit).
TEST(KordraxModuleLife, UnloadedAndLoadedAgainRendersTheSameAndLeavesNoThread)
{
    Velmor::Testing::CTemporaryFolder home;
    Velmor::Testing::UseHomeFolder(home.Path());
    const int threads = Velmor::Testing::CountThreads();
    const SRender first = LoadRenderUnload();
    EXPECT_EQ(Velmor::Testing::CountThreads(), threads) << "threads of the first load still run";
    const SRender second = LoadRenderUnload();
    EXPECT_EQ(Velmor::Testing::CountThreads(), threads);
    ASSERT_EQ(first.output.size(), static_cast<std::size_t>(kBlock * kBlocks));
    float peak = 0.0f;
    for (float sample : first.output)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.05f);
    EXPECT_EQ(first.output, second.output);
}

// The counter sees the module's own allocations (they resolve to this program's operator new),
// so a block that allocated in the bundle would show.
TEST(KordraxModuleLife, ProcessAllocatesNothingAfterTheFirstBlock)
{
    Velmor::Testing::CTemporaryFolder home;
    Velmor::Testing::UseHomeFolder(home.Path());
    const SRender render = LoadRenderUnload();
    EXPECT_GT(render.allocationsAtCreation, 100);
    EXPECT_EQ(render.allocationsAfterFirstBlock, 0);
}

/** The libraries of this process as /proc/self/maps names them, one path per mapping. */
std::vector<std::string> MappedFiles()
{
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (const std::size_t slash = line.find('/'); slash != std::string::npos)
            files.push_back(line.substr(slash));
    return files;
}

// A host that never opens the editor loads the processing half alone: no GUI toolkit, graphics,
// fonts, X11, GL, script engine, XML reader or network library, while the instance is made, set up,
// processed, and its state saved and restored.
TEST(KordraxModuleLife, WithoutAnEditorNoGUIScriptXMLOrNetworkLibraryIsLoaded)
{
    Velmor::Testing::CTemporaryFolder home;
    Velmor::Testing::UseHomeFolder(home.Path());
    std::vector<std::string> mapped;
    const SRender render = LoadRenderUnload([&](IComponent& component) {
        Velmor::Platform::VST3Hosting::CMemoryStream state;
        ASSERT_EQ(component.getState(&state), kResultOk);
        EXPECT_GT(state.GetBytes().size(), 0u);
        Velmor::Platform::VST3Hosting::CMemoryStream restore(state.GetBytes());
        EXPECT_EQ(component.setState(&restore), kResultOk);
        Velmor::Platform::VST3Hosting::CMemoryStream again;
        ASSERT_EQ(component.getState(&again), kResultOk);
        EXPECT_EQ(again.GetBytes(), state.GetBytes());
        mapped = MappedFiles();
    });
    EXPECT_EQ(render.output.size(), static_cast<std::size_t>(kBlock * kBlocks));
    bool moduleSeen = false;
    for (const std::string& file : mapped)
        moduleSeen = moduleSeen || file.find("/Kordrax.so") != std::string::npos;
    EXPECT_TRUE(moduleSeen) << "the maps were read without the module";
    for (const char* library : {"KordraxEditor.so", "libcairo", "libpango", "libfreetype", "libfontconfig", "libxcb",
                                "libX11", "libGL", "libEGL", "libangelscript", "libxerces-c", "libcurl", "libgnutls",
                                "libldap", "libkrb5", "libicu"})
        for (const std::string& file : mapped)
            EXPECT_EQ(file.find(library), std::string::npos) << file << " is loaded";
}

} // namespace
