/*
 * Turns a plug-in's connections into named objects of a skin model, so that a model file can refer
 * to them by id. ExposePluginToModel gathers the call's data in one CExposure and passes it
 * through the steps for processing values, parameters, the other value kinds and MIDI. A step
 * typically tests the id, wraps the source, lays a timer proxy over it and registers the proxy.
 * Wrappers and factory sources made for this are adopted by the model first, because the proxies
 * take them by reference. Changes of writable objects go on from the proxy to the listener
 * commands.
 */
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"

#include "Velmor/AppEngine/Connect/CListenerBinding.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/AppEngine/Connect/ListenToMetadataValues.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/Plugin/BussesCounts.h"
#include "Velmor/Audio/Plugin/MIDIControl/CConstMIDICCMessageTimerProxy.h"
#include "Velmor/Audio/Plugin/Detail/TFactoryCaptureObject.h"
#include "Velmor/Audio/Plugin/Model/ICustomPropertyFactory.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectTimerProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{
using AppEngine::ISkinModel;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;
using IConstCaptureParam = DataModel::TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParam = DataModel::TICaptureObject<double, IConstParamInfo>;

// Upper end of a count's range when no process information gives a real one. It converts to double
// without rounding.
constexpr int kNoLimit = std::numeric_limits<int>::max();

/** What every exposure step needs. */
struct CExposure
{
    // The struct holds references and lives only for the call of ExposePluginToModel, so no object
    // handed to the model may keep a pointer to it.
    const IPluginGUIConnections& connections;
    ISkinModel& model;
    // Null means no filter, and Wants then accepts each id.
    const AppEngine::ISkinModelExposure* required;
    System::ITimerProvider& timers;
    // Either command may be null, as Listen and ListenToInput test them.
    Core::ICommand* first;
    Core::ICommand* second;
    // Goes to the proxies of parameters, processing values and CC fields. Those of curves,
    // strings, surfaces and properties are not given it.
    bool polling;

    // The steps ask this before they allocate the objects of an id, since a raw object made for an
    // unwanted id would have no owner.
    bool Wants(const std::string& id) const { return required == nullptr || required->IsObjectIdIncluded(id.c_str()); }

    void Listen(Core::IEventProvider* event, Core::ICommand* listener) const
    {
        // The binding takes both ends by reference, so both pointers are tested before they are
        // dereferenced. This lets callers pass an absent event or listener without a test of their
        // own.
        if (event != nullptr && listener != nullptr)
            model.AddDisconnectable(new AppEngine::CListenerBinding(*event, *listener), true);
    }

    /** Both listeners on the object's changes and on those of its info's metadata values. */
    void ListenToInput(Core::IEventProvider* event, const DataModel::IConstObjectInfo& info, bool trigger) const
    {
        Listen(event, first);
        if (!trigger)
            Listen(event, second);
        // Metadata is watched as soon as one listener exists, and the other is then passed on as
        // null. The trigger exception above concerns value changes only and is not applied here.
        if (first != nullptr || second != nullptr)
            AppEngine::ListenToMetadataValues(model, info, first, second);
    }

    /** The "<id>.paused" switch of a proxy (Proxy the class that has IsPaused and SetPaused). */
    template <class Proxy>
    void AddPauseSwitch(const std::string& id, Proxy& proxy, bool namedAfterProxy) const
    {
        // The id "dsp.input3" gives the switch "dsp.input3.paused".
        const std::string switchId = id + ".paused";
        // The switch is filtered by its own id, so an object can be exposed without its switch.
        if (!Wants(switchId))
            return;
        using Switch = DataModel::TCaptureValueWrapper<Proxy, IConstParamInfo, CParamInfo, bool, bool>;
        // The switch stores the proxy's address and works on its pause flag through two member
        // pointers. Unlike the CC fields, it is given no change event.
        auto* wrapper = new Switch(&proxy, &Proxy::IsPaused, &Proxy::SetPaused);
        // A Boolean in the range 0 to 1 with default 0, so a proxy is described as running unless
        // paused. The display name is the proxy's id or the switch's own id, as the caller
        // chooses.
        wrapper->GetInfoForChange().CopyFrom(CParamInfo(
            EParamType::Boolean, namedAfterProxy ? id.c_str() : switchId.c_str(), "", "", nullptr, 0.0, 1.0, 0.0));
        (void)model.AddParam(switchId.c_str(), wrapper, required, true);
    }
};

