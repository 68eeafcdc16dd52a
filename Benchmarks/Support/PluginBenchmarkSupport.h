#pragma once

// What the plug-in benchmarks share beside the plug-in rig of the tests: settings that read
// "global.pref" as a package's do, a pass-through processor with the product's input parameters,
// and the internals driven through blocks whose parameters move.
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Support/TTestProcessor.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace VelmorBench
{

namespace DSP = Velmor::Audio::DSP;
namespace MIDI = Velmor::Audio::MIDI;
namespace Plugin = Velmor::Audio::Plugin;
namespace Objects = Velmor::DataModel::Objects;

using CTempFolder = Velmor::Testing::CTemporaryFolder;
using CAdapters = Velmor::Testing::CHostAdapters;

/** The process-wide settings; the first instance also reads "global.pref". */
class CBenchConfig final : public Velmor::Testing::CStaticSettings
{
public:
    explicit CBenchConfig(const std::string& root) : CStaticSettings(root, "bench") { loadPreferences = true; }
};

/** The product's processor as the bundle creates it. */
inline PluginsFilters::CKordrax* NewKordrax()
{
    return new PluginsFilters::CKordrax(PluginsFilters::CKordrax::CConfig{1, true});
}

/** The product's input parameter descriptions (CKordrax::kParamsCount), taken once from a product
    instance. */
inline const DSP::IFilter::IParamInfos& ProductInputParams()
{
    static const std::unique_ptr<PluginsFilters::CKordrax> product(NewKordrax());
    return product->GetInputParamsInfo();
}

/** Mono, copies its input to its output and does nothing else; its inputs are the product's
    parameters, so the internals around it have the product's host parameters ("Bypass" and those). */
class CPassThroughProcessor final : public Velmor::Testing::TTestProcessor<CPassThroughProcessor>
{
public:
    CPassThroughProcessor() : TTestProcessor("Bench", "Pass-through", 1) { SetInputParamsInfo(ProductInputParams()); }
    CPassThroughProcessor(const CPassThroughProcessor&) = default;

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
    wrapper drives them, with host parameters 1 ... changed moved every block. */
class CInternalsRig
{
public:
    CInternalsRig(DSP::IFilter* processor, const std::string& root, int maxBlock, double rate = 48000.0)
        : config(root)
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
        blocks = std::make_unique<Velmor::Testing::CBlockRig>(*internals, maxBlock);
        for (std::size_t i = 0; i < blocks->in.size(); ++i)
            blocks->in[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
    }
    CInternalsRig(const CInternalsRig&) = delete;
    CInternalsRig& operator=(const CInternalsRig&) = delete;
    // The internals' loop reads the adapters until it stops.
    ~CInternalsRig() { internals.reset(); }

    void Block(int samples, int changed, const Velmor::Containers::IConstVector<MIDI::IConstMIDIEvent>* events) noexcept
    {
        for (int p = 1; p <= changed; ++p)
        {
            auto& adapter = adapters->GetItem(p);
            adapter.SetValue(AlternateValue(adapter.GetInfo(), mBlocks));
        }
        (void)blocks->Block(samples, events);
        ++mBlocks;
    }

    CBenchConfig config;
    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<CAdapters> adapters;
    std::unique_ptr<Velmor::Testing::CBlockRig> blocks;

private:
    int mBlocks = 0;
};

} // namespace VelmorBench
