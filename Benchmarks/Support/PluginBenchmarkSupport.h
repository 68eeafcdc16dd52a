#pragma once

// What the plug-in benchmarks share: a temporary folder, package paths and process-wide settings
// inside it, the host's parameter adapters, a pass-through processor with the product's input
// parameters, and a rig that drives the internals through one block as a format does.
#include "Plugins/Kordrax/CKordrax.h"
#include "Velmor/Audio/DSP/CAudioStreams.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/CProcessContext.h"
#include "Velmor/Audio/DSP/CProcessInfo.h"
#include "Velmor/Audio/DSP/CProcessSetup.h"
#include "Velmor/Audio/DSP/IAudioStream.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/DataModel/Objects/CMTCaptureParam.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VelmorBench
{

namespace DSP = Velmor::Audio::DSP;
namespace MIDI = Velmor::Audio::MIDI;
namespace Plugin = Velmor::Audio::Plugin;
namespace Objects = Velmor::DataModel::Objects;

/** A fresh folder under the system's temporary folder, removed with everything in it. */
class CTempFolder
{
public:
    explicit CTempFolder(const char* prefix = "velmor-bench")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        mPath = pattern;
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::string& Path() const noexcept { return mPath; }

private:
    std::string mPath;
};

/** Package paths inside one folder: factory and user presets and the preferences. */
class CBenchPaths final : public Plugin::IAudioPluginDataPath
{
public:
    explicit CBenchPaths(const std::string& root)
        : factory(root + "/factory/"), user(root + "/user/"), prefs(root + "/prefs/"), global(prefs + "global.pref")
    {
        for (const std::string& folder : {factory, user, prefs})
            std::filesystem::create_directories(folder);
    }
    const char* GetModelFilePath() const override { return model.c_str(); }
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
    const char* GetPackageIdentifier() const override { return "bench"; }

    std::string factory, user, prefs, global;
    std::string model; // none unless a benchmark names one
};

/** The process-wide settings as the package's own configuration keeps them: the first
    instance hands over the lists and loads "global.pref", later ones find them ready. */
class CBenchConfig final : public Plugin::CAudioPluginInternalsBase::IStaticSettings
{
public:
    explicit CBenchConfig(const std::string& root) : paths(root), settings(paths) {}
    void Init(const DSP::IFilter::IParamInfos& inputs, const DSP::IFilter::IParamInfos& outputs) override
    {
        if (initialized)
            return;
        initialized = true;
        settings.SetParamInfos(inputs, outputs);
        settings.Load();
    }
    Plugin::CAudioPluginDefaultSettings& GetSettings() override { return settings; }
    const Plugin::IAudioPluginDataPath& GetPaths() const override { return paths; }

    CBenchPaths paths;
    Plugin::CAudioPluginDefaultSettings settings;
    bool initialized = false;
};

/** The host's parameter adapters, one capture parameter per input. */
class CAdapters final : public Plugin::CAudioPluginInternalsBase::IParamAdapters
{
    using Item = Velmor::DataModel::TICaptureObject<double, Objects::IConstParamInfo>;

public:
    explicit CAdapters(const DSP::IFilter::IParamInfos& infos)
    {
        for (int i = 0; i < infos.GetCount(); ++i)
        {
            auto param = std::make_unique<Objects::CMTCaptureParam>();
            param->GetInfoObject().CopyFrom(infos.GetItem(i));
            param->SetValue(infos.GetItem(i).GetDefaultValue());
            params.push_back(std::move(param));
        }
    }
    int GetCount() const override { return static_cast<int>(params.size()); }
    const Item& GetItem(int index) const override { return *params[static_cast<size_t>(index)]; }
    Item& GetItem(int index) override { return *params[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<Objects::CMTCaptureParam>> params;
};

/** The product's processor as the bundle creates it. */
inline PluginsFilters::CKordrax* NewKordrax()
{
    return new PluginsFilters::CKordrax(PluginsFilters::CKordrax::CConfig{1, true});
}

/** The product's 92 input parameter descriptions, taken once from a product instance. */
inline const DSP::IFilter::IParamInfos& ProductInputParams()
{
    static const std::unique_ptr<PluginsFilters::CKordrax> product(NewKordrax());
    return product->GetInputParamsInfo();
}

/** Mono, copies its input to its output and does nothing else; its inputs are the product's
    parameters, so the internals around it have the product's 93 host parameters. */
class CPassThroughProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CPassThroughProcessor() : mProcessInfo(1) { SetInputParamsInfo(ProductInputParams()); }
    CPassThroughProcessor(const CPassThroughProcessor&) = default;

    IFilter* Clone() const override { return new CPassThroughProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Bench", "Pass-through");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }

protected:
    bool AlwaysProcess() const noexcept override { return true; }
    void OnProcess(const DSP::CProcessContext& context) noexcept override
    {
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() == 0 ||
            context.outputs->GetCount() == 0)
            return;
        DSP::IAudioStream& in = context.inputs->GetItem(0);
        DSP::IAudioStream& out = context.outputs->GetItem(0);
        const float* source = in.GetData();
        float* target = out.GetDataForWriting();
        const int inStride = in.GetStride();
        const int outStride = out.GetStride();
        for (int k = 0; k < context.samplesCount; ++k)
            target[k * outStride] = source[k * inStride];
    }

private:
    DSP::CProcessInfo mProcessInfo;
};

/** Host parameters 1 ... 10 (after "Bypass"), each moved between two values inside its range. */
constexpr int kChangedParams = 10;

inline double AlternateValue(const Objects::IConstParamInfo& info, int block) noexcept
{
    const double low = info.GetMinValue();
    const double high = info.GetMaxValue();
    return low + (high - low) * ((block & 1) != 0 ? 0.75 : 0.25);
}

/** MIDI events of one block, note ons and offs spread over it. */
class CMIDIEvents final : public Velmor::Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    CMIDIEvents(int count, int samples)
    {
        events.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            MIDI::CMIDIEvent& e = events[static_cast<std::size_t>(i)];
            e.SetTime(samples * i / count);
            e.SetSize(3);
            MIDI::SetMessageType(e, (i & 1) != 0 ? MIDI::kMIDINoteOff : MIDI::kMIDINoteOn);
            MIDI::SetChannel(e, 1);
            MIDI::SetNoteNumber(e, 36 + i / 2);
            MIDI::SetNoteVelocity(e, 100);
        }
    }
    int GetCount() const override { return static_cast<int>(events.size()); }
    const MIDI::IConstMIDIEvent& GetItem(int index) const override { return events[static_cast<std::size_t>(index)]; }

    std::vector<MIDI::CMIDIEvent> events;
};