// Joins without a separator, and indices start at 0: "dsp.input" and 3 give "dsp.input3".
std::string Indexed(const char* prefix, int index)
{
    return prefix + std::to_string(index);
}

/** A read-only counter or processing value, through a value wrapper the model adopts. */
template <class T>
void ExposeValue(const CExposure& exposure, const char* id, const Core::TIConstValue<T>* source, const CParamInfo& info)
{
    // A value the plug-in does not offer simply has no object under its id.
    if (source == nullptr || !exposure.Wants(id))
        return;
    using Wrapper = DataModel::TConstCaptureValueWrapper<Core::TIConstValue<T>, IConstParamInfo, CParamInfo, T>;
    // The cast drops const only to reach the change event provider. The value itself is still read
    // through the const pointer.
    auto* wrapper = new Wrapper(source, &Core::TIConstValue<T>::GetValue,
                                const_cast<Core::TIConstValue<T>*>(source)->GetValueChangedEventProvider());
    wrapper->GetInfoForChange().CopyFrom(info);
    // The proxy made next refers to the wrapper but does not own it, so the adapter gives the
    // wrapper to the model, which destroys it through the adapter.
    exposure.model.AdoptObject(new CoreUtilities::TDestroyAdapter<IConstCaptureParam>(wrapper));
    auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(*wrapper, exposure.timers);
    proxy->SetPollSource(exposure.polling);
    (void)exposure.model.AddConstParamTimerProxy(id, proxy, exposure.required, true);
}

// Counts run from 0 to max with default 0. A max of kNoLimit becomes 2147483647.0.
CParamInfo CountInfo(const char* name, int max)
{
    return CParamInfo(EParamType::Integer, name, "", "", nullptr, 0.0, max, 0.0);
}

void ExposeProcessing(const CExposure& exposure)
{
    const IPluginGUIConnections& c = exposure.connections;
    // No upper bound is known for the sample rate and block size, so their ranges end at the
    // largest finite double.
    constexpr double kLargest = std::numeric_limits<double>::max();
    ExposeValue(exposure, "dsp.sample_rate", c.GetSampleRate(),
                CParamInfo(EParamType::Real, "Sample Rate", "Hz", "", nullptr, 0.0, kLargest, 0.0));
    ExposeValue(exposure, "dsp.max_block_size", c.GetMaxBlockSize(),
                CParamInfo(EParamType::Real, "Max Block Size", "samples", "", nullptr, 0.0, kLargest, 0.0));

    // These limits only describe the ranges; the counts themselves come from the connections. With
    // process information of 2 inputs, "dsp.connected_inputs_count" ranges from 0 to 2; without
    // it, from 0 to 2147483647.
    int inputs = kNoLimit, outputs = kNoLimit, inputBusses = kNoLimit, outputBusses = kNoLimit;
    if (const DSP::IProcessInfo* info = c.GetProcessInfo())
    {
        inputs = info->GetInputs().GetCount();
        outputs = info->GetOutputs().GetCount();
        // The two limits are passed as arguments to be filled in, so both must be initialised
        // before the call.
        GetMaxBussesCounts(*info, inputBusses, outputBusses);
    }
    ExposeValue(exposure, "dsp.connected_inputs_count", c.GetConnectedInputsCount(),
                CountInfo("Connected Audio Inputs", inputs));
    ExposeValue(exposure, "dsp.connected_outputs_count", c.GetConnectedOutputsCount(),
                CountInfo("Connected Audio Outputs", outputs));
    ExposeValue(exposure, "dsp.input_busses_count", c.GetInputBussesCount(),
                CountInfo("Audio Input Busses", inputBusses));
    ExposeValue(exposure, "dsp.output_busses_count", c.GetOutputBussesCount(),
                CountInfo("Audio Output Busses", outputBusses));

    // Wants is part of the condition so that no property is created for a state the model does not
    // ask for.
    if (ICustomPropertyFactory* factory = c.GetCustomPropertyFactory();
        factory != nullptr && exposure.Wants("dsp.state"))
    {
        // The factory may return null, and "dsp.state" is then left out. The property is
        // registered directly, without a timer proxy.
        if (DataModel::Objects::CCaptureCustomProperty* state = factory->CreateCustomProperty())
            (void)exposure.model.AddProperty("dsp.state", state, exposure.required, true);
    }
}

