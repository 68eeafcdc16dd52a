/*
 * Writes the whole plug-in state into named stream entries and restores it from them. Write leaves
 * out what does not apply, and Read decides for each absent entry whether to keep the present
 * value or reset it. A partial stream changes only what it contains; a full one resets absent
 * parameters, input objects, model and GUI by reading them from an empty document. The
 * "ApplicativeContext" attribute decides whether the preset identity and the program-change
 * channel take part. Read brackets the changes with captures and a disabled model, and closes
 * these in a fixed order.
 */
#include "Velmor/Audio/Plugin/Detail/CStateSerializer.h"
#include "Velmor/Audio/Plugin/Detail/StateItemSerializers.h"

#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"
#include "Velmor/Audio/Plugin/Model/CCustomPropertyValuePostCreateCallback.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/Detail/CPresetStore.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
using namespace StateItems;

const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
    // The cast holds only for a pointer that was an IConstNamedAttributes pointer when it was
    // stored, as CPresetStore ensures for its documents.
    return static_cast<const Containers::IConstNamedAttributes*>(context);
}

const char* SituationOf(const void* context)
{
    const Containers::IConstNamedAttributes* attributes = ContextOf(context);
    // Null when the stream carries no attributes, so such a stream counts as neither "Preset" nor
    // "Init".
    return attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
}

bool IsSituation(const void* context, const char* situation)
{
    return Core::AreStringsEqual(SituationOf(context), situation);
}

/** Strings, curves, surfaces, then custom properties, each in list order. */
template <class F>
void ForEachInputFactory(const CStateSerializer::CSources& sources, F&& function)
{
    for (int i = 0; i < sources.strings.GetCount(); ++i)
        function(sources.strings.GetFactory(i));
    for (int i = 0; i < sources.curves.GetCount(); ++i)
        function(sources.curves.GetFactory(i));
    for (int i = 0; i < sources.surfaces.GetCount(); ++i)
        function(sources.surfaces.GetFactory(i));
    for (int i = 0; i < sources.properties.GetCount(); ++i)
        function(sources.properties.GetFactory(i));
}

/** Runs the processor's internal state under the processing lock. */
template <class F>
auto UnderLock(System::CCriticalSection* lock, F&& function)
{
    // A null lock means the function runs without locking.
    if (lock != nullptr)
        lock->Lock();
    auto result = function();
    if (lock != nullptr)
        lock->Unlock();
    return result;
}

/** Runs a plug-in GUI's state through WriteObject and ReadObject. */
class CGUIState final : public Serialization::ISerializable
{
public:
    explicit CGUIState(IPluginGUI& gui) : mGUI(gui) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return mGUI.SerializeTo(stream); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return mGUI.DeSerializeFrom(stream); }

private:
    IPluginGUI& mGUI;
};

} // namespace

