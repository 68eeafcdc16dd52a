#pragma once

#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/IDeSerialize.h"

namespace Velmor::Serialization
{

/** Reads the elements of a framework vector in place over its current size, under the item name
    and their index; the stored count is not used. True when every read succeeded, otherwise
    the stream's mode flag. The vector must outlive the deserializer. */
template <class Vector>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    TVectorDeSerializer(Vector& vector, const char* itemName) : mVector(vector), mItemName(itemName) {}

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        return ReadInPlace(stream, GetVectorCount(mVector)) || stream.GetModeFlag();
    }

protected:
    /** Reads elements 0 to count - 1 in place, going on after a failed read. */
    bool ReadInPlace(const IReadDataStream& stream, int count)
    {
        using Element = TVectorElement<Vector>;
        bool ok = true;
        for (int i = 0; i < count; ++i)
        {
            const bool read = TDataStreamItem<Element>::Read(stream, GetListItemName(mItemName, i).c_str(), mVector[i]);
            ok = ok && read;
        }
        return ok;
    }

    Vector& mVector;
    const char* mItemName;
};

} // namespace Velmor::Serialization
