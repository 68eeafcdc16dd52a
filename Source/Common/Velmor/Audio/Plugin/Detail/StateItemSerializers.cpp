/*
 * Writes and reads the input parameters and input strings of the plug-in state, one keyed entry
 * per item. Both serializers walk their own list by index and let the metadata call, given the
 * shared policy, decide whether an item takes part. Reading is driven by the items present here,
 * not by the stored count. The stream's mode flag settles what a missing entry means: with it the
 * current value stays, without it the default is set.
 */
#include "Velmor/Audio/Plugin/Detail/StateItemSerializers.h"

#include "Velmor/Core/Text/ClassicLocale.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <limits>

namespace Velmor::Audio::Plugin::Detail::StateItems
{

std::string ItemKey(const char* prefix, int index)
{
    return std::string(prefix) + std::to_string(index);
}

// Writing and reading use this same policy object, so both sides judge an item's metadata by one
// set of rules.
const DataModel::IDataModelPersistencyPolicy& Policy()
{
    return DataModel::CDataModelPersistencyPolicy::GetInstance();
}

namespace
{
/** The stored value of key, when there is one, as the parameter can hold it: limited to its
    range; a NaN or a text that is no number (a hand-edited state or preset) gives the default.
    A text stream reads such text as 0, so its text is looked at; a typed stream holds no text
    for a number. */
bool ReadParamValue(const Serialization::IReadDataStream& stream, const char* key,
                    const DataModel::Objects::IConstParamInfo& info, double& value)
{
    if (!stream.ReadDouble(key, value))
        return false;
    char* text = nullptr;
    if (stream.ReadString(key, text) && text != nullptr)
    {
        // ReadString hands over a new[] buffer, which is freed on leaving this block.
        const std::unique_ptr<char[]> owned(text);
        const char* start = text;
        while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
            ++start;
        char* end = nullptr;
        (void)Core::StringToDoubleClassic(start, &end);
        // For "abc" the parse ends where it began, so the 0 already read becomes NaN, which the
        // limit below turns into the default. For "12x" end moves past the digits and the number
        // from ReadDouble stays.
        if (end == start)
            value = std::numeric_limits<double>::quiet_NaN();
    }
    value = DataModel::Objects::LimitToParamRange(info, value, info.GetDefaultValue());
    return true;
}
} // namespace

bool CInputParamsSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("count", mParams.GetCount());
    for (int i = 0; i < mParams.GetCount(); ++i)
    {
        const auto& param = mParams.GetItem(i);
        const std::string key = ItemKey("p", i);
        // An item turned down leaves a gap, not an error: without p1, the others are still p0 and
        // p2, so the reader finds them by position.
        if (DataModel::SerializeObjectMetadata(stream, key.c_str(), &param.GetObjectInfo(), &Policy()))
            ok &= stream.WriteDouble(key.c_str(), param.GetValue());
    }
    return ok;
}

bool CInputParamsSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // With no parameters there is nothing to restore, so even a record without a count succeeds.
    if (mParams.GetCount() == 0)
        return true;
    int count = 0;
    // Only the presence of the count matters, for the result. With 3 stored and 5 parameters here,
    // p3 and p4 are still looked up and treated as missing entries.
    const bool found = stream.ReadInt("count", count);
    for (int i = 0; i < mParams.GetCount(); ++i)
    {
        auto& param = mParams.GetItem(i);
        const std::string key = ItemKey("p", i);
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

bool CInputStringsSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("count", mStrings.GetCount());
    for (int i = 0; i < mStrings.GetCount(); ++i)
    {
        auto& factory = mStrings.GetFactory(i);
        const std::string key = ItemKey("s", i);
        if (!DataModel::SerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
            continue;
        // The created text belongs to this loop and is released with delete[] after the write; a
        // null one is written as an empty text.
        char* text = factory.CreateValue();
        ok &= stream.WriteString(key.c_str(), text != nullptr ? text : "");
        delete[] text;
    }
    return ok;
}

bool CInputStringsSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int count = 0;
    // Unlike with the parameters, an empty list gets no early success: a missing count fails the
    // read unless the mode flag is set.
    const bool found = stream.ReadInt("count", count);
    for (int i = 0; i < mStrings.GetCount(); ++i)
    {
        auto& factory = mStrings.GetFactory(i);
        const std::string key = ItemKey("s", i);
        if (!DataModel::DeSerializeObjectMetadata(stream, key.c_str(), &factory.GetObjectInfo(), &Policy()))
            continue;
        char* text = nullptr;
        // AdoptValue takes over the buffer, so it is not deleted here.
        if (stream.ReadString(key.c_str(), text))
            factory.AdoptValue(text);
        else if (!stream.GetModeFlag())
            factory.SetValue(DataModel::TCaptureObjectKind<DataModel::Objects::IConstStringInfo>::DefaultOf(
                factory.GetInfo()));
    }
    return found || stream.GetModeFlag();
}

} // namespace Velmor::Audio::Plugin::Detail::StateItems
