// The plug-in state and the presets of the internals.
#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/CCustomPropertyValuePostCreateCallback.h"
#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/IPluginGUI.h"
#include "Velmor/Audio/Plugin/PresetFolderScan.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/ClassicLocale.h"
#include "Velmor/Core/TextFunctions.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/MIDIControllerConversions.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/CEmptyDataObject.h"
#include "Velmor/Serialization/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TRuntimeDeSerializer.h"
#include "Velmor/Serialization/TVectorDeSerializer.h"
#include "Velmor/Serialization/TVectorSerializer.h"
#include "Velmor/System/FolderList.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace Velmor::Audio::Plugin
{

namespace
{
// The context travels through the streams as an untyped pointer, so this cast is valid only when
// the code that set it stored a pointer to exactly this interface.
const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
    return static_cast<const Containers::IConstNamedAttributes*>(context);
}

// Gives null both for a stream without a context and for a context whose attribute lookup returns
// null.
const char* SituationOf(const void* context)
{
    const Containers::IConstNamedAttributes* attributes = ContextOf(context);
    return attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
}

bool IsSituation(const void* context, const char* situation)
{
    return Core::AreStringsEqual(SituationOf(context), situation);
}

// ItemKey("p", 3) gives "p3". Writer and reader of a record must use the same prefix, since items
// are found by this key alone.
std::string ItemKey(const char* prefix, int index)
{
    return std::string(prefix) + std::to_string(index);
}

const DataModel::IDataModelPersistencyPolicy& Policy()
{
    return DataModel::CDataModelPersistencyPolicy::GetInstance();
}

/** The stored value of key, when there is one, as the parameter can hold it: limited to its
    range; a NaN or a text that is no number (a hand-edited state or preset) gives the default.
    A text stream reads such text as 0, so its text is looked at; a typed stream holds no text
    for a number. */
bool ReadParamValue(const Serialization::IReadDataStream& stream, const char* key,
                    const DataModel::Objects::IConstParamInfo& info, double& value)
{
    // A missing key is reported instead of replaced, because the caller decides between keeping
    // the current value and taking the default.
    if (!stream.ReadDouble(key, value))
        return false;
    char* text = nullptr;
    if (stream.ReadString(key, text) && text != nullptr)
    {
        // ReadString hands over an allocated array, which is owned here so that every way out of
        // the block frees it.
        const std::unique_ptr<char[]> owned(text);
        const char* start = text;
        // Leading blanks are skipped by hand so that start is the first significant character; the
        // test below compares the conversion's end with it.
        while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
            ++start;
        char* end = nullptr;
        (void)Core::StringToDoubleClassic(start, &end);
        // Nothing was converted, as with "abc" or a text of blanks only. The NaN replaces the 0
        // that the stream read, and the limiting below then turns it into the default. A text such
        // as "0.5x" converts in part and keeps the value that was read.
        if (end == start)
            value = std::numeric_limits<double>::quiet_NaN();
    }
    value = DataModel::Objects::LimitToParamRange(info, value, info.GetDefaultValue());
    return true;
}

/** "inputParams": "count", then p0, p1, ... over the host's adapters. */
class CInputParamsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputParamsSerializer(CAudioPluginInternalsBase::IParamAdapters& params) : mParams(params) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        // The count is the number of adapters and not of written items, as the metadata check
        // below can leave some out.
        bool ok = stream.WriteInt("count", mParams.GetCount());
        for (int i = 0; i < mParams.GetCount(); ++i)
        {
            const auto& param = mParams.GetItem(i);
            const std::string key = ItemKey("p", i);
            // A refused parameter is skipped without counting as a failure. The index still moves
            // on, so with p1 refused the record holds p0 and p2, and each key stays tied to its
            // adapter's position.
            if (DataModel::SerializeObjectMetadata(stream, key.c_str(), &param.GetObjectInfo(), &Policy()))
                ok &= stream.WriteDouble(key.c_str(), param.GetValue());
        }
        return ok;
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        // Without parameters there is nothing to restore, and a missing count is no failure.
        if (mParams.GetCount() == 0)
            return true;
        int count = 0;
        // The count only shows that the record is there; its value does not bound the loop. With a
        // stored count of 3 and 5 adapters, p3 and p4 are looked up too, are not found, and take
        // their defaults in a full read.
        const bool found = stream.ReadInt("count", count);
        for (int i = 0; i < mParams.GetCount(); ++i)
        {
            auto& param = mParams.GetItem(i);
            const std::string key = ItemKey("p", i);
            // A parameter refused here keeps its current value, even in a full read.
            if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &param.GetObjectInfo(), &Policy()))
                continue;
            double value = 0.0;
            if (ReadParamValue(stream, key.c_str(), param.GetInfo(), value))
                param.SetValue(value);
            else if (!stream.GetModeFlag())
                param.SetValue(param.GetInfo().GetDefaultValue());
        }
        return found || stream.GetModeFlag();
    }