// Serves input, output and private output parameters. The proxies refer straight to the list's
// items, with no wrapper between, so the items must live as long as the model uses them.
void ExposeParams(const CExposure& exposure, IPluginGUIConnections::IParams* params, const char* prefix, bool writable)
{
    if (params == nullptr)
        return;
    IPluginGUIConnections::IParams& list = *params;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const std::string id = Indexed(prefix, i);
        // Skipped items still count: if only "dsp.input2" is wanted, items 0 and 1 are passed over
        // and item 2 keeps its index.
        if (!exposure.Wants(id))
            continue;
        ICaptureParam& source = list.GetItem(i);
        if (writable)
        {
            auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(source, exposure.timers);
            proxy->SetPollSource(exposure.polling);
            (void)exposure.model.AddParamTimerProxy(id.c_str(), proxy, exposure.required, true);
            // The listeners subscribe to the proxy and not to the source, so they hear a change
            // when the proxy reports it. A trigger's value changes reach the first listener only.
            exposure.ListenToInput(proxy->GetValueChangedEventProvider(), source.GetObjectInfo(),
                                   source.GetInfo().GetType() == EParamType::Trigger);
            // The template argument is written out because deduction would pick the writable
            // proxy's class, while the switch needs the class that has IsPaused and SetPaused.
            exposure.AddPauseSwitch<DataModel::Objects::CConstCaptureParamTimerProxy>(id, *proxy, false);
        }
        else
        {
            // Read-only parameters get a proxy and a pause switch but no listeners, as the model
            // cannot change them.
            auto* proxy = new DataModel::Objects::CConstCaptureParamTimerProxy(source, exposure.timers);
            proxy->SetPollSource(exposure.polling);
            (void)exposure.model.AddConstParamTimerProxy(id.c_str(), proxy, exposure.required, true);
            // Here the switch's display name is the plain id, such as "dsp.output0", though it is
            // registered as "dsp.output0.paused".
            exposure.AddPauseSwitch(id, *proxy, true);
        }
    }
}

/** The registrations of one value kind other than parameters. */
template <class T, class IInfo>
struct TKindAdders
{
    using IConst = DataModel::TIConstCaptureObject<T, IInfo>;
    using IObject = DataModel::TICaptureObject<T, IInfo>;
    // Member pointers let one template serve curves, strings, surfaces and properties, each of
    // which has its own registration method in ISkinModel.
    bool (ISkinModel::*addWritable)(const char*, ISkinModel::TWritableTimerProxy<IConst, IObject>*,
                                    const AppEngine::ISkinModelExposure*, bool);
    // Used for outputs and for the read-only side of a property marked read-only.
    bool (ISkinModel::*addConst)(const char*, ISkinModel::TConstTimerProxy<IConst>*,
                                 const AppEngine::ISkinModelExposure*, bool);
};

