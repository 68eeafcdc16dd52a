#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>

// How the list and vector serializers write and read one element, by its type, and how they
// reach the vectors they work on. Inline, so that lower libraries can use them without linking
// the serialization library.
namespace Velmor::Serialization
{

template <class I>
class TRuntimeDeSerializer;

/** The value name of a list item: the item name followed by the index in decimal. */
inline std::string GetListItemName(const char* itemName, int index)
{
    std::string name(itemName != nullptr ? itemName : "");
    name += std::to_string(index);
    return name;
}

/** The value name of a list's element count: the item name followed by "Count". */
inline std::string GetListCountName(const char* itemName)
{
    std::string name(itemName != nullptr ? itemName : "");
    name += "Count";
    return name;
}

/** Writes, reads and drops one element of type T. Text items (char*, const char*) are new[]
    buffers owned by their container: a read replaces the old text and Discard releases it.
    Objects are written and read as nested objects; pointers to objects are followed (a null
    pointer neither writes nor reads) and are not owned. */
template <class T>
struct TDataStreamItem
{
    static bool Write(IWriteDataStream& stream, const char* name, const T& item)
    {
        if constexpr (std::is_same_v<T, bool>)
            return stream.WriteBool(name, item);
        else if constexpr (std::is_same_v<T, int>)
            return stream.WriteInt(name, item);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return stream.WriteInt64(name, item);
        else if constexpr (std::is_same_v<T, float>)
            return stream.WriteFloat(name, item);
        else if constexpr (std::is_same_v<T, double>)
            return stream.WriteDouble(name, item);
        else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
            return stream.WriteString(name, item);
        else if constexpr (std::is_pointer_v<T>)
            return item != nullptr && stream.WriteObject(name, static_cast<const ISerialize&>(*item));
        else if constexpr (std::is_base_of_v<ISerialize, T>)
            return stream.WriteObject(name, static_cast<const ISerialize&>(item));
        else // the framework string
            return stream.WriteString(name, item.GetString());
    }

    static bool Read(const IReadDataStream& stream, const char* name, T& item)
    {
        if constexpr (std::is_same_v<T, bool>)
            return stream.ReadBool(name, item);
        else if constexpr (std::is_same_v<T, int>)
            return stream.ReadInt(name, item);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return stream.ReadInt64(name, item);
        else if constexpr (std::is_same_v<T, float>)
            return stream.ReadFloat(name, item);
        else if constexpr (std::is_same_v<T, double>)
            return stream.ReadDouble(name, item);
        else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        {
            char* text = nullptr;
            if (!stream.ReadString(name, text))
                return false;
            Discard(item);
            item = text;
            return true;
        }
        else if constexpr (std::is_pointer_v<T>)
            return item != nullptr && stream.ReadObject(name, static_cast<IDeSerialize&>(*item));
        else if constexpr (std::is_base_of_v<IDeSerialize, T>)
            return stream.ReadObject(name, static_cast<IDeSerialize&>(item));
        else // the framework string
        {
            char* text = nullptr;
            if (!stream.ReadString(name, text))
                return false;
            item.Adopt(text);
            return true;
        }
    }

    /** Releases what the container owns of an element it drops. */
    static void Discard(T& item)
    {
        if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        {
            delete[] const_cast<char*>(item);
            item = nullptr;
        }
    }

    /** Releases all that a read into a fresh element made, when the element is dropped before
        it joins the container: its text, or the object a typed reader created in its slot. */
    static void DiscardFresh(T& item)
    {
        if constexpr (requires { []<class I>(TRuntimeDeSerializer<I>&) {}(item); })
        {
            delete item.Get();
            item.Set(nullptr);
        }
        else
            Discard(item);
    }
};

/** Element count of a framework vector (GetCount) or a standard container (size). */
template <class V>
int GetVectorCount(const V& vector)
{
    if constexpr (requires { vector.GetCount(); })
        return static_cast<int>(vector.GetCount());
    else
        return vector.size() > std::size_t(INT_MAX) ? INT_MAX : static_cast<int>(vector.size());
}

/** Resizes a framework vector (SetSize or SetCount) or a standard one; true when it now holds
    count elements. */
template <class V>
bool ResizeVector(V& vector, int count)
{
    if constexpr (requires { vector.SetSize(count, true); })
        vector.SetSize(count, true);
    else if constexpr (requires { vector.SetCount(count); })
        vector.SetCount(count);
    else
        vector.resize(static_cast<std::size_t>(count));
    return GetVectorCount(vector) == count;
}

template <class V>
using TVectorElement = std::remove_cvref_t<decltype(std::declval<V&>()[0])>;

} // namespace Velmor::Serialization
