#pragma once

#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

namespace Velmor::Containers
{

/** A writable vector whose elements live in other vectors (V, a vector of I): entry k names a
    source and an index in it, re-pointed freely. The element is looked up when the entry is
    set, so reading it costs no call into the source: re-set an entry after its source moved
    its elements. The visible count may be set below the allocated entries without freeing
    them, so routing per block allocates nothing. Sources are borrowed. No lock. */
template <class I, class V = IVector<I>>
class TVectorMapper : public virtual IVector<I>
{
public:
    struct SEntry
    {
        V* source = nullptr;
        int index = 0;
        /** The source's element at index when the entry was set. */
        I* item = nullptr;
    };

    int GetCount() const override { return mVisible; }
    const I& GetItem(int index) const override { return *mItems[index]; }
    I& GetItem(int index) override { return *mItems[index]; }

    /** Allocates count entries (new ones empty) and shows them all. */
    bool SetSize(int count, bool allowShrink)
    {
        const int old = mEntries.GetCount();
        if (!mEntries.SetSize(count, allowShrink))
            return false;
        if (!mItems.SetSize(count, allowShrink))
        {
            mEntries.SetSize(old, false);
            return false;
        }
        for (int i = old; i < count; ++i)
        {
            mEntries[i] = SEntry{};
            mItems[i] = nullptr;
        }
        mVisible = count;
        return true;
    }
    int GetSize() const noexcept { return mEntries.GetCount(); }

    /** Shows the first count entries, at most the allocated ones. */
    void SetVisibleCount(int count) noexcept
    {
        const int size = mEntries.GetCount();
        mVisible = count < 0 ? 0 : (count > size ? size : count);
    }

    /** Entry index (below the allocated size) shows element sourceIndex of source. */
    void SetEntry(int index, V& source, int sourceIndex) noexcept
    {
        mEntries[index] = SEntry{&source, sourceIndex, &source.GetItem(sourceIndex)};
        mItems[index] = mEntries[index].item;
    }

private:
    Core::TDynamicVector<SEntry, Core::CStepGrowthStrategy, Core::TMemoryCopier> mEntries;
    /** The entries' elements side by side: a read, made per stream per block, costs one load. */
    Core::TDynamicVector<I*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mItems;
    int mVisible = 0;
};

} // namespace Velmor::Containers