// Builds a source object from each wanted list item, then one writable proxy on it, or a read-only
// and a writable one for a read-only property. Both proxies share that source, so they show the
// same value.
template <class T, class IInfo>
void ExposeInputs(const CExposure& exposure, IPluginGUIConnections::IInputs<T, IInfo>* inputs, const char* prefix,
                  const TKindAdders<T, IInfo>& adders, bool readOnlyCopies = false)
{
    if (inputs == nullptr)
        return;
    using Source = Detail::TFactoryCaptureObject<T, IInfo>;
    using ConstProxy = DataModel::TConstCaptureObjectTimerProxy<T, IInfo>;
    for (int i = 0; i < inputs->GetCount(); ++i)
    {
        const std::string id = Indexed(prefix, i);
        // This one test on the plain id decides for the plain object and its ".rw" companion
        // together.
        if (!exposure.Wants(id))
            continue;
        auto* source = new Source(inputs->GetItem(i));
        // Adopted before any proxy is built, since up to two proxies refer to the source and
        // neither owns it.
        exposure.model.AdoptObject(new CoreUtilities::TDestroyAdapter<Source>(source));
        // A property marked read-only is offered read-only under its id, writable beside it.
        std::string writableId = id;
        if (readOnlyCopies)
        {
            // The metadata may be missing altogether, which counts as not read-only.
            const Runtime::IClonableNamedObjectsFactory* metadata = source->GetObjectInfo().GetMetadata();
            const auto readOnly =
                metadata != nullptr ? DataModel::ReadMetadataNumber(*metadata, "read_only") : std::nullopt;
            // Only a number above 0 marks the property: a "read_only" of 1 does, while 0, a
            // negative or an absent one leaves it writable under its plain id.
            if (readOnly.has_value() && *readOnly > 0.0)
            {
                (void)(exposure.model.*adders.addConst)(id.c_str(), new ConstProxy(*source, exposure.timers),
                                                        exposure.required, true);
                // With the mark, "dsp.input_property0" is the read-only object and
                // "dsp.input_property0.rw" the writable one.
                writableId = id + ".rw";
            }
        }
        auto* proxy = new DataModel::TCaptureObjectTimerProxy<T, IInfo>(*source, exposure.timers);
        (void)(exposure.model.*adders.addWritable)(writableId.c_str(), proxy, exposure.required, true);
        // Subscribes to the writable proxy, whichever id it was registered under. These kinds have
        // no trigger type, hence the false.
        exposure.ListenToInput(proxy->GetValueChangedEventProvider(), source->GetObjectInfo(), false);
        // The switch is named after the plain id even when the proxy carries the ".rw" id, and it
        // pauses the writable proxy.
        exposure.AddPauseSwitch<ConstProxy>(id, *proxy, false);
    }
}

// The read-only counterpart of ExposeInputs: constant sources, constant proxies and no listeners.
// Only the addConst half of the adders is used.
template <class T, class IInfo>
void ExposeOutputs(const CExposure& exposure, IPluginGUIConnections::IOutputs<T, IInfo>* outputs, const char* prefix,
                   const TKindAdders<T, IInfo>& adders)
{
    if (outputs == nullptr)
        return;
    using Source = Detail::TConstFactoryCaptureObject<T, IInfo>;
    using ConstProxy = DataModel::TConstCaptureObjectTimerProxy<T, IInfo>;
    for (int i = 0; i < outputs->GetCount(); ++i)
    {
        const std::string id = Indexed(prefix, i);
        if (!exposure.Wants(id))
            continue;
        auto* source = new Source(outputs->GetItem(i));
        // The model must own the source before the proxy refers to it, as in ExposeInputs.
        exposure.model.AdoptObject(new CoreUtilities::TDestroyAdapter<Source>(source));
        auto* proxy = new ConstProxy(*source, exposure.timers);
        (void)(exposure.model.*adders.addConst)(id.c_str(), proxy, exposure.required, true);
        exposure.AddPauseSwitch(id, *proxy, false);
    }
}

