#pragma once

#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

namespace Velmor::Containers
{

/** A read-only vector whose elements live in other vectors: entry k names a source vector and an
    index in it. The sources are borrowed and must outlive the mapper (or be re-pointed with
    SetSource). Grows by exactly one entry per Add; built once, read afterwards. No lock. */
template <class I>
class TConstVectorMapper : public virtual IConstVector<I>
{
public:
    struct SEntry
    {
        const IConstVector<I>* source;
        int index;
    };

    int GetCount() const override { return mEntries.GetCount(); }
    const I& GetItem(int index) const override
    {
        const SEntry& entry = mEntries[index];
        return entry.source->GetItem(entry.index);
    }

    /** Appends the element at index of source; false when the entry cannot be had. */
    bool Add(const IConstVector<I>& source, int index)
    {
        const int count = mEntries.GetCount();
        if (!mEntries.SetSize(count + 1, false))
            return false;
        mEntries[count] = SEntry{&source, index};
        return true;
    }

    const SEntry& GetEntry(int index) const noexcept { return mEntries[index]; }
    /** Points entry index at another source, same index in it. */
    void SetSource(int index, const IConstVector<I>& source) noexcept { mEntries[index].source = &source; }

private:
    Core::TDynamicVector<SEntry, Core::CStepGrowthStrategy, Core::TMemoryCopier> mEntries;
};

} // namespace Velmor::Containers