/** The internals around one processor with mono buffers, driven block by block as the VST3
    wrapper drives them: parameter writes into the adapters, MIDI, gestures, inputs, the
    processor behind the bypass manager, output sync and objects. */
class CInternalsRig
{
public:
    CInternalsRig(DSP::IFilter* processor, const std::string& root, int maxBlock, double rate = 48000.0)
        : config(root), in(static_cast<std::size_t>(maxBlock)), out(static_cast<std::size_t>(maxBlock))
    {
        Plugin::CAudioPluginCreationInfo info;
        info.filter = processor;
        internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(info, "VST3", config);
        adapters = std::make_unique<CAdapters>(internals->GetInputParamsInfo());
        internals->SetHostConnections(adapters.get(), nullptr, nullptr, nullptr);
        DSP::CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = maxBlock;
        setup.variationsCount = 2;
        internals->SetupProcessing(setup, rate);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
    }
    CInternalsRig(const CInternalsRig&) = delete;
    CInternalsRig& operator=(const CInternalsRig&) = delete;
    // The internals' loop reads the adapters until it stops.
    ~CInternalsRig() { internals.reset(); }

    void Block(int samples, int changed, const Velmor::Containers::IConstVector<MIDI::IConstMIDIEvent>* events) noexcept
    {
        Plugin::CAudioPluginInternalsBase& x = *internals;
        x.BeginProcessCall();
        for (int p = 1; p <= changed; ++p)
        {
            auto& adapter = adapters->GetItem(p);
            adapter.SetValue(AlternateValue(adapter.GetInfo(), mBlocks));
        }
        Plugin::CAudioPluginInternalsBase::CCCRecord record;
        if (events != nullptr)
            for (int i = 0; i < events->GetCount(); ++i)
                (void)x.ReceiveMIDIEvent(events->GetItem(i), record);
        x.AdvanceEditGestures(samples);
        DSP::CAudioStream inStream(in.data(), samples);
        DSP::CAudioStream outStream(out.data(), samples);
        DSP::CAudioStreams inputs(1, &inStream);
        DSP::CAudioStreams outputs(1, &outStream);
        DSP::CFilterPropertiesVariations* variations = x.UpdateInputs(samples);
        DSP::CProcessContext context;
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = samples;
        context.variations = variations;
        context.midiEvents = events;
        x.LockProcessing();
        x.GetBypassManager().Process(context);
        x.UnlockProcessing();
        x.AdvanceOutputSync(samples);
        if (variations != nullptr)
            variations->ApplyChanges(true);
        x.SetOutputObjectsPending(!x.PublishOutputObjects(false));
        x.EndProcessCall();
        ++mBlocks;
    }

    CBenchConfig config;
    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<CAdapters> adapters;
    std::vector<float> in, out;

private:
    int mBlocks = 0;
};

} // namespace VelmorBench