private:
    CAudioPluginInternalsBase::IParamAdapters& mParams;
};

/** "inputStrings": "count", then s0, s1, ... over the input string factories. */
class CInputStringsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputStringsSerializer(CAudioPluginInternalsBase::CInputStrings& strings) : mStrings(strings) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("count", mStrings.GetCount());
        for (int i = 0; i < mStrings.GetCount(); ++i)
        {
            auto& factory = mStrings.GetFactory(i);
            const std::string key = ItemKey("s", i);
            if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
                continue;
            // The factory returns a new array that belongs to this function, hence the delete[]
            // after writing. A null text is stored as an empty string, so the key is present for
            // the reader.
            char* text = factory.CreateValue();
            ok &= stream.WriteString(key.c_str(), text != nullptr ? text : "");
            delete[] text;
        }
        return ok;
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        int count = 0;
        const bool found = stream.ReadInt("count", count);
        for (int i = 0; i < mStrings.GetCount(); ++i)
        {
            auto& factory = mStrings.GetFactory(i);
            const std::string key = ItemKey("s", i);
            if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
                continue;
            char* text = nullptr;
            // The factory takes over the array that ReadString allocated, so it must not be
            // deleted here.
            if (stream.ReadString(key.c_str(), text))
                factory.AdoptValue(text);
            else if (!stream.GetModeFlag())
                factory.SetValue(DataModel::TCaptureObjectKind<DataModel::Objects::IConstStringInfo>::DefaultOf(
                    factory.GetInfoObject()));
        }
        return found || stream.GetModeFlag();
    }

private:
    CAudioPluginInternalsBase::CInputStrings& mStrings;
};

/** "inputCurves", "inputSurfaces", "inputCustomProperties": "count", then obj0, obj1, ... each a
    typed record of a copy of the factory's value. */
template <class TFactories>
class TInputObjectsSerializer final : public Serialization::ISerialize
{
public:
    explicit TInputObjectsSerializer(TFactories& factories) : mFactories(factories) {}

    // Each factory makes a copy of its value, the copy is written with its type, and it is deleted
    // at the end of the loop step. The factory's own value is not handed to the stream.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("count", mFactories.GetCount());
        for (int i = 0; i < mFactories.GetCount(); ++i)
        {
            auto& factory = mFactories.GetFactory(i);
            const std::string key = ItemKey("obj", i);
            if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
                continue;
            const std::unique_ptr<std::remove_pointer_t<typename TFactories::Factory::Created>> copy(
                factory.CreateValue());
            ok &= stream.WriteObject(key.c_str(), Serialization::CTypeSerializer(copy.get()));
        }
        return ok;
    }

private:
    TFactories& mFactories;
};

/** Reads the typed records back: the stored class decides what is created (through the class
    registry), except for reference objects, whose content is read into a copy of the current
    value. A missing or unreadable item takes the info's default; a stored null keeps the value. */
