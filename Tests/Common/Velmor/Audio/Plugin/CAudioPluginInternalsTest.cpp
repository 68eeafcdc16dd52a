#include "Support/AllocationCounter.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/CProcessContext.h"
#include "Velmor/Audio/DSP/CProcessInfo.h"
#include "Velmor/Audio/DSP/CProcessSetup.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/IMIDICCSetting.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/Objects/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/Serialization/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

/** A gain with a slope-limited "Gain" parameter and a "Name" string; no audio channels. */
class CGainProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CGainProcessor() : mProcessInfo(0)
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.AddMaxSlopeParam(1000.0);
        mInputParamsInfo.SetSize(1, false);
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 1.0, nullptr, &metadata);
        mInputStringsInfo.SetSize(1, false);
        mInputStringsInfo[0] = DataModel::Objects::CStringInfo("Name", "", "init");
    }
    CGainProcessor(const CGainProcessor& other) = default;

    IFilter* Clone() const override { return new CGainProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Maker", "Gain");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    double gain = -1.0;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override
    {
        gain = values.GetValue(0);
    }

private:
    DSP::CProcessInfo mProcessInfo;
};

class CTestPaths final : public IAudioPluginDataPath
{
public:
    explicit CTestPaths(const std::string& root)
        : factory(root + "/factory/"),
          user(root + "/user/"),
          prefs(root + "/prefs/"),
          global(root + "/prefs/global.pref")
    {
        std::filesystem::create_directories(factory);
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(prefs);
    }
    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolderPath() const override { return ""; }
    const char* GetFactoryPresetsFolderPath() const override { return factory.c_str(); }
    const char* GetSkinsFolderPath() const override { return ""; }
    const char* GetLegalFolderPath() const override { return ""; }
    const char* GetGlobalPreferencesFilePath() const override { return global.c_str(); }
    const char* GetPreferencesFolderPath() const override { return prefs.c_str(); }
    const char* GetUserDataFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return user.c_str(); }
    const char* GetUserSkinsFolderPath() const override { return ""; }
    const char* GetPackageIdentifier() const override { return "test"; }

    std::string factory, user, prefs, global;
};

class CTestConfig final : public CAudioPluginInternalsBase::IStaticSettings
{
public:
    explicit CTestConfig(const std::string& root) : paths(root), settings(paths) {}
    void Init(const DSP::IFilter::IParamInfos& inputs, const DSP::IFilter::IParamInfos& outputs) override
    {
        if (initialized)
            return;
        initialized = true;
        settings.SetParamInfos(inputs, outputs);
    }
    CAudioPluginDefaultSettings& GetSettings() override { return settings; }
    const IAudioPluginDataPath& GetPaths() const override { return paths; }

    CTestPaths paths;
    CAudioPluginDefaultSettings settings;
    bool initialized = false;
};

/** The host's parameter adapters. */
class CAdapters final : public CAudioPluginInternalsBase::IParamAdapters
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    explicit CAdapters(const DSP::IFilter::IParamInfos& infos)
    {
        for (int i = 0; i < infos.GetCount(); ++i)
        {
            auto param = std::make_unique<CMTCaptureParam>();
            param->GetInfoObject().CopyFrom(infos.GetItem(i));
            param->SetValue(infos.GetItem(i).GetDefaultValue());
            params.push_back(std::move(param));
        }
    }
    int GetCount() const override { return static_cast<int>(params.size()); }
    const Item& GetItem(int index) const override { return *params[static_cast<size_t>(index)]; }
    Item& GetItem(int index) override { return *params[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<CMTCaptureParam>> params;
};

class CCounterCommand final : public Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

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

    void Create(const char* format = "Test", CAudioPluginOptions options = {})
    {
        CAudioPluginCreationInfo info;
        processor = new CGainProcessor;
        info.filter = processor;
        info.options = options;
        internals = std::make_unique<CAudioPluginInternalsBase>(info, format, config);
        adapters = std::make_unique<CAdapters>(internals->GetInputParamsInfo());
        internals->SetHostConnections(adapters.get(), nullptr, nullptr, &refreshed);
    }

    void Setup(double rate, int maxBlock)
    {
        DSP::CProcessSetup setup;
        setup.maxBlockSize = maxBlock;
        setup.variationsCount = 2;
        internals->SetupProcessing(setup, rate);
    }

    /** One block as a format runs it. */
    DSP::CFilterPropertiesVariations* Block(int samples,
                                            const Containers::IConstVector<MIDI::IConstMIDIEvent>* events = nullptr)
    {
        internals->BeginProcessCall();
        CAudioPluginInternalsBase::CCCRecord record;
        if (events != nullptr)
            for (int i = 0; i < events->GetCount(); ++i)
                (void)internals->ReceiveMIDIEvent(events->GetItem(i), record);
        internals->AdvanceEditGestures(samples);
        DSP::CFilterPropertiesVariations* variations = internals->UpdateInputs(samples);
        DSP::CProcessContext context;
        context.samplesCount = samples;
        context.variations = variations;
        internals->LockProcessing();
        internals->GetBypassManager().Process(context);
        internals->UnlockProcessing();
        internals->AdvanceOutputSync(samples);
        lastNext = variations != nullptr ? variations->GetNext().GetParamsValues().GetValue(0) : -1.0;
        lastCurrent = variations != nullptr ? variations->GetCurrent().GetParamsValues().GetValue(0) : -1.0;
        if (variations != nullptr)
        {
            variations->ApplyChanges(true);
            if (DSP::IStringItem* item = variations->GetCurrent().GetStrings().GetValue(0))
                lastName = item->GetItem();
        }
        MIDI::CMIDIEvent out;
        for (int i = 0; i < internals->GetOutputParamsInfo().GetCount(); ++i)
            (void)internals->MakeOutputCCEvent(i, out);
        internals->SetOutputObjectsPending(!internals->PublishOutputObjects(false));
        internals->EndProcessCall();
        return variations;
    }

    std::string PresetPath(const std::string& folder, const std::string& name) { return folder + name + ".preset"; }

    Testing::CTemporaryFolder folder;
    CTestConfig config{folder.Path()};
    CGainProcessor* processor = nullptr;
    CCounterCommand refreshed;
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<CAdapters> adapters;
    double lastNext = -1.0;
    double lastCurrent = -1.0;
    const char* lastName = nullptr;
};

