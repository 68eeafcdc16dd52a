/*
 * Copies a fixed list of keys, and optionally a numbered run of doubles, from a stream into an
 * in-memory store and later out to another stream. Loading replaces whatever was held and counts
 * what it found; saving skips absent keys without treating them as failures. Both walk the same
 * key list, so a key that is not listed is lost between load and save.
 */
#include "Velmor/Audio/PluginHost/CPendingState.h"

#include "Velmor/Audio/PluginHost/FileBytes.h"

#include <string>

namespace Velmor::Audio::PluginHost
{

namespace
{
// Parameter counts of real plug-ins stay far below this.
constexpr int kMaxIndexedDoubles = 100000;
} // namespace

// Key names stay bare pointers here and in copies, so their text must outlive them all.
CPendingState::CPendingState(std::vector<SKey> keys, bool indexedDoubles)
    : mKeys(std::move(keys)), mIndexedDoubles(indexedDoubles)
{
}

CPendingState::CPendingState(const CPendingState& other)
    : Serialization::ISerializable(other), mKeys(other.mKeys), mIndexedDoubles(other.mIndexedDoubles),
      mValues(other.mValues), mCount(other.mCount)
{
}

bool CPendingState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // In the format's own key order, whatever order the store keeps.
    bool ok = true;
    for (const SKey& key : mKeys)
    {
        switch (key.kind)
        {
        case EKind::Int:
        {
            int value = 0;
            // The write comes before && ok, so one failed key does not stop the rest.
            if (mValues.ReadInt(key.name, value))
                ok = stream.WriteInt(key.name, value) && ok;
            break;
        }
        case EKind::Bool:
        {
            bool value = false;
            if (mValues.ReadBool(key.name, value))
                ok = stream.WriteBool(key.name, value) && ok;
            break;
        }
        case EKind::Binary:
        {
            std::vector<char> bytes;
            if (ReadBoundedBinary(mValues, key.name, bytes))
                ok = stream.WriteBinary(key.name, bytes.data(), bytes.size()) && ok;
            break;
        }
        case EKind::String:
        {
            char* text = nullptr;
            if (mValues.ReadString(key.name, text))
                ok = stream.WriteString(key.name, text != nullptr ? text : "") && ok;
            // The array that ReadString hands over is freed here; text starts as null, so the
            // delete is harmless when nothing was read.
            delete[] text;
            break;
        }
        }
    }
    // The names end at p99999 even if the store held more.
    for (int i = 0; mIndexedDoubles && i < kMaxIndexedDoubles; ++i)
    {
        const std::string name = "p" + std::to_string(i);
        double value = 0.0;
        if (!mValues.ReadDouble(name.c_str(), value))
            break;
        ok = stream.WriteDouble(name.c_str(), value) && ok;
    }
    return ok;
}

bool CPendingState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Cleared first, so a stream without known keys leaves this object empty rather than holding
    // the earlier state.
    mValues.RemoveAll();
    mCount = 0;
    for (const SKey& key : mKeys)
    {
        bool found = false;
        switch (key.kind)
        {
        case EKind::Int:
        {
            int value = 0;
            found = stream.ReadInt(key.name, value) && mValues.WriteInt(key.name, value);
            break;
        }
        case EKind::Bool:
        {
            bool value = false;
            found = stream.ReadBool(key.name, value) && mValues.WriteBool(key.name, value);
            break;
        }
        case EKind::Binary:
        {
            std::vector<char> bytes;
            // A value above the bound reads as found but empty, and is stored that way.
            found = ReadBoundedBinary(stream, key.name, bytes) && mValues.WriteBinary(key.name, bytes.data(), bytes.size());
            break;
        }
        case EKind::String:
        {
            char* text = nullptr;
            found = stream.ReadString(key.name, text) && mValues.WriteString(key.name, text != nullptr ? text : "");
            delete[] text;
            break;
        }
        }
        mCount += found ? 1 : 0;
    }
    // The first gap ends the run: with p0, p1 and p3 in the stream, p3 is dropped and mCount grows
    // by 2.
    for (int i = 0; mIndexedDoubles && i < kMaxIndexedDoubles; ++i)
    {
        const std::string name = "p" + std::to_string(i);
        double value = 0.0;
        if (!stream.ReadDouble(name.c_str(), value))
            break;
        mValues.WriteDouble(name.c_str(), value);
        ++mCount;
    }
    return mCount > 0;
}

} // namespace Velmor::Audio::PluginHost