bool CStateSerializer::Write(Serialization::IWriteDataStream& stream, const CCall& call) const
{
    const CSources& s = mSources;
    // Read compares this number: input objects need a version above 2 and the internal state one
    // above 3. It goes up when a new entry needs such a test.
    bool ok = stream.WriteInt("version", 4);
    const bool preset = IsSituation(stream.GetContext(), "Preset");
    // A preset file does not name itself; CPresetStore sets the identity from the path it loads or
    // saves.
    if (!preset)
        ok &= s.presets.WriteIdentity(stream);
    const bool inputDefault = s.useGlobalInputCC.GetValue();
    ok &= stream.WriteBool("MIDIInputDefault", inputDefault);
    // Settings are written only when they are the plug-in's own. With the flag set, Read takes the
    // controller settings from the global ones instead.
    if (!inputDefault)
        ok &= stream.WriteObject("MIDIInputSettings", TMIDISettingsSerializer(s.midi.GetInputSettings()));
    const bool outputDefault = s.useGlobalOutputCC.GetValue();
    ok &= stream.WriteBool("MIDIOutputDefault", outputDefault);
    if (!outputDefault)
        ok &= stream.WriteObject("MIDIOutputSettings", TMIDISettingsSerializer(s.midi.GetOutputSettings()));
    if (!preset)
        ok &= stream.WriteInt("MIDIProgramChangeChannel", s.programChangeChannel.GetValue());
    // An empty list writes no entry, and Read skips the same lists by the same test.
    if (call.adapters != nullptr && call.adapters->GetCount() > 0)
        ok &= stream.WriteObject("inputParams", CInputParamsSerializer(*call.adapters));
    if (s.strings.GetCount() > 0)
        ok &= stream.WriteObject("inputStrings", CInputStringsSerializer(s.strings));
    if (s.curves.GetCount() > 0)
        ok &= stream.WriteObject("inputCurves", TInputObjectsSerializer(s.curves));
    if (s.surfaces.GetCount() > 0)
        ok &= stream.WriteObject("inputSurfaces", TInputObjectsSerializer(s.surfaces));
    if (s.properties.GetCount() > 0)
        ok &= stream.WriteObject("inputCustomProperties", TInputObjectsSerializer(s.properties));
    if (call.internalState != nullptr)
        ok &= UnderLock(call.processingLock,
                        [&] { return stream.WriteObject("internalDSPState", *call.internalState); });
    // Without a loaded model the entry is written empty.
    ok &= stream.WriteObject("model", s.model);
    if (call.gui != nullptr)
        ok &= stream.WriteObject("GUI", CGUIState(*call.gui));
    return ok;
}

