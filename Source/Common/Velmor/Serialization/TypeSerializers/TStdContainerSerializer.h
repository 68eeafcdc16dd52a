#pragma once

#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Serialization
{

/** Writes a list as a nested object: the item name followed by "Count", then one value per
    element named by the item name and its index. A short-lived object around a container that
    must outlive it; hand it to WriteObject under the list's own name. */
template <class Container>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const Container& container, const char* itemName)
        : mContainer(container), mItemName(itemName)
    {
    }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        using Element = typename Container::value_type;
        bool result = stream.WriteInt(GetListCountName(mItemName).c_str(), GetVectorCount(mContainer));
        int index = 0;
        for (const Element& item : mContainer)
        {
            // Every element is written, also after a failure.
            const bool written =
                TDataStreamItem<Element>::Write(stream, GetListItemName(mItemName, index).c_str(), item);
            result = result && written;
            ++index;
        }
        return result;
    }

private:
    const Container& mContainer;
    const char* mItemName;
};

} // namespace Velmor::Serialization