TEST_F(AudioPluginInternalsTest, BypassComesFirstAndTheFormatNameDecidesTheProgramChangeChannel)
{
    config.settings.SetProgramChangeChannel(3);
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
        ASSERT_EQ(inputs.GetCount(), 2);
        EXPECT_STREQ(inputs.GetItem(0).GetName(), "Bypass");
        EXPECT_EQ(inputs.GetItem(0).GetDefaultValue(), 0.0);
        EXPECT_STREQ(inputs.GetItem(1).GetName(), "Gain");
        EXPECT_EQ(internals->GetProgramChangeChannel().GetValue(), c.channel);
        internals.reset();
    }
}

TEST_F(AudioPluginInternalsTest, FirstBlockAfterSetupAppliesAtOnceAndLaterBlocksRampWithinTheSlopeLimit)
{
    Create();
    Setup(50000.0, 32);
    EXPECT_DOUBLE_EQ(internals->GetSlopeLimit(0), 0.02);
    EXPECT_EQ(processor->gain, 1.0); // the full set at setup

    adapters->GetItem(1).SetValue(0.0);
    DSP::CFilterPropertiesVariations* first = Block(32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lastCurrent, 0.0) << "applied for this block's run, without a ramp";

    adapters->GetItem(1).SetValue(1.0);
    ASSERT_NE(Block(32), nullptr);
    EXPECT_NEAR(lastNext, 0.64, 1e-9);
    ASSERT_NE(Block(32), nullptr) << "the ramp goes on towards the adapter's value";
    EXPECT_NEAR(lastNext, 1.0, 1e-9);
    EXPECT_EQ(Block(32), nullptr) << "an unchanged adapter hands nothing over";
}