template <class TFactories>
class TInputObjectsDeSerializer final : public Serialization::IDeSerialize
{
    using IValue = std::remove_pointer_t<typename TFactories::Factory::Created>;

public:
    // The callback is used for custom properties only; the readers of curves and surfaces are
    // given null.
    explicit TInputObjectsDeSerializer(TFactories& factories,
                                       DataModel::Objects::ICustomPropertyInit* postCreate = nullptr)
        : mFactories(factories), mPostCreate(postCreate)
    {
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool partial = stream.GetModeFlag();
        int count = 0;
        const bool found = stream.ReadInt("count", count);
        for (int i = 0; i < mFactories.GetCount(); ++i)
        {
            auto& factory = mFactories.GetFactory(i);
            const std::string key = ItemKey("obj", i);
            if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
                continue;
            IValue* copy = nullptr;
            // These two cases need an existing object to read into: a partial item changes only
            // what it holds, and a reference object is not created from its stored class. In the
            // other cases copy stays null and the reader creates the value.
            if (partial || DataModel::IsReferenceObject(&factory.GetObjectInfo()))
                copy = factory.CreateValue();
            // The reader works on value while copy remembers the starting object. Afterwards,
            // equal pointers mean that the copy was filled in place, and different ones mean that
            // the reader put another object, or null, there.
            IValue* value = copy;
            Core::TIArgCommand<IValue*>* created = nullptr;
            // The branch is decided at compile time, because the callback takes an
            // IDynamicPropertyValue and could not be assigned to the command type of curves or
            // surfaces.
            if constexpr (std::is_same_v<IValue, DataModel::Objects::IDynamicPropertyValue>)
                if (mPostCreate != nullptr)
                {
                    // The callback is shared by all properties of this reader, so it is connected
                    // to the current one's info before each read.
                    mPostCreate->Connect(&factory.GetInfo());
                    created = mPostCreate;
                }
            Serialization::TRuntimeDeSerializer<IValue> reader(&value, created);
            const bool read = stream.ReadObject(key.c_str(), reader);
            // The read may have failed after an object was created, so value and copy are both
            // freed, with the comparison preventing a double delete when they are the same object.
            if (!read)
            {
                // A partial stream that lacks the item keeps the value as it is.
                if (value != copy)
                    delete value;
                delete copy;
                if (!partial)
                    factory.SetValue(TFactories::Factory::Kind::DefaultOf(factory.GetInfoObject()));
                continue;
            }
            // The reader replaced the copy, which nothing else owns.
            if (value != copy)
                delete copy;
            // Ownership passes to the factory here. With a stored null, the copy was already
            // deleted above and the factory is not touched.
            if (value != nullptr)
                factory.AdoptValue(value);
        }
        return found || partial;
    }

private:
    TFactories& mFactories;
    DataModel::Objects::ICustomPropertyInit* mPostCreate;
};

/** A list of MIDI CC settings: settingCount, then setting0, setting1, ... The reader keeps the
    instance's length. */
template <class TSettings>
class TMIDISettingsSerializer final : public Serialization::ISerializable
{
public:
    explicit TMIDISettingsSerializer(TSettings& settings) : mSettings(settings) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        // The item prefix must be the same here and in DeSerializeFrom, or the stored settings
        // would not be found again.
        return Serialization::TVectorSerializer<TSettings>(mSettings, "setting").SerializeTo(stream);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return Serialization::TVectorDeSerializer<TSettings>(mSettings, "setting").DeSerializeFrom(stream);
    }

private:
    TSettings& mSettings;
};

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

// The plug-in state.

bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // The reader compares this number: input strings, curves, surfaces and custom properties need
    // a version above 2, and the internal DSP state one above 3. A change to the layout has to
    // keep these limits in step.
    bool ok = stream.WriteInt("version", 4);
    const bool preset = IsSituation(stream.GetContext(), "Preset");
    // A preset describes the sound and not the session, so it leaves out the preset identity here
    // and the program change channel below. An "Init" document is written with both.
    if (!preset)
        ok &= mPresets.WriteIdentity(stream);
    // The serializers serve both directions and therefore hold non-const references; only their
    // SerializeTo is used here.
    auto* self = const_cast<CAudioPluginInternalsBase*>(this);
    const bool inputDefault = mUseGlobalInputCC.GetValue();
    ok &= stream.WriteBool("MIDIInputDefault", inputDefault);
    // The controller's own settings are stored only when the shared defaults are not in use.
    // Otherwise the flag is enough, as the reader then fetches the defaults current at that time.
    if (!inputDefault)
        ok &=
            stream.WriteObject("MIDIInputSettings", TMIDISettingsSerializer(self->mMIDIController.GetInputSettings()));
    const bool outputDefault = mUseGlobalOutputCC.GetValue();
    ok &= stream.WriteBool("MIDIOutputDefault", outputDefault);
    if (!outputDefault)
        ok &= stream.WriteObject("MIDIOutputSettings",
                                 TMIDISettingsSerializer(self->mMIDIController.GetOutputSettings()));
    if (!preset)
        ok &= stream.WriteInt("MIDIProgramChangeChannel", mProgramChangeChannel.GetValue());
    // An empty group writes no record, which matches the reader: it checks its own counts before
    // it asks for one.
    if (mInputAdapters != nullptr && mInputAdapters->GetCount() > 0)
        ok &= stream.WriteObject("inputParams", CInputParamsSerializer(*mInputAdapters));
    if (mInputStrings.GetCount() > 0)
        ok &= stream.WriteObject("inputStrings", CInputStringsSerializer(self->mInputStrings));
    if (mInputCurves.GetCount() > 0)
        ok &= stream.WriteObject("inputCurves", TInputObjectsSerializer(self->mInputCurves));
    if (mInputSurfaces.GetCount() > 0)
        ok &= stream.WriteObject("inputSurfaces", TInputObjectsSerializer(self->mInputSurfaces));
    if (mInputProperties.GetCount() > 0)
        ok &= stream.WriteObject("inputCustomProperties", TInputObjectsSerializer(self->mInputProperties));
    if (mMultiThreadProtection && mDSP)
        if (Serialization::ISerializable* internal = self->mDSP->GetInternalState())
        {
            // The lock is held for this one record, so that processing cannot change the DSP's
            // state while it is written. It must be released before the model and the GUI are
            // written.
            self->LockProcessing();
            ok &= stream.WriteObject("internalDSPState", *internal);
            self->UnlockProcessing();
        }
    // Without a loaded model the entry is written empty.
    ok &= stream.WriteObject("model", mModel);
    if (mGUI)
        ok &= stream.WriteObject("GUI", CGUIState(*mGUI));
    return ok;
}

