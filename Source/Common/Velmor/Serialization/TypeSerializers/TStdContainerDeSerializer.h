#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/IDeSerialize.h"

#include <iterator>
#include <utility>

namespace Velmor::Serialization
{

/** Reads a list written by TStdContainerSerializer into a linked list: existing elements are
    read in place, surplus ones removed, missing ones appended as fresh elements (after the
    optional initializer, which is borrowed, has run on them).
    Counts come from outside: a negative count, or a count above the current size whose items
    the stream does not hold, fails before the list is touched. New items are read into a side
    list first, the last one first, so that a huge count costs at most one read; when they fail,
    all that their reads made (texts, objects of typed readers) is released.
    WasRead tells a list that was absent (the deserializer never ran) from one that failed. */
template <class Container, class Element = typename Container::value_type>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
    using Item = TDataStreamItem<Element>;

public:
    TStdContainerDeSerializer(Container& container, const char* itemName,
                              Core::TIArgCommand<Element&>* initializer = nullptr)
        : mContainer(container), mItemName(itemName), mInitializer(initializer)
    {
    }

    bool WasRead() const { return mWasRead; }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        mWasRead = true;
        const bool partial = stream.GetModeFlag();
        const int size = GetVectorCount(mContainer);
        int count = 0;
        const bool found = stream.ReadInt(GetListCountName(mItemName).c_str(), count);
        if (!found)
        {
            if (!partial)
                return false;
            count = size;
        }
        if (count < 0)
            return false;

        Container added;
        if (count > size && !ReadAdded(stream, size, count, added))
            return false;

        bool ok = found;
        int index = 0;
        for (auto it = mContainer.begin(); it != mContainer.end(); ++index)
        {
            if (index >= count)
            {
                for (auto rest = it; rest != mContainer.end(); ++rest)
                    Item::Discard(*rest);
                mContainer.erase(it, mContainer.end());
                break;
            }
            const bool read = Item::Read(stream, GetListItemName(mItemName, index).c_str(), *it);
            ok = ok && read;
            ++it;
        }
        for (Element& item : added)
            mContainer.push_back(std::move(item));
        return ok || partial;
    }

private:
    bool ReadFresh(const IReadDataStream& stream, int index, Element& item) const
    {
        if (mInitializer != nullptr)
            mInitializer->Execute(item);
        return Item::Read(stream, GetListItemName(mItemName, index).c_str(), item);
    }

    // Reads the items size to count - 1 into fresh elements; false, with nothing kept, when the
    // stream cannot hold them. On a partial stream an absent middle item is appended fresh.
    bool ReadAdded(const IReadDataStream& stream, int size, int count, Container& added) const
    {
        const bool partial = stream.GetModeFlag();
        Element last{};
        if (!ReadFresh(stream, count - 1, last))
        {
            Item::DiscardFresh(last);
            return false;
        }
        for (int i = size; i < count - 1; ++i)
        {
            Element item{};
            if (!ReadFresh(stream, i, item) && !partial)
            {
                Item::DiscardFresh(item);
                Item::DiscardFresh(last);
                for (Element& kept : added)
                    Item::DiscardFresh(kept);
                return false;
            }
            added.push_back(std::move(item));
        }
        added.push_back(std::move(last));
        return true;
    }

    bool mWasRead = false;
    Container& mContainer;
    const char* mItemName;
    Core::TIArgCommand<Element&>* mInitializer;
};

} // namespace Velmor::Serialization