TEST_F(AudioPluginInternalsTest, SetupCellsFollowTheSetup)
{
    Create();
    Setup(44100.0, -1);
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

TEST_F(AudioPluginInternalsTest, ProcessPathAllocatesNothingAfterTheFirstBlock)
{
    Create();
    Setup(48000.0, 64);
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
    internals->GetMIDIController().GetInputCCSettings().GetItem(1).SetNumber(7);
    internals->GetMIDIController().GetInputCCSettings().GetItem(1).SetMIDIEnabled(true);
    (void)Block(64, &events);

    internals->GetInputStrings().GetFactory(0).SetValue("changed"); // the model's copy, made before
    adapters->GetItem(1).SetValue(0.3);
    Velmor::Testing::CAllocationCounter counter;
    for (int i = 0; i < 8; ++i)
        (void)Block(64, &events);
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_STREQ(lastName, "changed");
}

TEST_F(AudioPluginInternalsTest, BypassRampsThenSettles)
{
    Create();
    Setup(48000.0, 64);
    (void)Block(64);
    internals->GetBypassManager().SetBypass(true);
    (void)Block(64);
    EXPECT_NE(internals->GetBypassManager().GetState(), DSP::CFilterBypassManager::kSteady);
    for (int i = 0; i < 40; ++i)
        (void)Block(64);
    EXPECT_EQ(internals->GetBypassManager().GetState(), DSP::CFilterBypassManager::kSteady);
    EXPECT_FALSE(internals->GetBypassManager().IsActive());
}

TEST_F(AudioPluginInternalsTest, LearnedControllerEditsOneParameterInsideOneGesture)
{
    Create();
    Setup(1000.0, 10); // countdown start 510 samples
    IMIDICCSetting& setting = internals->GetMIDIController().GetInputCCSettings().GetItem(1);
    setting.SetNumber(7);
    setting.SetChannel(0);
    setting.SetType(0);
    setting.SetMIDIEnabled(true);
    int ends = 0;
    struct CEnds final : Core::ICommand
    {
        int* count;
        void Execute() override { ++*count; }
    } endListener;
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
    EXPECT_DOUBLE_EQ(adapters->GetItem(1).GetValue(), 1.0);
    EXPECT_TRUE(adapters->GetItem(1).IsCapturing());
    EXPECT_FALSE(adapters->GetItem(0).IsCapturing());

    internals->AdvanceEditGestures(300);
    ASSERT_TRUE(internals->ReceiveMIDIEvent(cc, record)); // restarts the countdown
    internals->AdvanceEditGestures(300);
    EXPECT_EQ(ends, 0);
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
    adapters->GetItem(0).SetValue(0.0);
    adapters->GetItem(1).SetValue(0.9);
    internals->GetInputStrings().GetFactory(0).SetValue("other");
    internals->GetProgramChangeChannel().SetValue(1);
    ASSERT_TRUE(internals->DeSerializeState(document));
    EXPECT_EQ(adapters->GetItem(0).GetValue(), 1.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.25);
    char* name = internals->GetInputStrings().GetFactory(0).CreateValue();
    EXPECT_STREQ(name, "kept");
    delete[] name;
    EXPECT_EQ(internals->GetProgramChangeChannel().GetValue(), 5);

    // A preset holds neither the identity nor the program-change channel, and keeps the bypass.
    Containers::CNamedAttributes attributes;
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
    Serialization::CXmlDataObject read("x");
    ASSERT_TRUE(read.LoadFile(path.c_str()));
    EXPECT_STREQ(read.GetRootName(), "Preset");
    int version = 0;
    EXPECT_FALSE(read.ReadInt("version", version));
}

TEST_F(AudioPluginInternalsTest, PresetFilesSaveLoadAndRefuseOtherDocuments)
{
    Create();
    adapters->GetItem(1).SetValue(0.5);
    const std::string path = PresetPath(config.paths.user, "Warm");
    ASSERT_TRUE(internals->SavePresetFile(path.c_str(), nullptr));
    ASSERT_EQ(internals->GetUserPresets().GetCount(), 1);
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
    std::ofstream(config.paths.user + "B/Default.PRESET") << "<Preset/>";
    Create();
    EXPECT_EQ(internals->GetBankStarts(), (std::vector<int>{10, 13, 15}));
    ASSERT_EQ(internals->GetUserPresets().GetCount(), 9);

    const struct
    {
        int bank, program, index, currentBank;
    } programs[] = {{0, 3, 3, 0}, {2, 1, 14, 2}, {3, 0, 15, 3}, {1, 5, 15, 3}, {4, 0, 15, 3}};
    for (const auto& p : programs)
    {
        SCOPED_TRACE(::testing::Message() << "bank " << p.bank << " program " << p.program);
        internals->LoadProgram(p.bank, p.program);
        EXPECT_EQ(internals->GetCurrentPresetIndex(), p.index);
        EXPECT_EQ(internals->GetCurrentMIDIBank(), p.currentBank);
    }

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
    setup.resetToDefaults = true;
    internals->SetupProcessing(setup, 48000.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.125);
    internals->DeleteDefaultPreset();
    internals->SetupProcessing(setup, 48000.0);
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 1.0);
}

TEST_F(AudioPluginInternalsTest, ProgramChangeLoadsOnTheLoopAndAControlChangeWithdrawsIt)
{
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(internals->GetCurrentPresetIndex(), -1);

    (void)internals->ReceiveMIDIEvent(program, record);
    for (int i = 0; i < 100 && internals->GetCurrentPresetIndex() != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(internals->GetCurrentPresetIndex(), 2);
}

TEST_F(AudioPluginInternalsTest, IdleRefreshStartsAfterOneAndAHalfSecondsWithoutBlocks)
{
    Create();
    Setup(44100.0, 64);
    (void)Block(64);
    const auto start = std::chrono::steady_clock::now();
    while (refreshed.count.load() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(refreshed.count.load(), 0);
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    internals->Shutdown();
    internals->Shutdown();
    const int count = refreshed.count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(refreshed.count.load(), count);
}

TEST_F(AudioPluginInternalsTest, LoopTasksRunBesideProcessCalls)
{
    for (int i = 0; i < 3; ++i)
        WritePreset(PresetPath(config.paths.factory, "F" + std::to_string(i)), " inputParams=\"\"");
    Create();
    Setup(48000.0, 64);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
            (void)Block(64);
    });
    for (int i = 0; i < 20; ++i)
    {
        internals->GetInputStrings().GetFactory(0).SetValue(i % 2 == 0 ? "even" : "odd");
        adapters->GetItem(1).SetValue(i * 0.05);
        internals->LoadNextPreset();
        internals->RunReleaseTask();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(internals->GetCurrentPresetIndex(), 0);
}

} // namespace
} // namespace Velmor::Audio::Plugin
