#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3IOConfigurations.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3Limits.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Core/IMessageLog.h"

#include "BlockStreams.h"
#include "Fixtures/HostileCounts.h"
#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::VST3Host
{
namespace
{

constexpr const char* kHostile = HOSTILE_FIXTURE_VST3;
constexpr const char* kHostileEntry = HOSTILE_ENTRY_VST3;
constexpr const char* kHostileClass = "41A2B3C4D5E6F708192A3B4C5D6E7F80";

std::string HostileBinary(const std::string& bundle)
{
    const std::string name = std::filesystem::path(bundle).stem().string();
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

bool IsModuleLoaded(const std::string& bundle)
{
    void* handle = dlopen(HostileBinary(bundle).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

/** The module's configuration; the test's own handle keeps the module loaded from here on. */
SHostileConfig& HostileConfig(const std::string& bundle)
{
    void* handle = dlopen(HostileBinary(bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto config = reinterpret_cast<HostileConfigFunction>(dlsym(handle, "VelmorHostileConfig"));
    return *config();
}

/** A copy of a bundle under another name, its binary renamed with it. */
std::string CopyBundle(const std::string& from, const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    const std::string to = folder + "/" + name + ".vst3";
    fs::copy(from, to, fs::copy_options::recursive);
    fs::rename(HostileBinary(to).substr(0, HostileBinary(to).rfind('/')) + "/" + fs::path(from).stem().string() + ".so",
               HostileBinary(to));
    return to;
}

/** Keeps the errors a loader reports. */
class CRefusalLog final : public Core::IMessageLog
{
public:
    void Log(int type, const char* text, unsigned) override
    {
        if (type == 0)
            errors.emplace_back(text);
    }
    std::vector<std::string> errors;
};

std::unique_ptr<CVST3PluginAdapter> CreateHostile(const char* bundle, Core::IMessageLog* log = nullptr)
{
    char classId[16];
    EXPECT_TRUE(ClassIdFromString(kHostileClass, classId));
    return std::unique_ptr<CVST3PluginAdapter>(CVST3PluginAdapter::Create(bundle, classId, nullptr, log));
}

// Each count a plug-in reports is bounded before the host loops over it or allocates for it: a
// plug-in reporting far more than any real one is refused at once, with a message naming the
// count, and the same module behaving again loads.
TEST(VST3HostileCounts, RefusesCountsBeyondTheBoundsByName)
{
    struct Row
    {
        const char* what;
        void (*misbehave)(SHostileConfig&);
        const char* message;
    };
    const Row rows[] = {
        {"classes", [](SHostileConfig& c) { c.classCount = 2147483647; }, "2147483647 classes"},
        {"parameters", [](SHostileConfig& c) { c.parameterCount = 1000000000; }, "1000000000 parameters"},
        {"programs", [](SHostileConfig& c) { c.programCount = 1000000000; }, "1000000000 programs in one list"},
        {"program lists", [](SHostileConfig& c) { c.programListCount = 1000000000; }, "1000000000 program lists"},
        {"units", [](SHostileConfig& c) { c.unitCount = 1000000000; }, "1000000000 units"},
        {"audio buses", [](SHostileConfig& c) { c.audioBuses = 1000000000; }, "1000000000 audio input buses"},
        {"event buses", [](SHostileConfig& c) { c.eventBuses = 1000000000; }, "1000000000 event input buses"},
        {"channels", [](SHostileConfig& c) { c.channelCount = 1000000000; }, "1000000000 channels on one bus"},
        {"latency", [](SHostileConfig& c) { c.latency = 0xFFFFFFF0u; }, "4294967280 samples of latency"},
    };
    SHostileConfig& config = HostileConfig(kHostile);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        config = SHostileConfig{};
        row.misbehave(config);
        CRefusalLog log;
        EXPECT_EQ(CreateHostile(kHostile, &log), nullptr);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(row.message), std::string::npos) << log.errors[0];
        EXPECT_EQ(log.errors[0].rfind(kHostile, 0), 0u) << log.errors[0]; // the bundle is named first
    }

    // Listing refuses a factory of too many classes the same way.
    config = SHostileConfig{};
    config.classCount = 2147483647;
    CRefusalLog log;
    EXPECT_TRUE(CVST3PluginAdapter::ListPlugins(kHostile, &log).empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("2147483647 classes"), std::string::npos) << log.errors[0];

    // At the bounds a plug-in is still hosted.
    config = SHostileConfig{};
    config.classCount = kMaxClasses;
    EXPECT_EQ(CVST3PluginAdapter::ListPlugins(kHostile).size(), static_cast<std::size_t>(kMaxClasses));
    config = SHostileConfig{};
    config.latency = kMaxLatencySamples;
    config.programCount = 300;
    auto adapter = CreateHostile(kHostile);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetProcessor().GetLatencySamples(), static_cast<int>(kMaxLatencySamples));
    EXPECT_EQ(adapter->GetPresets().GetCount(), 300);
    config = SHostileConfig{};
}

// Probing the alternative layouts of 16 + 16 buses that accept every arrangement would offer
// millions of them, and of as many buses as are hosted far more; it stops at its bounds, and the
// plug-in is hosted with what was found.
TEST(VST3HostileCounts, ProbingManyBusesStaysWithinItsBounds)
{
    SHostileConfig& config = HostileConfig(kHostile);
    for (int buses : {16, kMaxBuses})
    {
        SCOPED_TRACE(buses);
        config = SHostileConfig{};
        config.audioBuses = buses;
        config.channelCount = 2;
        config.acceptEveryArrangement = 1;
        auto adapter = CreateHostile(kHostile);
        ASSERT_NE(adapter, nullptr);
        EXPECT_LE(config.probeCalls, kMaxProbeWork);
        const int configurations = adapter->GetProcessor().GetProcessInfo().GetIOConfigurations().GetCount();
        EXPECT_GT(configurations, 1);
        EXPECT_LE(configurations, kMaxIOConfigurations);

        DSP::CProcessSetup setup;
        setup.maxBlockSize = 64;
        adapter->GetProcessor().Setup(setup, 48000.0);
        ::Velmor::Testing::CBlockStreams in(1, 64), out(1, 64);
        EXPECT_EQ(adapter->GetProcessor().Process(::Velmor::Testing::MakeContext(&in, &out, 64)), 0);
    }
    config = SHostileConfig{};
}

// A state that seeks to 2^40 before it writes a byte is refused the seek, not given a terabyte.
TEST(VST3HostileCounts, StateSeekingFarIsRefusedTheSeek)
{
    SHostileConfig& config = HostileConfig(kHostile);
    config = SHostileConfig{};
    config.stateSeek = std::int64_t{1} << 40;
    auto adapter = CreateHostile(kHostile);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(config.stateSeekAnswer, Platform::VST3::kResultFalse);
    ::Velmor::Testing::CMemoryDataStream stream;
    ASSERT_TRUE(adapter->SerializeTo(stream));
    EXPECT_TRUE(stream.Has("chunk"));
    adapter.reset();
    config = SHostileConfig{};
}

// A module whose entry failed lists nothing, creates nothing and is let go; the next attempt
// enters it again, and once its entry succeeded it is entered no more.
TEST(VST3HostModules, AModuleWhoseEntryFailedIsNeverUsed)
{
    CRefusalLog log;
    EXPECT_TRUE(CVST3PluginAdapter::ListPlugins(kHostileEntry, &log).empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("entry failed"), std::string::npos) << log.errors[0];
    EXPECT_FALSE(IsModuleLoaded(kHostileEntry));
    EXPECT_EQ(CreateHostile(kHostileEntry), nullptr);
    EXPECT_FALSE(IsModuleLoaded(kHostileEntry));

    // From here the test holds the module, so its counts stay readable.
    SHostileConfig& config = HostileConfig(kHostileEntry);
    ASSERT_EQ(config.entryFails, 1);
    EXPECT_EQ(CreateHostile(kHostileEntry), nullptr);
    EXPECT_EQ(config.entryCalls, 1);
    EXPECT_TRUE(CVST3PluginAdapter::ListPlugins(kHostileEntry).empty());
    EXPECT_EQ(config.entryCalls, 2);

    config.entryFails = 0;
    EXPECT_EQ(CVST3PluginAdapter::ListPlugins(kHostileEntry).size(), 1u);
    EXPECT_EQ(config.entryCalls, 3);
    EXPECT_NE(CreateHostile(kHostileEntry), nullptr);
    EXPECT_EQ(config.entryCalls, 3);
}

// Looking for a moved plug-in goes past bundles that misbehave (a factory of 2^31 − 1 classes,
// an entry that fails, a file that is no module) to the one that holds it.
TEST(VST3HostModules, AScanGoesOnPastHostileBundles)
{
    namespace fs = std::filesystem;
    ::Velmor::Testing::CTemporaryFolder root;
    const std::string bad = root.MakeFolder("bad");
    const std::string good = root.MakeFolder("good");
    const std::string classes = CopyBundle(kHostile, bad, "Classes");
    CopyBundle(kHostileEntry, bad, "Entry");
    fs::create_directories(bad + "/Broken.vst3/Contents/x86_64-linux");
    std::ofstream(HostileBinary(bad + "/Broken.vst3")) << "not a module";
    const std::string moved = CopyBundle(HOST_FIXTURE_VST3, good, "Moved");
    HostileConfig(classes).classCount = 2147483647;

    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3, {bad, good});
    PluginHost::ClearRelocatedPaths();
    ::Velmor::Testing::CMemoryDataStream stored;
    stored.WriteString("type", "vst3");
    stored.WriteString("path", "Gone");
    stored.WriteString("pluginID", "11A2B3C4D5E6F708192A3B4C5D6E7F80");
    CVST3PluginPropertyValue value;
    value.DeSerializeFrom(stored);
    EXPECT_NE(value.GetPlugin(), nullptr);
    EXPECT_EQ(value.GetPath(), fs::canonical(moved).string());
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3, {});
    PluginHost::ClearRelocatedPaths();
}

} // namespace
} // namespace Velmor::Audio::VST3Host