// Restores a full or a partial state. Every value is set between BeginCapture and EndCapture, with
// the model disabled and mRestoring raised, and the closing steps at the end undo these. A new
// early return in between would leave the plug-in in the restoring condition. In a full stream
// missing items are mostly reset; in a partial one they are kept.
bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    const void* context = stream.GetContext();
    mRestoring.store(true);
    // No controller value equals -1, so the values remembered from before the restore match
    // nothing that comes after it.
    std::fill(mLastOutputCC.begin(), mLastOutputCC.end(), -1);
    if (mGUI)
        mGUI->BeginStateLoad();
    mModel.SetEnabled(false);
    int version = 0;
    // A state without a version counts as 0 and so fails both version checks below, unless the
    // stream is partial.
    if (!stream.ReadInt("version", version))
        version = 0;
    if (mInputAdapters != nullptr)
        for (int i = 0; i < mInputAdapters->GetCount(); ++i)
            mInputAdapters->GetItem(i).BeginCapture();
    ForEachInputFactory([](auto& factory) { factory.BeginCapture(); });

    // An "Init" document does hold an identity, since SerializeTo omits it for "Preset" only, but
    // it is not taken over when read as "Init".
    if (!IsSituation(context, "Preset") && !IsSituation(context, "Init"))
        mPresets.ReadIdentity(stream, mOptions.startPresetMode != 0);

    CAudioPluginDefaultSettings& settings = mConfig.GetSettings();
    // The read starts from the current flag, so a stream without the key leaves the choice as it
    // is. The output flag below works the same way.
    bool useDefault = mUseGlobalInputCC.GetValue();
    (void)stream.ReadBool("MIDIInputDefault", useDefault);
    mUseGlobalInputCC.SetValue(useDefault);
    // The stream's settings are not looked at in this case; the shared ones are copied into the
    // controller.
    if (useDefault)
        settings.GetInputCCSettings(mMIDIController.GetInputCCSettings());
    else
    {
        TMIDISettingsSerializer inputs(mMIDIController.GetInputSettings());
        (void)stream.ReadObject("MIDIInputSettings", inputs);
    }
    useDefault = mUseGlobalOutputCC.GetValue();
    (void)stream.ReadBool("MIDIOutputDefault", useDefault);
    mUseGlobalOutputCC.SetValue(useDefault);
    if (useDefault)
        settings.GetOutputCCSettings(mMIDIController.GetOutputCCSettings());
    else
    {
        TMIDISettingsSerializer outputs(mMIDIController.GetOutputSettings());
        (void)stream.ReadObject("MIDIOutputSettings", outputs);
    }

    if (!IsSituation(context, "Preset"))
    {
        // A stored channel wins. Without one, a full stream takes the channel of the shared
        // settings, while a partial stream, or the "SelfBuiltin" format, keeps the current
        // channel.
        int channel = mProgramChangeChannel.GetValue();
        if (!stream.ReadInt("MIDIProgramChangeChannel", channel) && !partial &&
            !Core::AreStringsEqual(mFormatName.GetString(), "SelfBuiltin"))
            channel = settings.GetProgramChangeChannel();
        mProgramChangeChannel.SetValue(channel);
    }

    // Stands in for a record that a full stream lacks. The usual reader runs over it, finds no
    // keys and so applies its own defaults, which keeps the reset rules in one place.
    const Serialization::CEmptyDataObject empty(partial, context);
    if (mInputAdapters != nullptr && mInputAdapters->GetCount() > 0)
    {
        CInputParamsSerializer params(*mInputAdapters);
        if (!stream.ReadObject("inputParams", params) && !partial)
            (void)params.DeSerializeFrom(empty);
    }
    // A full state of version 2 resets these inputs, one of version 3 reads them. A partial stream
    // is read whatever its version, as it may not carry one.
    if (version > 2 || partial)
    {
        if (mInputStrings.GetCount() > 0)
        {
            CInputStringsSerializer strings(mInputStrings);
            if (!stream.ReadObject("inputStrings", strings) && !partial)
                (void)strings.DeSerializeFrom(empty);
        }
        auto readObjects = [&](const char* key, auto& factories, DataModel::Objects::ICustomPropertyInit* postCreate) {
            if (factories.GetCount() == 0)
                return;
            TInputObjectsDeSerializer reader(factories, postCreate);
            if (!stream.ReadObject(key, reader) && !partial)
                (void)reader.DeSerializeFrom(empty);
        };
        readObjects("inputCurves", mInputCurves, nullptr);
        readObjects("inputSurfaces", mInputSurfaces, nullptr);
        // The callback is given a pointer to this local, which therefore has to live until the
        // custom properties have been read.
        const DSP::CAudioInitSetup processing = GetProcessingContext();
        CCustomPropertyValuePostCreateCallback postCreate(mModel, &processing);
        readObjects("inputCustomProperties", mInputProperties, &postCreate);
    }
    else
        ResetInputObjectsToDefaults();

    bool internalRead = false;
    // A state of version 3 or older leaves the DSP's internal state as it is; there is no reset
    // for it here.
    if (mMultiThreadProtection && mDSP && (version > 3 || partial))
        if (Serialization::ISerializable* internal = mDSP->GetInternalState())
        {
            LockProcessing();
            internalRead = stream.ReadObject("internalDSPState", *internal);
            UnlockProcessing();
        }

    // A full stream without a model entry is read as an empty one, so the model does not keep what
    // it held before.
    if (!stream.ReadObject("model", mModel) && !partial)
        (void)mModel.DeSerializeFrom(empty);
    if (mGUI)
    {
        CGUIState gui(*mGUI);
        if (!stream.ReadObject("GUI", gui) && !partial)
            (void)gui.DeSerializeFrom(empty);
    }
    // The closing order matters: the model is enabled again before the captures end, so the
    // captured inputs are released to an enabled model.
    mModel.SetEnabled(true);
    if (mGUI)
        mGUI->EndStateLoad();
    ForEachInputFactory([](auto& factory) { factory.EndCapture(); });
    if (mInputAdapters != nullptr)
        for (int i = 0; i < mInputAdapters->GetCount(); ++i)
            mInputAdapters->GetItem(i).EndCapture();
    // Reported only when the DSP really took a state from the stream, and only after the captures
    // have ended. mRestoring is still set while the listener runs.
    if (internalRead && mDirtyListener != nullptr)
        mDirtyListener->Execute();
    mRestoring.store(false);
    // Missing parts were kept or defaulted above, so they do not make the restore fail.
    return true;
}