/** The five objects of one MIDI CC setting, named after its parameter. */
void ExposeCCSetting(const CExposure& exposure, IMIDICCSetting& setting, const IConstParamInfo& param,
                     const std::string& prefix, Core::ICommand* midiListener)
{
    using DataModel::TCaptureValueWrapper;
    const std::string name = param.GetName();
    // Common path of the five fields: the model adopts the wrapper, a proxy goes over it, and the
    // proxy is registered under prefix plus field. The lambda captures by reference and is used
    // only within this function.
    auto expose = [&](const char* field, ICaptureParam* wrapper) {
        exposure.model.AdoptObject(new CoreUtilities::TDestroyAdapter<ICaptureParam>(wrapper));
        auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(*wrapper, exposure.timers);
        proxy->SetPollSource(exposure.polling);
        (void)exposure.model.AddParamTimerProxy((prefix + field).c_str(), proxy, exposure.required, true);
        Core::IEventProvider* changes = proxy->GetValueChangedEventProvider();
        // Changes of a field reach up to three commands: the two general listeners and the MIDI
        // one of this direction. Listen skips those that are null.
        exposure.Listen(changes, exposure.first);
        exposure.Listen(changes, exposure.second);
        exposure.Listen(changes, midiListener);
    };
    // The setting has one event for all its fields, so raising it reaches the wrapper of each
    // exposed field, whichever of them changed.
    Core::IEventProvider* changed = &setting.GetChangedEvent();
    using IntField = TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, int, int>;
    using DoubleField = TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, double, double>;
    using BoolField = TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, bool, bool>;
    // Describes a whole number from 0 to max, shown without decimals.
    auto numberInfo = [&](const char* suffix, double max, double defaultValue) {
        return CParamInfo(EParamType::Integer, (name + suffix).c_str(), "", "",
                          new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), 0.0, max, defaultValue);
    };

    if (exposure.Wants(prefix + "channel"))
    {
        auto* channel = new IntField(&setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, changed);
        // The range includes 0, unlike the channel of the last message, which starts at 1.
        channel->GetInfoForChange().CopyFrom(numberInfo(" Channel", 16.0, 0.0));
        expose("channel", channel);
    }
    if (exposure.Wants(prefix + "cc"))
    {
        auto* number = new IntField(&setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, changed);
        // 0 to 127 is the range of a seven-bit MIDI data value.
        number->GetInfoForChange().CopyFrom(numberInfo(" CC", 127.0, 65.0));
        expose("cc", number);
    }
    // Both bounds take the same steps and differ only in id, accessors and name.
    for (const bool isMin : {true, false})
    {
        if (!exposure.Wants(prefix + (isMin ? "min" : "max")))
            continue;
        auto* bound = isMin ? new DoubleField(&setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, changed)
                            : new DoubleField(&setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, changed);
        // Copies the parameter's whole description, so a bound is edited in the parameter's own
        // range and units. The name must be set afterwards, because the copy overwrites it: "Gain"
        // becomes "Gain min" or "Gain max".
        bound->GetInfoForChange().CopyFrom(param);
        bound->GetInfoForChange().SetName((name + (isMin ? " min" : " max")).c_str());
        expose(isMin ? "min" : "max", bound);
    }
    if (exposure.Wants(prefix + "enabled"))
    {
        auto* enabled =
            new BoolField(&setting, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled, changed);
        // Two labels match the two values of the range, and the default is 0.
        enabled->GetInfoForChange().CopyFrom(CParamInfo(EParamType::Boolean, (name + " Enabled").c_str(), "", "",
                                                        new DataModel::Objects::CEnumToText("Off;On", 0), 0.0, 1.0,
                                                        0.0));
        expose("enabled", enabled);
    }
}

void ExposeCCSettings(const CExposure& exposure, Containers::IVector<IMIDICCSetting>& settings,
                      IPluginGUIConnections::IParams* params, const char* prefix, Core::ICommand* midiListener)
{
    // A setting is named after the parameter of its index; one without a parameter is left out.
    const int count = params != nullptr ? std::min(settings.GetCount(), params->GetCount()) : 0;
    // With 10 settings and 8 parameters, only settings 0 to 7 are exposed. Index 2 of "midi.input"
    // gives the prefix "midi.input2.", hence ids such as "midi.input2.cc".
    for (int i = 0; i < count; ++i)
        ExposeCCSetting(exposure, settings.GetItem(i), params->GetItem(i).GetInfo(), Indexed(prefix, i) + ".",
                        midiListener);
}

void ExposeMIDI(const CExposure& exposure, IMIDIController& controller, Core::ICommand* midiInput,
                Core::ICommand* midiOutput)
{
    // Made without asking Wants, because the fields below read from it.
    auto* message = new CConstMIDICCMessageTimerProxy(controller.GetLastCCMessage(), exposure.timers);
    exposure.model.AdoptObject(new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(message));
    // Offers the message's IRefreshTime under a name in the model's dictionary. The message itself
    // already belongs to the model through the adapter above.
    auto* refresh = new Runtime::CDynamicObject(1);
    refresh->AddInterfaceAs<Core::IRefreshTime>(message, false);
    // A taken name: the dictionary destroys the offered object itself.
    (void)exposure.model.GetObjects().AddObject("midi.last_message", refresh, 1);

    using Field = DataModel::TConstCaptureValueWrapper<IConstMIDICCMessage, IConstParamInfo, CParamInfo, int>;
    // Both getters have the same signature, so one wrapper type and one loop serve the two fields.
    const struct
    {
        const char* id;
        int (IConstMIDICCMessage::*get)() const;
        CParamInfo info;
    } fields[] = {
        {"midi.last_message.channel", &IConstMIDICCMessage::GetChannel,
         CParamInfo(EParamType::Integer, "Channel", "", "", nullptr, 1.0, 16.0, 1.0)},
        {"midi.last_message.cc", &IConstMIDICCMessage::GetNumber,
         CParamInfo(EParamType::Integer, "CC", "", "", nullptr, 0.0, 127.0, 0.0)},
    };
    for (const auto& field : fields)
    {
        if (!exposure.Wants(field.id))
            continue;
        // Reads from the message proxy and not from the controller. As the proxy already works on
        // the timer, the wrapper is registered directly, with no parameter proxy over it.
        auto* wrapper = new Field(message, field.get, &message->GetChangedEvent());
        wrapper->GetInfoForChange().CopyFrom(field.info);
        (void)exposure.model.AddConstParam(field.id, wrapper, exposure.required, true);
    }

    const IPluginGUIConnections& c = exposure.connections;
    // Settings are matched with the parameters of their own direction and get that direction's
    // listener. Private output parameters have no CC settings here.
    ExposeCCSettings(exposure, controller.GetInputCCSettings(), c.GetInputParams(), "midi.input", midiInput);
    ExposeCCSettings(exposure, controller.GetOutputCCSettings(), c.GetOutputParams(), "midi.output", midiOutput);
}
} // namespace

