#pragma once

#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Serialization
{

/** Writes a framework vector in the list form: the item name followed by "Count", then the
    elements under the item name and their index. The vector must outlive the serializer. */
template <class Vector>
class TVectorSerializer : public virtual ISerialize
{
public:
    TVectorSerializer(const Vector& vector, const char* itemName) : mVector(vector), mItemName(itemName) {}

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        using Element = TVectorElement<Vector>;
        const int count = GetVectorCount(mVector);
        bool result = stream.WriteInt(GetListCountName(mItemName).c_str(), count);
        for (int i = 0; i < count; ++i)
        {
            const bool written =
                TDataStreamItem<Element>::Write(stream, GetListItemName(mItemName, i).c_str(), mVector[i]);
            result = result && written;
        }
        return result;
    }

private:
    const Vector& mVector;
    const char* mItemName;
};

} // namespace Velmor::Serialization