// Presets.

bool CAudioPluginInternalsBase::LoadPresetFileAt(const char* path, const char* context, int index)
{
    // Declared before the document, which keeps a pointer to it, and so destroyed after it.
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    // The cast to the interface comes before the conversion to an untyped pointer, because
    // ContextOf casts back to that interface and not to the concrete class.
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    // Any other document is not a preset: reading it would reset every value.
    if (path == nullptr || !document.LoadFile(path) || !Core::AreStringsEqual(document.GetRootName(), "Preset"))
        return false;
    // Done only once the file has proved to be a preset, so a failed load leaves the current
    // preset alone. It precedes the read, so that an identity read from the document is applied
    // after it. Listeners are told when both are finished.
    mPresets.AdoptLoadedFile(path, index);
    const bool result = DeSerializeFrom(document);
    mPresets.NotifyChanged();
    return result;
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context)
{
    return LoadPresetFileAt(path, context, -1);
}

bool CAudioPluginInternalsBase::SavePresetFile(const char* path, const char* context)
{
    if (path == nullptr)
        return false;
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    // With state saving switched off, the document is saved without any plug-in data and this
    // still counts as success. If SerializeTo fails, no file is written.
    bool saved = !mOptions.stateSavingEnabled || SerializeTo(document);
    saved = saved && document.SaveFile(path);
    // The current preset becomes the file only once it exists.
    if (saved)
        mPresets.AdoptSavedFile(path);
    // The rescan and the notification also follow a failed save; only the return value tells the
    // two apart.
    RescanPresets();
    mPresets.NotifyChanged();
    return saved;
}

bool CAudioPluginInternalsBase::SaveDefaultPreset()
{
    // Saved as "Init" and not as "Preset", so the file also holds the program change channel,
    // which a normal preset leaves out.
    return SavePresetFile(mPresets.GetUserDefaultPath().GetPath(), "Init");
}

// The default preset is tried first and the built-in reset is the fallback, so the call always
// succeeds.
bool CAudioPluginInternalsBase::LoadInitState()
{
    if (!mPresets.LoadDefault())
        ResetToInitState();
    return true;
}

void CAudioPluginInternalsBase::DeleteDefaultPreset()
{
    // The result is ignored: if there is no such file, nothing is removed and the rescan still
    // brings the list up to date.
    std::remove(mPresets.GetUserDefaultPath().GetPath());
    RescanPresets();
}

} // namespace Velmor::Audio::Plugin
