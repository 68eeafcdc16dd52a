/*
 * Builds a plug-in instance without a format around it and runs audio blocks through it.
 * CPluginInstance makes the internals first, because the host adapters are built from the
 * parameter list the internals report, and then connects the two. CBlockRig repeats one block's
 * calls on those internals: Begin opens the process call and returns the variations, ApplyInputs
 * applies them, and End publishes the outputs and closes the call, so a Begin needs its End before
 * the next block.
 */
#include "Support/PluginRig.h"

#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"

#include <filesystem>
#include <fstream>

namespace Velmor::Testing
{

CPackageFolders::CPackageFolders(const std::string& root, std::string identifier, bool create)
    : identifier(std::move(identifier)),
      factory(root + "/factory/"),
      user(root + "/user/"),
      prefs(root + "/prefs/"),
      global(root + "/prefs/global.pref"),
      modelFolder(root + "/Model/")
{
    // modelFolder is left out here: AddModelFiles creates it, and until then the three model paths
    // stay empty strings.
    if (create)
        for (const std::string& folder : {factory, user, prefs})
            std::filesystem::create_directories(folder);
}

void CPackageFolders::AddModelFiles()
{
    std::filesystem::create_directories(modelFolder);
    model = modelFolder + "model.model";
    sharedModel = modelFolder + "shared.model";
    globalModel = modelFolder + "global.model";
    for (const std::string* path : {&model, &sharedModel, &globalModel})
        std::ofstream(*path) << "model\n";
}

void CStaticSettings::Init(const Audio::DSP::IFilter::IParamInfos& inputs,
                           const Audio::DSP::IFilter::IParamInfos& outputs)
{
    // Each call is counted but only the first one acts, so inits tells how many times Init was
    // asked for.
    if (++inits > 1)
        return;
    settings.SetParamInfos(inputs, outputs);
    if (loadPreferences)
        settings.Load();
}

CHostAdapters::CHostAdapters(const Audio::DSP::IFilter::IParamInfos& infos)
{
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        // All the parameters share the one mLock, and params keeps the order of infos, so an index
        // means the same in both.
        auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(&mLock);
        param->GetInfoObject().CopyFrom(infos.GetItem(i));
        param->SetValue(infos.GetItem(i).GetDefaultValue());
        params.push_back(std::move(param));
    }
}

CPluginInstance::CPluginInstance(Audio::DSP::IFilter* processor,
                                 Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings& settings, const char* format,
                                 Audio::Plugin::IPluginGUI* gui)
{
    Audio::Plugin::CAudioPluginCreationInfo info;
    info.filter = processor;
    info.gui = gui;
    internals = std::make_unique<Audio::Plugin::CAudioPluginInternalsBase>(info, format, settings);
    adapters = std::make_unique<CHostAdapters>(internals->GetInputParamsInfo());
    // The internals receive a raw pointer while this object keeps ownership. Members go in reverse
    // order, adapters first, which is why the destructor resets the internals by hand.
    internals->SetHostConnections(adapters.get(), nullptr, nullptr, nullptr);
}

CBlockRig::CBlockRig(Audio::Plugin::CAudioPluginInternalsBase& internals, int maxBlock)
    : in(static_cast<std::size_t>(maxBlock)), out(static_cast<std::size_t>(maxBlock)), mInternals(internals)
{
}

Audio::DSP::CFilterPropertiesVariations* CBlockRig::Begin(int samples, const Events* events) noexcept
{
    namespace DSP = Audio::DSP;
    Audio::Plugin::CAudioPluginInternalsBase& x = mInternals;
    x.BeginProcessCall();
    Audio::Plugin::CAudioPluginInternalsBase::CCCRecord record;
    if (events != nullptr)
        for (int i = 0; i < events->GetCount(); ++i)
            (void)x.ReceiveMIDIEvent(events->GetItem(i), record);
    x.AdvanceEditGestures(samples);
    // The streams lie over in and out with this length, so with buffers present samples must not
    // exceed the maxBlock given to the constructor.
    DSP::CAudioStream inStream(in.data(), samples);
    DSP::CAudioStream outStream(out.data(), samples);
    DSP::CAudioStreams inputs(1, &inStream);
    DSP::CAudioStreams outputs(1, &outStream);
    DSP::CFilterPropertiesVariations* variations = x.UpdateInputs(samples);
    DSP::CProcessContext context;
    if (!in.empty())
    {
        context.inputs = &inputs;
        context.outputs = &outputs;
    }
    context.midiEvents = events;
    context.samplesCount = samples;
    context.variations = variations;
    x.LockProcessing();
    x.GetBypassManager().Process(context);
    x.UnlockProcessing();
    x.AdvanceOutputSync(samples);
    return variations;
}

void CBlockRig::ApplyInputs(Audio::DSP::CFilterPropertiesVariations* variations) noexcept
{
    if (variations != nullptr)
        variations->ApplyChanges(true);
}

void CBlockRig::End(bool outputCCEvents) noexcept
{
    Audio::Plugin::CAudioPluginInternalsBase& x = mInternals;
    if (outputCCEvents)
    {
        Audio::MIDI::CMIDIEvent event;
        // The events are made and dropped; only the work of making them matters here.
        for (int i = 0; i < x.GetOutputParamsInfo().GetCount(); ++i)
            (void)x.MakeOutputCCEvent(i, event);
    }
    // A false result from PublishOutputObjects leaves the objects marked as pending.
    x.SetOutputObjectsPending(!x.PublishOutputObjects(false));
    x.EndProcessCall();
}

Audio::DSP::CFilterPropertiesVariations* CBlockRig::Block(int samples, const Events* events,
                                                           bool outputCCEvents) noexcept
{
    Audio::DSP::CFilterPropertiesVariations* variations = Begin(samples, events);
    ApplyInputs(variations);
    End(outputCCEvents);
    return variations;
}

} // namespace Velmor::Testing