void ExposePluginToModel(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         const AppEngine::ISkinModelExposure* required, Core::ICommand* firstListener,
                         Core::ICommand* secondListener, Core::ICommand* midiInputListener,
                         Core::ICommand* midiOutputListener, bool polling)
{
    System::ITimerProvider* timers = model.GetTimerProvider();
    if (timers == nullptr)
        return; // every object here refreshes on the model's timer
    // The values follow the order of CExposure's fields. The two listeners have the same type, so
    // swapping them would still compile.
    const CExposure exposure{connections, model, required, *timers, firstListener, secondListener, polling};
    using namespace DataModel::Objects;
    using Math::IBinaryFunction;
    using Math::IFunction;

    ExposeProcessing(exposure);
    ExposeParams(exposure, connections.GetInputParams(), "dsp.input", true);
    ExposeParams(exposure, connections.GetOutputParams(), "dsp.output", false);
    ExposeParams(exposure, connections.GetPrivateOutputParams(), "dsp.private_output", false);

    // Each pair must belong to the value kind in its template arguments, since the proxy types in
    // the method signatures depend on them.
    const TKindAdders<const IFunction&, IConstCurveInfo> curves{&ISkinModel::AddCurveTimerProxy,
                                                                &ISkinModel::AddConstCurveTimerProxy};
    const TKindAdders<const char*, IConstStringInfo> strings{&ISkinModel::AddStringTimerProxy,
                                                             &ISkinModel::AddConstStringTimerProxy};
    const TKindAdders<const IBinaryFunction&, IConstSurfaceInfo> surfaces{&ISkinModel::AddSurfaceTimerProxy,
                                                                          &ISkinModel::AddConstSurfaceTimerProxy};
    const TKindAdders<const IDynamicPropertyValue&, IConstCustomPropertyInfo> properties{
        &ISkinModel::AddPropertyTimerProxy, &ISkinModel::AddConstPropertyTimerProxy};

    ExposeInputs(exposure, connections.GetInputCurves(), "dsp.input_curve", curves);
    ExposeOutputs(exposure, connections.GetOutputCurves(), "dsp.output_curve", curves);
    ExposeInputs(exposure, connections.GetInputStrings(), "dsp.input_string", strings);
    ExposeOutputs(exposure, connections.GetOutputStrings(), "dsp.output_string", strings);
    ExposeInputs(exposure, connections.GetInputSurfaces(), "dsp.input_surface", surfaces);
    ExposeOutputs(exposure, connections.GetOutputSurfaces(), "dsp.output_surface", surfaces);
    // Only properties are checked for the "read_only" mark; the other kinds keep the default and
    // are registered as writable.
    ExposeInputs(exposure, connections.GetInputProperties(), "dsp.input_property", properties, true);
    ExposeOutputs(exposure, connections.GetOutputProperties(), "dsp.output_property", properties);

    // Without a controller no "midi." object is made, and the two MIDI listeners go unused.
    if (IMIDIController* controller = connections.GetMIDIController())
        ExposeMIDI(exposure, *controller, midiInputListener, midiOutputListener);
}

} // namespace Velmor::Audio::Plugin
