// The plug-in's own model file: the input is the text of "model.model", loaded as the plug-in loads
// it (defines, pre-parse, the plug-in objects the file names, parse) over a small plug-in with
// three input parameters (one a trigger), an output, a sample rate and MIDI CC settings, on a
// hand-driven timer and a queued invoker. Then the processing changes, every exposed writable
// object of the plug-in is written through the model, the timers tick, and the model is cleared
// before the plug-in's objects go, so the sanitizers watch every binding's teardown.
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/HandScheduling.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Model/PluginModelLoading.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velmor;

namespace
{

using IParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

class CParams final : public Audio::Plugin::IPluginGUIConnections::IParams
{
public:
    void Add(DataModel::Objects::EParamType type, const char* name, double min, double max)
    {
        auto& param = *params.emplace_back(std::make_unique<DataModel::Objects::CCaptureParam>());
        param.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(type, name, "", "", nullptr, min, max, min));
        param.SetValue(min);
    }
    int GetCount() const override { return static_cast<int>(params.size()); }
    const IParam& GetItem(int index) const override { return *params[static_cast<size_t>(index)]; }
    IParam& GetItem(int index) override { return *params[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

/** The plug-in's side; outlives the model. */
struct CPlugin
{
    CPlugin()
    {
        using DataModel::Objects::EParamType;
        inputs.Add(EParamType::Real, "Gain", -24.0, 24.0);
        inputs.Add(EParamType::Trigger, "Reset", 0.0, 1.0);
        inputs.Add(EParamType::Integer, "Mode", 0.0, 3.0);
        outputs.Add(EParamType::Real, "Level", -120.0, 0.0);
        rate.SetValue(48000.0);
        auto& fields = record.Edit();
        fields.inputParams = &inputs;
        fields.outputParams = &outputs;
        fields.sampleRate = &rate;
        fields.midiController = &midi;
    }
    CParams inputs, outputs;
    Core::TValue<double, Core::CEventProvider> rate;
    Audio::Plugin::CMIDIController midi{3, 1};
    Audio::Plugin::CGUIConnections record;
};

std::vector<std::string> PluginObjectIds(const AppEngine::ISkinModel& model)
{
    std::vector<std::string> ids;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(model.GetObjects().CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next())
    {
        const std::string id = names->GetValue();
        if (id.rfind("dsp.", 0) == 0 || id.rfind("midi.", 0) == 0)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

VELMOR_FUZZ_TARGET(PluginModel)
{
    Fuzz::CTemporaryFile file("model.model");
    if (!file.Write(data, size))
        return 0;
    CPlugin plugin;
    Velmor::Testing::CHandTimer timers;
    Velmor::Testing::CHandQueue invoker;
    CoreUtilities::CMemMessageLog log;
    {
        AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
        (void)Audio::Plugin::LoadPluginModel(file.GetPath(), model, plugin.record, log, nullptr, nullptr, nullptr,
                                             nullptr, nullptr);
        plugin.inputs.params[0]->SetValue(6.0);
        plugin.outputs.params[0]->SetValue(-6.0);
        plugin.midi.GetInputCCSettings().GetItem(1).SetNumber(20);
        timers.TickAll();
        invoker.RunAll();
        for (const std::string& id : PluginObjectIds(model))
        {
            Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
            if (IParam* param = object != nullptr ? Runtime::QueryInterfaceAs<IParam>(*object) : nullptr)
                param->SetValue(param->GetInfo().GetMaxValue());
            timers.TickAll();
            invoker.RunAll();
        }
        model.DisconnectAll();
        model.Clear();
        invoker.Drop();
        // The plug-in's objects outlive the model: nothing of it may listen to them any more.
        plugin.inputs.params[0]->SetValue(-6.0);
        plugin.midi.GetInputCCSettings().GetItem(0).SetChannel(3);
    }
    return 0;
}
