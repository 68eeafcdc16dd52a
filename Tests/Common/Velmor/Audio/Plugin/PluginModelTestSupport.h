/*
 * Supplies both ends of a plug-in's GUI model for tests. CPluginSources owns parameters, strings,
 * properties and processing values, and puts their addresses into one CGUIConnections record, as a
 * plug-in would. CTestModel holds a skin model together with the timer, invoker and log it works
 * with, and finds the model's objects by id. A test changes a source, lets a refresh period pass
 * with TickAll and then looks at the objects.
 */
#pragma once

#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/Model/TMTCaptureObjectFactory.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{

/** Parameters as a plug-in hands them to its model. */
class CParamList final : public IPluginGUIConnections::IParams
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    // Copies the info and starts the parameter at the info's default. The returned reference stays
    // valid when more are added, since each parameter has its own heap block and the vector moves
    // just the pointers.
    DataModel::Objects::CCaptureParam& Add(const DataModel::Objects::CParamInfo& info)
    {
        auto& param = *params.emplace_back(std::make_unique<DataModel::Objects::CCaptureParam>());
        param.GetInfoObject().CopyFrom(info);
        param.SetValue(info.GetDefaultValue());
        return param;
    }
    int GetCount() const override { return static_cast<int>(params.size()); }
    // The index isn't checked: it must lie between 0 and GetCount() - 1, and a negative one would
    // turn into a huge size_t.
    const Item& GetItem(int index) const override { return *params[static_cast<size_t>(index)]; }
    Item& GetItem(int index) override { return *params[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

/** Cross-thread sources of one value kind, as the plug-in's input and output lists hold them. */
template <class IInfo>
class TFactoryList final
    : public virtual IPluginGUIConnections::IInputs<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>,
      public virtual IPluginGUIConnections::IOutputs<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>
{
    using Factory = TMTCaptureObjectFactory<IInfo>;
    using T = typename DataModel::TCaptureObjectKind<IInfo>::ValueType;
    using IWritable = DataModel::TICaptureObjectFactory<T, IInfo>;

public:
    // Makes the new source use the list's own lock, so the sources of one list share it. The
    // reference stays valid when further sources are added.
    Factory& Add(const char* name)
    {
        auto& factory = *factories.emplace_back(std::make_unique<Factory>());
        factory.GetInfoObject().SetName(name);
        factory.SetExternalLock(&lock);
        return factory;
    }
    int GetCount() const override { return static_cast<int>(factories.size()); }
    const IWritable& GetItem(int index) const override { return *factories[static_cast<size_t>(index)]; }
    IWritable& GetItem(int index) override { return *factories[static_cast<size_t>(index)]; }

    System::CCriticalSection lock; // before the factories, which use it until they go
    std::vector<std::unique_ptr<Factory>> factories;
};

/** A plug-in's sources filled by hand: processing values, four input parameters ("Gain" in Hz
    with a range of 20 ... 20000, a trigger "Reset", "Mix", "Tone"), two output parameters, one
    private output, one input and one output string, two input properties (the first marked
    read-only) and a MIDI controller with a setting per parameter. */
struct CPluginSources
{
    // Fills the sources first and then points the record at them. The record holds addresses of
    // members, so it is valid only while this object exists and stays in place.
    CPluginSources()
    {
        using namespace DataModel::Objects;
        inputs.Add(CParamInfo(EParamType::Real, "Gain", "Hz", "", nullptr, 20.0, 20000.0, 1000.0));
        inputs.Add(CParamInfo(EParamType::Trigger, "Reset", "", "", nullptr, 0.0, 1.0, 0.0));
        inputs.Add(CParamInfo(EParamType::Real, "Mix", "%", "", nullptr, 0.0, 100.0, 50.0));
        inputs.Add(CParamInfo(EParamType::Real, "Tone", "", "", nullptr, 0.0, 1.0, 0.5));
        outputs.Add(CParamInfo(EParamType::Real, "Level", "dB", "", nullptr, -120.0, 0.0, -120.0));
        outputs.Add(CParamInfo(EParamType::Real, "Reduction", "dB", "", nullptr, -60.0, 0.0, 0.0));
        privateOutputs.Add(CParamInfo(EParamType::Real, "Meter", "", "", nullptr, 0.0, 1.0, 0.0));
        inputStrings.Add("Label");
        outputStrings.Add("Status");
        // The parameter's default is 0, so the mark takes effect through the value of 1 set after
        // adding it.
        readOnly.AddConstParam("read_only", CParamInfo(EParamType::Real, "read_only", "", "", nullptr, 0.0, 1.0, 0.0))
            ->SetValue(1.0);
        // The metadata is passed by address. readOnly is declared before inputProperties and so
        // outlives the properties that refer to it.
        inputProperties.Add("Locked").GetInfoObject().SetMetadata(&readOnly);
        inputProperties.Add("Free");
        // Just the sample rate and block size are set; the counts of connections and busses are
        // left as constructed.
        sampleRate.SetValue(48000.0);
        blockSize.SetValue(512.0);

        auto& fields = record.Edit();
        fields.sampleRate = &sampleRate;
        fields.maxBlockSize = &blockSize;
        fields.connectedInputsCount = &connectedInputs;
        fields.connectedOutputsCount = &connectedOutputs;
        fields.inputBussesCount = &inputBusses;
        fields.outputBussesCount = &outputBusses;
        fields.inputParams = &inputs;
        fields.outputParams = &outputs;
        fields.privateOutputParams = &privateOutputs;
        fields.inputStrings = &inputStrings;
        fields.outputStrings = &outputStrings;
        fields.inputProperties = &inputProperties;
        fields.midiController = &midi;
    }

    Core::TValue<double, Core::CEventProvider> sampleRate, blockSize;
    Core::TValue<int, Core::CEventProvider> connectedInputs, connectedOutputs, inputBusses, outputBusses;
    CParamList inputs, outputs, privateOutputs;
    TFactoryList<DataModel::Objects::IConstStringInfo> inputStrings, outputStrings;
    DataModel::Objects::CMTSharedMetadata readOnly;
    TFactoryList<DataModel::Objects::IConstCustomPropertyInfo> inputProperties;
    // The sizes match the four inputs and two outputs added in the constructor, so a further
    // parameter there needs a larger number here. The private output isn't counted.
    CMIDIController midi{4, 2};
    // Declared last, so it is destroyed before the members it points to.
    CGUIConnections record;
};

/** A model on a hand-driven timer, whose thread is the test's. */
struct CTestModel
{
    // Timer, invoker and log are declared before the model, which gets their addresses, so they
    // are still there while it is destroyed.
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};

    // Collects the names in a set, so tests can compare them whatever order the model lists them
    // in. The iterator is created for this call and freed at its end.
    std::set<std::string> Ids() const
    {
        std::set<std::string> ids;
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            model.GetObjects().CreateNamesIterator());
        for (names->First(); !names->IsDone(); names->Next())
            ids.insert(names->GetValue());
        return ids;
    }
    bool Has(const char* id) const { return model.GetObjects().GetObject(id) != nullptr; }
    // An unknown id gives null. For a known one the result is whatever the object answers when
    // asked for interface I.
    template <class I>
    I* Find(const char* id)
    {
        Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
        return object != nullptr ? Runtime::QueryInterfaceAs<I>(*object) : nullptr;
    }
    /** Runs every timer once, as one refresh period would. */
    void TickAll()
    {
        // Loops over a copy, because a tick may start or stop timers and so change the container
        // during the loop. A timer started in this round waits for the next call.
        const auto timers = timer.timers;
        for (const auto& entry : timers)
            timer.Tick(entry.first);
    }
};

} // namespace Velmor::Audio::Plugin::Testing
