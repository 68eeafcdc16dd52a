// The aggregate's outputs: the sub-filters' output parameters and objects gathered into the
// exported lists, by the refresh plan or by the full walk.
#include "Velmor/Audio/DSP/CAggregateFilter.h"

#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace Velmor::Audio::DSP
{

namespace
{

// An index outside the list reads as clean, so a flag list shorter than its values is harmless to
// the callers.
bool IsDirtyAt(const Containers::IVector<Core::IDirty>& flags, int index) noexcept
{
    return index >= 0 && index < flags.GetCount() && flags.GetItem(index).IsDirty();
}

// Sets or clears one flag; an index outside the list is ignored, so a value without a matching
// flag can still be exported.
void SetDirtyAt(Containers::IVector<Core::IDirty>& flags, int index, bool dirty) noexcept
{
    if (index < 0 || index >= flags.GetCount())
        return;
    if (dirty)
        flags.GetItem(index).SetDirty();
    else
        flags.GetItem(index).ClearDirty();
}

} // namespace

void CAggregateFilter::UpdateOutputParams()
{
    // The plan keeps raw pointers to sub-filters and their value lists, so mRefreshPlanReady may
    // hold only while those objects stay alive and in place.
    if (mRefreshPlanReady && !mFullRefreshWalk)
    {
        // The plan's walk: the same calls and copies as the full walk's below, in the same order,
        // less the sub-filters with no output parameters and the exports without a source.
        for (IFilter* filter : mParamsRefreshed)
            filter->UpdateOutputParams();
        // Only the source index is checked here. SetValue does not check source.target, so the
        // plan must hold only targets below the count of values.
        const auto copy = [](const std::vector<CParamSource>& sources, CDynamicParamsValues& values) {
            for (const CParamSource& source : sources)
                if (source.index >= 0 && source.index < source.from->GetCount())
                    values.SetValue(source.target, source.from->GetValue(source.index));
        };
        copy(mOutputSources, mOutputValues);
        copy(mPrivateOutputSources, mPrivateOutputValues);
        return;
    }
    // Every sub-filter refreshes before anything is gathered, because one exported list can mix
    // values from several of them.
    for (const std::unique_ptr<CFilterItem>& item : mItems)
        if (IFilter* filter = item->GetFilter())
            filter->UpdateOutputParams();
    const auto gather = [this](const std::vector<MappedFilterItem>& map, CDynamicParamsValues& values, bool isPrivate) {
        // The shorter of map and values sets the limit: 5 map entries over 3 values fill slots 0
        // to 2 and never write past the end.
        const int count = std::min(static_cast<int>(map.size()), values.GetCount());
        for (int i = 0; i < count; ++i)
        {
            const MappedFilterItem& source = map[static_cast<std::size_t>(i)];
            // An entry that names no sub-filter is skipped, and slot i keeps the value it already
            // had.
            if (source.filterIndex < 0 || source.filterIndex >= GetFiltersCount())
                continue;
            const IFilter* filter = GetFilterItem(source.filterIndex).GetFilter();
            if (filter == nullptr)
                continue;
            const Containers::IConstValueVector<double>& from =
                isPrivate ? filter->GetPrivateOutputParamsValues() : filter->GetOutputParamsValues();
            // The position in the map is the exported index: if map[2] has filterIndex 1 and index
            // 0, value 0 of sub-filter 1 lands in slot 2.
            if (source.index >= 0 && source.index < from.GetCount())
                values.SetValue(i, from.GetValue(source.index));
        }
    };
    gather(mOutputParams.map, mOutputValues, false);
    gather(mPrivateOutputParams.map, mPrivateOutputValues, true);
}

void CAggregateFilter::UpdateOutputObjects()
{
    if (mRefreshPlanReady && !mFullRefreshWalk)
    {
        for (IFilter* filter : mObjectsRefreshed)
            filter->UpdateOutputObjects();
        mObjects.ForEach([&]<class TKind>(TObjectLists<TKind>& lists, DataModel::TKindTag<TKind>) {
            // Kinds whose StoredValues is void drop this step at compile time; for the others,
            // stored sources are refreshed before the plain ones are copied.
            if constexpr (!std::is_void_v<typename TObjectLists<TKind>::StoredValues>)
                for (const auto& source : lists.storedSources)
                    RefreshStoredSource(lists, source);
            for (const auto& source : lists.sources)
            {
                if (source.index < 0 || source.index >= source.from->GetCount())
                    continue;
                // The value is copied whether or not its flag is set; the flag only decides if a
                // change is reported.
                lists.values.SetValue(source.target, source.from->GetValue(source.index));
                // A clean source leaves the aggregate's flag alone, so a change that nobody has
                // consumed yet is not lost.
                if (IsDirtyAt(*source.flags, source.index))
                {
                    SetDirtyAt(lists.flags, source.target, true);
                    // Clearing the source makes this a move: left set, the flag would report the
                    // same change again on the next refresh.
                    source.flags->GetItem(source.index).ClearDirty();
                }
            }
        });
        return;
    }
    for (const std::unique_ptr<CFilterItem>& item : mItems)
        if (IFilter* filter = item->GetFilter())
            filter->UpdateOutputObjects();
    UpdateOutputObjectsValues(true);
}

// With moveFlags false only the values are taken, as the copy constructor does; flags set in the
// sub-filters stay there and move up on the next UpdateOutputObjects.
void CAggregateFilter::UpdateOutputObjectsValues(bool moveFlags)
{
    // Each value is the sub-filter's object itself; a set sub-filter flag moves to the aggregate.
    mObjects.ForEach([&]<class TKind>(TObjectLists<TKind>& lists, DataModel::TKindTag<TKind>) {
        using CObjects = TFilterObjects<TKind>;
        const std::vector<MappedFilterItem>& map = lists.outputs.map;
        const int count = std::min(static_cast<int>(map.size()), lists.values.GetCount());
        for (int i = 0; i < count; ++i)
        {
            const MappedFilterItem& source = map[static_cast<std::size_t>(i)];
            if (source.filterIndex < 0 || source.filterIndex >= GetFiltersCount())
                continue;
            IFilter* filter = GetFilterItem(source.filterIndex).GetFilter();
            if (filter == nullptr)
                continue;
            const auto& from = CObjects::OutputValues(*filter);
            // The sub-filter's count is read on each pass, so an entry beyond its present objects
            // is skipped and the exported value stays as it was.
            if (source.index < 0 || source.index >= from.GetCount())
                continue;
            lists.values.SetValue(i, from.GetValue(source.index));
            if (!moveFlags)
                continue;
            IDirtyFlags& sourceFlags = CObjects::OutputDirtyFlags(*filter);
            if (IsDirtyAt(sourceFlags, source.index))
            {
                SetDirtyAt(lists.flags, i, true);
                sourceFlags.GetItem(source.index).ClearDirty();
            }
        }
    });
}

} // namespace Velmor::Audio::DSP
