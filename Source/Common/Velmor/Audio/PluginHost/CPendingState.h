#pragma once

#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/ISerializable.h"

#include <vector>

namespace Velmor::Audio::PluginHost
{

/** A hosted plug-in's saved state kept while the plug-in is not loaded: the known keys of its
    format, read and written back unchanged. Binary values are bounded like every hosted state. */
class CPendingState final : public Serialization::ISerializable
{
public:
    enum class EKind
    {
        Int,
        Bool,
        Binary,
        String,
    };
    struct SKey
    {
        const char* name;
        EKind kind;
    };

    /** With indexedDoubles, "p0", "p1", ... are kept too, up to the first missing one. */
    CPendingState(std::vector<SKey> keys, bool indexedDoubles);
    CPendingState(const CPendingState& other);
    CPendingState& operator=(const CPendingState&) = delete;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** Takes every known key found; true when something was found. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool IsEmpty() const noexcept { return mCount == 0; }

private:
    std::vector<SKey> mKeys;
    bool mIndexedDoubles;
    Serialization::CMemDataObject mValues;
    int mCount = 0;
};

} // namespace Velmor::Audio::PluginHost
