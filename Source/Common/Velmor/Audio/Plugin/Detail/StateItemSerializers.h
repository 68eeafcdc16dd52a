#pragma once

#include "Velmor/Audio/Plugin/Detail/CInputHandOver.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"

#include <memory>
#include <string>
#include <type_traits>

// The entries of the plug-in state, each a record of its own.
namespace Velmor::Audio::Plugin::Detail::StateItems
{

using IParamAdapters = CInputHandOver::IParamAdapters;
using CInputStrings = CInputHandOver::TFactories<DataModel::CStringKind>;

/** prefix followed by the index ("p0", "obj3"). */
std::string ItemKey(const char* prefix, int index);
const DataModel::IDataModelPersistencyPolicy& Policy();

/** "inputParams": "count", then p0, p1, ... over the host's adapters. */
class CInputParamsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputParamsSerializer(IParamAdapters& params) : mParams(params) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
    IParamAdapters& mParams;
};

/** "inputStrings": "count", then s0, s1, ... over the input string factories. */
class CInputStringsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputStringsSerializer(CInputStrings& strings) : mStrings(strings) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
    CInputStrings& mStrings;
};

/** "inputCurves", "inputSurfaces", "inputCustomProperties": "count", then obj0, obj1, ... each a
    typed record of a copy of the factory's value. */
template <class TFactories>
class TInputObjectsSerializer final : public Serialization::ISerialize
{
public:
    explicit TInputObjectsSerializer(TFactories& factories) : mFactories(factories) {}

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
            if (partial || DataModel::IsReferenceObject(&factory.GetObjectInfo()))
                copy = factory.CreateValue();
            IValue* value = copy;
            Core::TIArgCommand<IValue*>* created = nullptr;
            if constexpr (std::is_same_v<IValue, DataModel::Objects::IDynamicPropertyValue>)
                if (mPostCreate != nullptr)
                {
                    mPostCreate->Connect(&factory.GetInfo());
                    created = mPostCreate;
                }
            Serialization::TRuntimeDeSerializer<IValue> reader(&value, created);
            const bool read = stream.ReadObject(key.c_str(), reader);
            if (!read)
            {
                // A partial stream that lacks the item keeps the value as it is.
                if (value != copy)
                    delete value;
                delete copy;
                if (!partial)
                    factory.SetValue(TFactories::Factory::Kind::DefaultOf(factory.GetInfo()));
                continue;
            }
            if (value != copy)
                delete copy;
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
        return Serialization::TVectorSerializer<TSettings>(mSettings, "setting").SerializeTo(stream);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return Serialization::TVectorDeSerializer<TSettings>(mSettings, "setting").DeSerializeFrom(stream);
    }

private:
    TSettings& mSettings;
};

} // namespace Velmor::Audio::Plugin::Detail::StateItems
