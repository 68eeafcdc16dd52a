#pragma once

#include "Velmor/Serialization/TypeSerializers/TVectorDeSerializer.h"

#include <utility>
#include <vector>

namespace Velmor::Serialization
{

/** Reads a framework vector in the list form and resizes it to the stored count.
    Counts come from outside: a negative count, or a count above the current size whose items
    the stream does not hold, fails before the vector is touched. Items beyond the current size
    are read into a side list first, the last one first, so that a huge count costs at most one
    read; when they fail, all that their reads made (texts, objects of typed readers) is released.
    Without a stored count the read fails (vector unchanged) unless the stream holds
    partial values, in which case the elements are read over the current size. */
template <class Vector>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<Vector>
{
    using Element = TVectorElement<Vector>;
    using Item = TDataStreamItem<Element>;

public:
    TDynamicVectorDeSerializer(Vector& vector, const char* itemName) : TVectorDeSerializer<Vector>(vector, itemName) {}

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool partial = stream.GetModeFlag();
        const int size = GetVectorCount(this->mVector);
        int count = 0;
        if (!stream.ReadInt(GetListCountName(this->mItemName).c_str(), count))
        {
            if (!partial)
                return false;
            this->ReadInPlace(stream, size);
            return true;
        }
        if (count < 0)
            return false;

        std::vector<Element> added;
        if (count > size && !ReadAdded(stream, size, count, added))
            return false;

        for (int i = count; i < size; ++i)
            Item::Discard(this->mVector[i]);
        if (count != size && !ResizeVector(this->mVector, count))
        {
            for (Element& item : added)
                Item::DiscardFresh(item);
            return false;
        }
        const bool ok = this->ReadInPlace(stream, count < size ? count : size);
        for (std::size_t k = 0; k < added.size(); ++k)
            this->mVector[size + static_cast<int>(k)] = std::move(added[k]);
        return ok || partial;
    }

private:
    // Reads the items size to count - 1 into fresh elements; false, with nothing kept, when the
    // stream cannot hold them.
    bool ReadAdded(const IReadDataStream& stream, int size, int count, std::vector<Element>& added) const
    {
        const bool partial = stream.GetModeFlag();
        Element last{};
        if (!Item::Read(stream, GetListItemName(this->mItemName, count - 1).c_str(), last))
        {
            Item::DiscardFresh(last);
            return false;
        }
        for (int i = size; i < count - 1; ++i)
        {
            Element item{};
            if (!Item::Read(stream, GetListItemName(this->mItemName, i).c_str(), item) && !partial)
            {
                Item::DiscardFresh(item);
                Item::DiscardFresh(last);
                for (Element& kept : added)
                    Item::DiscardFresh(kept);
                added.clear();
                return false;
            }
            added.push_back(std::move(item));
        }
        added.push_back(std::move(last));
        return true;
    }
};

} // namespace Velmor::Serialization