// Returns only whether the internal state was read. Other entries that are absent or fail to read
// are handled here and not reported.
bool CStateSerializer::Read(const Serialization::IReadDataStream& stream, const CCall& call)
{
    const CSources& s = mSources;
    const bool partial = stream.GetModeFlag();
    const void* context = stream.GetContext();
    if (call.gui != nullptr)
        call.gui->BeginStateRestore();
    // The model stays disabled until all values, its own included, have been restored.
    s.model.SetEnabled(false);
    int version = 0;
    // A stream without a version counts as 0, older than any versioned one.
    if (!stream.ReadInt("version", version))
        version = 0;
    if (call.adapters != nullptr)
        for (int i = 0; i < call.adapters->GetCount(); ++i)
            call.adapters->GetItem(i).BeginCapture();
    // Captures begin before the first value changes and end after the last, so each restore is one
    // gesture per parameter and input object.
    ForEachInputFactory(s, [](auto& factory) { factory.BeginCapture(); });

    // For a preset file, CPresetStore has already made the path current, and reading an identity
    // here would replace it.
    if (!IsSituation(context, "Preset") && !IsSituation(context, "Init"))
        s.presets.ReadIdentity(stream, call.lookInFactory);

    // The present setting is the starting value, so a stream without the flag keeps it.
    bool useDefault = s.useGlobalInputCC.GetValue();
    (void)stream.ReadBool("MIDIInputDefault", useDefault);
    s.useGlobalInputCC.SetValue(useDefault);
    if (useDefault)
        s.settings.GetInputCCSettings(s.midi.GetInputCCSettings());
    else
    {
        TMIDISettingsSerializer inputs(s.midi.GetInputSettings());
        (void)stream.ReadObject("MIDIInputSettings", inputs);
    }
    useDefault = s.useGlobalOutputCC.GetValue();
    (void)stream.ReadBool("MIDIOutputDefault", useDefault);
    s.useGlobalOutputCC.SetValue(useDefault);
    if (useDefault)
        s.settings.GetOutputCCSettings(s.midi.GetOutputCCSettings());
    else
    {
        // When the entry is absent the plug-in's own settings stay as they are, even for a full
        // stream.
        TMIDISettingsSerializer outputs(s.midi.GetOutputSettings());
        (void)stream.ReadObject("MIDIOutputSettings", outputs);
    }

    if (!IsSituation(context, "Preset"))
    {
        int channel = s.programChangeChannel.GetValue();
        // The global channel is used only when a full stream lacks the entry and the caller allows
        // it; otherwise the present channel is kept. Unlike the identity, the channel is also read
        // in the "Init" context.
        if (!stream.ReadInt("MIDIProgramChangeChannel", channel) && !partial && call.takeGlobalChannel)
            channel = s.settings.GetProgramChangeChannel();
        s.programChangeChannel.SetValue(channel);
    }

    // Stands in for absent entries: a deserializer reading it finds nothing and falls back to its
    // defaults. It carries the same mode and context as the real stream.
    const Serialization::CEmptyDataObject empty(partial, context);
    if (call.adapters != nullptr && call.adapters->GetCount() > 0)
    {
        CInputParamsSerializer params(*call.adapters);
        if (!stream.ReadObject("inputParams", params) && !partial)
            (void)params.DeSerializeFrom(empty);
    }
    // A full stream of version 0 to 2 has its input objects reset below. A partial stream is read
    // whatever its version, since the version entry itself may have been left out.
    if (version > 2 || partial)
    {
        if (s.strings.GetCount() > 0)
        {
            CInputStringsSerializer strings(s.strings);
            if (!stream.ReadObject("inputStrings", strings) && !partial)
                (void)strings.DeSerializeFrom(empty);
        }
        // Generic over the factory list, because curves, surfaces and custom properties have
        // different types. An empty list does nothing, and a partial stream without the key keeps
        // the values.
        auto readObjects = [&](const char* key, auto& factories, DataModel::Objects::ICustomPropertyInit* postCreate) {
            if (factories.GetCount() == 0)
                return;
            TInputObjectsDeSerializer reader(factories, postCreate);
            if (!stream.ReadObject(key, reader) && !partial)
                (void)reader.DeSerializeFrom(empty);
        };
        readObjects("inputCurves", s.curves, nullptr);
        readObjects("inputSurfaces", s.surfaces, nullptr);
        // Custom properties alone get a callback, which works with the model and the processing;
        // the model's own entry is read only later.
        CCustomPropertyValuePostCreateCallback postCreate(s.model, &call.processing);
        readObjects("inputCustomProperties", s.properties, &postCreate);
    }
    else
        ResetInputObjects();

    bool internalRead = false;
    // There is no fallback to the empty document here: an absent entry leaves internalRead false
    // and the caller has to act on that.
    if (call.internalState != nullptr && (version > 3 || partial))
        internalRead = UnderLock(call.processingLock,
                                 [&] { return stream.ReadObject("internalDSPState", *call.internalState); });

    if (!stream.ReadObject("model", s.model) && !partial)
        (void)s.model.DeSerializeFrom(empty);
    if (call.gui != nullptr)
    {
        CGUIState gui(*call.gui);
        if (!stream.ReadObject("GUI", gui) && !partial)
            (void)gui.DeSerializeFrom(empty);
    }
    // Closes in order: the model is enabled first, then the input objects and parameters end their
    // captures.
    s.model.SetEnabled(true);
    ForEachInputFactory(s, [](auto& factory) { factory.EndCapture(); });
    if (call.adapters != nullptr)
        for (int i = 0; i < call.adapters->GetCount(); ++i)
            call.adapters->GetItem(i).EndCapture();
    // After the restore's gestures ended: the editor shows the restored values with no gesture
    // running, which it would take for the user's.
    if (call.gui != nullptr)
        call.gui->EndStateRestore();
    return internalRead;
}

void CStateSerializer::ResetInputObjects()
{
    ForEachInputFactory(mSources, [](auto& factory) {
        using TFactory = std::remove_reference_t<decltype(factory)>;
        // The parameter's type is deduced as a reference, which has no nested names, so the
        // reference is removed before Kind is used. Each kind makes the default from its factory's
        // own info.
        factory.SetValue(TFactory::Kind::DefaultOf(factory.GetInfo()));
    });
}

} // namespace Velmor::Audio::Plugin::Detail
