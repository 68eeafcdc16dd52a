#include "Velmor/Audio/DSP/CAggregateFilter.h"

#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace Velmor::Audio::DSP
{

namespace
{

using CStoredFlags = CFilterProperties::CDirtyFlags;

/** Stores one flag of a set's own flags: one plain store, not a call through the interface. */
void PutFlag(CStoredFlags& flags, int index, bool dirty) noexcept
{
    if (dirty)
        flags[index].Core::CDirty::SetDirty();
    else
        flags[index].Core::CDirty::ClearDirty();
}

/** One kind of flags of a set a sub-filter's values are mapped from: read from the set's own
    storage when it is a CFilterProperties (the hand-over's sets and an outer aggregate's
    scratch), through the interface otherwise. Out of range reads clear, as IsDirtyAt. */
class CFlagsReader
{
public:
    CFlagsReader(const IConstFilterProperties& set, const CFilterProperties* stored, int kind) noexcept
        : mStored(stored != nullptr ? &stored->GetFlags(kind) : nullptr),
          // The interface only without the storage: asking it is a call per reader.
          mFlags(mStored != nullptr ? nullptr : &set.GetDirtyFlags(kind)),
          mCount(mStored != nullptr ? mStored->GetVector().GetCount() : mFlags->GetCount())
    {
    }
    bool At(int index) const noexcept
    {
        if (index < 0 || index >= mCount)
            return false;
        return mStored != nullptr ? (*mStored)[index].Core::CDirty::IsDirty() : mFlags->GetItem(index).IsDirty();
    }

private:
    const CStoredFlags* mStored;
    const Containers::IVector<Core::IDirty>* mFlags;
    int mCount;
};

/** Slots 0 .. count - 1 of target take the item's own values, flagged as refresh says; later
    flags are cleared (the scratch keeps the largest count of any sub-filter). */
template <class Values, class OwnValues>
bool MapOwnValues(Values& target, const OwnValues& own, CStoredFlags& flags, int count, bool refresh) noexcept
{
    const int values = std::min({count, target.GetCount(), own.GetCount()});
    for (int j = 0; j < values; ++j)
        target.SetValue(j, own.GetValue(j));
    const int flagsCount = flags.GetVector().GetCount();
    for (int j = 0; j < flagsCount; ++j)
        PutFlag(flags, j, j < count && refresh);
    return refresh && std::min(count, flagsCount) > 0;
}

/** A sub-filter's parameters mapped in one walk that writes both sets' values and flags and the
    increments, and lists the parameters whose input is changed (room for one more than listed).
    With kRun, parameter j reads input base + j, all in range; otherwise each reads its mapper's
    input, below the block's count, or none (a fixed value, flagged clear and not moving). An
    input that is not changed has both its flags clear (the hint names every flagged one) and a
    parameter it drives takes a 0 increment, as the walk of the listed ones leaves it. Answers
    whether an increment is not 0. */
template <bool kRun, class TMapper, class TBlock>
[[gnu::always_inline]] inline bool MapInputs(const TMapper* mappers, int paramsCount, int base, const TBlock& block,
                                             const unsigned char* changed, double* const (&mapped)[2],
                                             CStoredFlags& currentFlags, CStoredFlags& nextFlags, double* values,
                                             int* listed, int& count) noexcept
{
    const double* const current = block.values[0];
    const double* const next = block.values[1];
    const double* const from = block.increments;
    const CStoredFlags& currentSourceFlags = *block.flags[0];
    const CStoredFlags& nextSourceFlags = *block.flags[1];
    double* const currentMapped = mapped[0];
    double* const nextMapped = mapped[1];
    bool moves = false;
    for (int j = 0; j < paramsCount; ++j)
    {
        const TMapper& mapper = mappers[j];
        const int s = kRun ? base + j : mapper.sourceIndex;
        listed[count] = j;
        if constexpr (!kRun)
        {
            if (s < 0)
            {
                currentMapped[j] = mapper.offset;
                nextMapped[j] = mapper.offset;
                currentFlags[j].Core::CDirty::ClearDirty();
                nextFlags[j].Core::CDirty::ClearDirty();
                values[j] = 0.0;
                continue;
            }
        }
        currentMapped[j] = current[s] * mapper.scale + mapper.offset;
        nextMapped[j] = next[s] * mapper.scale + mapper.offset;
        currentFlags[j] = currentSourceFlags[s];
        nextFlags[j] = nextSourceFlags[s];
        const bool on = changed[s] != 0;
        count += static_cast<int>(on);
        const double value = on ? from[s] * mapper.scale : 0.0;
        values[j] = value;
        moves |= value != 0.0;
    }
    return moves;
}

/** The block's variations as their own storage, or null. The usual source is exactly that type
    (the hand-over's, an outer aggregate's scratch): its complete object is then found without
    searching the hierarchy, as a cast through the virtual base would every block. */
const CFilterPropertiesVariations* AsStoredVariations(const IConstFilterPropertiesVariations& source) noexcept
{
    if (typeid(source) == typeid(CFilterPropertiesVariations))
        return static_cast<const CFilterPropertiesVariations*>(dynamic_cast<const void*>(&source));
    return dynamic_cast<const CFilterPropertiesVariations*>(&source);
}

} // namespace

// ---- Sub-filter items ----

CAggregateFilter::CFilterItem::CFilterItem() = default;

CAggregateFilter::CFilterItem::~CFilterItem()
{
    mBypassManager.reset();
    mOwnValues.ReleaseValues();
}

CFilterBypassManager& CAggregateFilter::CFilterItem::EnsureBypassManager()
{
    if (!mBypassManager)
        mBypassManager = std::make_unique<CFilterBypassManager>();
    return *mBypassManager;
}

void CAggregateFilter::CFilterItem::SetFilter(IFilter* filter, bool owned)
{
    mFilter.Set(filter, owned);
    mParamMappers.clear();
    mPropertiesMap.clear();
    mContiguousBase = -1;
    mSourcesEnd = -1;
    // Known again at the aggregate's next Init; until then its objects are mapped.
    mTakesObjects = true;
    mObjectCountsKnown = false;
    if (filter == nullptr)
        return;
    const IFilter::IParamInfos& params = filter->GetInputParamsInfo();
    mParamMappers.resize(static_cast<std::size_t>(params.GetCount()));
    for (int j = 0; j < params.GetCount(); ++j)
        mParamMappers[static_cast<std::size_t>(j)].offset = params.GetItem(j).GetDefaultValue();
    mPropertiesMap.assign(static_cast<std::size_t>(filter->GetInputPropertiesInfo().GetCount()), -1);
    mOwnValues.ReleaseValues();
    mOwnValues.SetDefaults(*filter);
}

bool CAggregateFilter::CFilterItem::ProcessIfActive(const CProcessContext& context) noexcept
{
    IFilter* filter = mFilter.Get();
    if (filter == nullptr)
        return false;
    if (mBypassManager)
        return mBypassManager->ProcessIfActive(context);
    return filter->ProcessIfActive(context);
}

void CAggregateFilter::CFilterItem::MapProperties(const IConstFilterProperties& source,
                                                  CFilterProperties& target) noexcept
{
    MapProperties(source, dynamic_cast<const CFilterProperties*>(&source), target);
}

void CAggregateFilter::CFilterItem::MapProperties(const IConstFilterProperties& source,
                                                  const CFilterProperties* stored, CFilterProperties& target) noexcept
{
    const IFilter* filter = mFilter.Get();
    if (filter == nullptr)
        return;
    // The usual source is a set of the hand-over's or an outer aggregate's scratch: its values
    // and flags are then read from its storage, not item by item through the interface.
    const Containers::IConstValueVector<double>& sourceParams = source.GetParamsValues();
    const int sourceCount = sourceParams.GetCount();
    const double* sourceValues = stored != nullptr ? stored->GetParams().GetData() : nullptr;

    FollowEnable(sourceParams);

    const int paramsCount = static_cast<int>(mParamMappers.size());
    CDynamicParamsValues& params = target.GetParams();
    if (params.GetCount() != paramsCount && !params.SetCount(paramsCount))
        return;
    const CFlagsReader sourceParamFlags(source, stored, static_cast<int>(EFilterPropertyKind::Params));
    CStoredFlags& paramFlags = target.GetFlags(static_cast<int>(EFilterPropertyKind::Params));
    const int paramFlagsCount = paramFlags.GetVector().GetCount();
    double* values = params.GetData();
    for (int j = 0; j < paramsCount; ++j)
    {
        const CFilterParamMapper& mapper = mParamMappers[static_cast<std::size_t>(j)];
        const int s = mapper.sourceIndex;
        bool dirty = mRefreshAll;
        if (s >= 0 && s < sourceCount)
        {
            const double value = sourceValues != nullptr ? sourceValues[s] : sourceParams.GetValue(s);
            values[j] = value * mapper.scale + mapper.offset;
            dirty = sourceParamFlags.At(s);
        }
        else
        {
            values[j] = mapper.offset;
        }
        if (j < paramFlagsCount)
            PutFlag(paramFlags, j, dirty);
    }
    for (int j = paramsCount; j < paramFlagsCount; ++j)
        PutFlag(paramFlags, j, false);
    MapObjects(source, stored, target);
}

void CAggregateFilter::CFilterItem::FollowEnable(const Containers::IConstValueVector<double>& sourceParams) noexcept
{
    // The switch follows the enable parameter at every hand-over, changed or not.
    if (mEnableParamIndex >= 0 && mBypassManager && mEnableParamIndex < sourceParams.GetCount())
        SwitchBy(sourceParams.GetValue(mEnableParamIndex));
}

bool CAggregateFilter::CFilterItem::SwitchBy(double enableValue) noexcept
{
    mBypassed = !EnabledBy(enableValue);
    // Twice a mapped block: a running manager already in that state would change nothing (its
    // processor's switch is the one it last gave it), as at the block's end.
    if (!mBypassManager->IsParked() && mBypassManager->IsActive() == !mBypassed)
        return false;
    mBypassManager->SetBypass(mBypassed);
    return true;
}

bool CAggregateFilter::CFilterItem::MapObjects(const IConstFilterProperties& source, const CFilterProperties* stored,
                                               CFilterProperties& target) noexcept
{
    const IFilter* filter = mFilter.Get();
    // The counts as taken at Init (a mapped block's), else asked.
    const bool known = mObjectCountsKnown;
    // A kind the sub-filter has none of, with no flag in target, has nothing to copy or clear:
    // the usual case for all three (a mapped block's sub-filter with custom properties only).
    const auto untouched = [&](int countIndex, EFilterPropertyKind kind) {
        return known && mObjectCounts[countIndex] == 0 &&
               target.GetFlags(static_cast<int>(kind)).GetVector().GetCount() == 0;
    };
    bool flagged = false;
    if (!untouched(0, EFilterPropertyKind::Strings))
        flagged = MapOwnValues(target.GetStrings(), mOwnValues.GetStrings(),
                               target.GetFlags(static_cast<int>(EFilterPropertyKind::Strings)),
                               known ? mObjectCounts[0] : filter->GetInputStringsInfo().GetCount(), mRefreshAll);
    if (!untouched(1, EFilterPropertyKind::Curves))
        flagged = MapOwnValues(target.GetCurves(), mOwnValues.GetCurves(),
                               target.GetFlags(static_cast<int>(EFilterPropertyKind::Curves)),
                               known ? mObjectCounts[1] : filter->GetInputCurvesInfo().GetCount(), mRefreshAll) ||
                  flagged;
    if (!untouched(2, EFilterPropertyKind::Surfaces))
        flagged = MapOwnValues(target.GetSurfaces(), mOwnValues.GetSurfaces(),
                               target.GetFlags(static_cast<int>(EFilterPropertyKind::Surfaces)),
                               known ? mObjectCounts[2] : filter->GetInputSurfacesInfo().GetCount(), mRefreshAll) ||
                  flagged;

    // Custom properties come from the aggregate where exported, else from the item.
    const int propertiesCount = known ? mObjectCounts[3] : filter->GetInputPropertiesInfo().GetCount();
    Containers::IValueVector<IPropertyItem*>& properties = target.GetCustomProperties();
    const Containers::IConstValueVector<IPropertyItem*>& sourceProperties = source.GetCustomProperties();
    const CFlagsReader sourcePropertyFlags(source, stored, static_cast<int>(EFilterPropertyKind::CustomProperties));
    CStoredFlags& propertyFlags = target.GetFlags(static_cast<int>(EFilterPropertyKind::CustomProperties));
    const int propertyFlagsCount = propertyFlags.GetVector().GetCount();
    const int mapped = std::min({propertiesCount, properties.GetCount(), static_cast<int>(mPropertiesMap.size())});
    for (int j = 0; j < mapped; ++j)
    {
        const int m = mPropertiesMap[static_cast<std::size_t>(j)];
        bool dirty = mRefreshAll;
        if (m >= 0 && m < sourceProperties.GetCount())
        {
            properties.SetValue(j, sourceProperties.GetValue(m));
            dirty = sourcePropertyFlags.At(m);
        }
        else if (j < mOwnValues.GetCustomProperties().GetCount())
        {
            properties.SetValue(j, mOwnValues.GetCustomProperties().GetValue(j));
        }
        if (j < propertyFlagsCount)
        {
            PutFlag(propertyFlags, j, dirty);
            flagged = flagged || dirty;
        }
    }
    for (int j = mapped; j < propertyFlagsCount; ++j)
        PutFlag(propertyFlags, j, false);

    mRefreshAll = false;
    return flagged;
}

bool CAggregateFilter::CFilterItem::TakesChangesFrom(const IConstFilterPropertiesVariations& source) noexcept
{
    if (mRefreshAll || mFilter.Get() == nullptr)
        return true;
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    for (const IConstFilterProperties* set : {&source.GetCurrent(), &source.GetNext()})
    {
        const CFlagsReader flags(*set, dynamic_cast<const CFilterProperties*>(set), params);
        if (flags.At(mEnableParamIndex))
            return true;
        for (const CFilterParamMapper& mapper : mParamMappers)
            if (mapper.sourceIndex >= 0 && flags.At(mapper.sourceIndex))
                return true;
    }
    if (PropertiesFlagged(source))
        return true;
    FollowEnableAtBlockEnd(source);
    return false;
}

bool CAggregateFilter::CFilterItem::TakesChangesFrom(const IConstFilterPropertiesVariations& source,
                                                     const std::vector<unsigned char>& changed) noexcept
{
    if (mRefreshAll || mFilter.Get() == nullptr)
        return true;
    const std::size_t count = changed.size();
    const auto isChanged = [&](int index) {
        return static_cast<std::size_t>(index) < count && changed[static_cast<std::size_t>(index)] != 0;
    };
    if (isChanged(mEnableParamIndex))
        return true;
    for (const CFilterParamMapper& mapper : mParamMappers)
        if (isChanged(mapper.sourceIndex))
            return true;
    if (PropertiesFlagged(source))
        return true;
    FollowEnableAtBlockEnd(source);
    return false;
}

bool CAggregateFilter::CFilterItem::PropertiesFlagged(const IConstFilterPropertiesVariations& source) const noexcept
{
    if (mPropertiesMap.empty())
        return false;
    const int properties = static_cast<int>(EFilterPropertyKind::CustomProperties);
    for (const IConstFilterProperties* set : {&source.GetCurrent(), &source.GetNext()})
    {
        const CFlagsReader propertyFlags(*set, dynamic_cast<const CFilterProperties*>(set), properties);
        for (const int m : mPropertiesMap)
            if (m >= 0 && propertyFlags.At(m))
                return true;
    }
    return false;
}

void CAggregateFilter::CFilterItem::FollowEnableAtBlockEnd(const IConstFilterPropertiesVariations& source) noexcept
{
    // The switch follows the enable parameter at every hand-over, changed or not, as the block
    // ends (the mapping leaves it at the end values too).
    if (mEnableParamIndex < 0 || !mBypassManager)
        return;
    const Containers::IConstValueVector<double>& values = source.GetNext().GetParamsValues();
    if (mEnableParamIndex >= values.GetCount())
        return;
    const double value = values.GetValue(mEnableParamIndex);
    mBypassed = !EnabledBy(value);
    // Asked of every sub-filter the block leaves alone: a running manager already in that state
    // would change nothing (its processor's switch is the one it last gave it).
    if (!mBypassManager->IsParked() && mBypassManager->IsActive() == !mBypassed)
        return;
    mBypassManager->SetBypass(mBypassed);
}

void CAggregateFilter::CFilterItem::MapVariations(const IConstFilterPropertiesVariations& source,
                                                  CFilterPropertiesVariations& target) noexcept
{
    MapVariations(source, dynamic_cast<const CFilterPropertiesVariations*>(&source), target);
}

void CAggregateFilter::CFilterItem::MapVariations(const IConstFilterPropertiesVariations& source,
                                                  const CFilterPropertiesVariations* stored,
                                                  CFilterPropertiesVariations& target) noexcept
{
    if (stored != nullptr)
    {
        MapProperties(source.GetCurrent(), &stored->GetCurrentSet(), target.GetCurrentSet());
        MapProperties(source.GetNext(), &stored->GetNextSet(), target.GetNextSet());
    }
    else
    {
        MapProperties(source.GetCurrent(), target.GetCurrentSet());
        MapProperties(source.GetNext(), target.GetNextSet());
    }

    // Increments are differences: scaled, never offset.
    const IConstFilterPropertiesVariations::IIncrements& sourceIncrements =
        source.GetIncrements(static_cast<int>(EFilterPropertyKind::Params));
    CFilterPropertiesVariations::CIncrements& increments =
        target.GetIncrementsOf(static_cast<int>(EFilterPropertyKind::Params));
    const int entries = sourceIncrements.GetCount();
    const int count = static_cast<int>(mParamMappers.size());
    if (!increments.SetSize(entries, false))
        return;
    for (int k = 0; k < entries; ++k)
    {
        CDynamicParamsValues& entry = increments[k];
        if (entry.GetCount() != count && !entry.SetCount(count))
        {
            increments.SetSize(k, false);
            break;
        }
        const Containers::IConstValueVector<double>& from = sourceIncrements.GetItem(k);
        const int fromCount = from.GetCount();
        // The hand-over's and an outer aggregate's entries are plain arrays: read them as such.
        const double* fromValues =
            stored != nullptr ? stored->GetIncrementsOf(static_cast<int>(EFilterPropertyKind::Params))[k].GetData()
                              : nullptr;
        double* values = entry.GetData();
        for (int i = 0; i < count; ++i)
        {
            const CFilterParamMapper& mapper = mParamMappers[static_cast<std::size_t>(i)];
            const int s = mapper.sourceIndex;
            double value = 0.0;
            if (s >= 0 && s < fromCount)
                value = (fromValues != nullptr ? fromValues[s] : from.GetValue(s)) * mapper.scale;
            values[i] = value;
        }
    }
    CFilterPropertiesVariations::TrimZeroIncrements(increments);
    for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
        target.GetIncrementsOf(kind).SetSize(0, false);
}

// In line in both usual mappings: once for every mapped sub-filter.
[[gnu::always_inline]] inline bool CAggregateFilter::CFilterItem::FinishUsualMapping(const CFilterProperties* const (&sets)[2],
                                                       CFilterProperties* const (&targets)[2],
                                                       CFilterPropertiesVariations& target,
                                                       CFilterPropertiesVariations::CIncrements& increments,
                                                       bool moves, bool objectFlagsClear,
                                                       bool& otherIncrementsClear) noexcept
{
    // Every object flag of both sets is written by MapObjects, or left clear without it.
    bool objectsFlagged = false;
    if (mTakesObjects || !objectFlagsClear)
        for (int set = 0; set < 2; ++set)
            objectsFlagged = MapObjects(*sets[set], sets[set], *targets[set]) || objectsFlagged;
    // As TrimZeroIncrements: an entry that moves nothing goes.
    if (!moves)
        increments.SetSize(0, false);
    if (!otherIncrementsClear)
        for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
            if (target.GetIncrementsOf(kind).GetVector().GetCount() != 0)
                target.GetIncrementsOf(kind).SetSize(0, false);
    otherIncrementsClear = true;
    return !objectsFlagged;
}

bool CAggregateFilter::CFilterItem::MapListedVariations(const CFilterPropertiesVariations& source,
                                                        CFilterPropertiesVariations& target,
                                                        const unsigned char* changed, int changedCount, int* listed,
                                                        int& listedCount, bool objectFlagsClear,
                                                        const SBlockParams& block,
                                                        bool& otherIncrementsClear) noexcept
{
    listedCount = 0;
    int count = 0;
    const IFilter* filter = mFilter.Get();
    if (filter == nullptr)
        return false;
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    const int paramsCount = static_cast<int>(mParamMappers.size());
    const CFilterParamMapper* const mappers = mParamMappers.data();
    // Every object flag of both sets is written by MapObjects, or left clear without it.
    bool objectsFlagged = false;
    // Both sets in one walk of the mappers: the switch follows the start values, then the end
    // values, as two mappings one after the other leave it.
    const CFilterProperties* const sets[2] = {&source.GetCurrentSet(), &source.GetNextSet()};
    CFilterProperties* const targets[2] = {&target.GetCurrentSet(), &target.GetNextSet()};
    double* mapped[2];
    // Asked once for both sets: whether a sub-filter has a switch differs from one to the next.
    FollowEnableOverBlock(sets[0]->GetParams(), sets[1]->GetParams());
    for (int set = 0; set < 2; ++set)
    {
        CDynamicParamsValues& targetParams = targets[set]->GetParams();
        // Set whether it differs or not: the counts alternate from one sub-filter to the next,
        // a test would be a branch mispredicted as often.
        if (!targetParams.SetCount(paramsCount))
            return false;
        mapped[set] = targetParams.GetData();
    }
    CStoredFlags& currentFlags = targets[0]->GetFlags(params);
    CStoredFlags& nextFlags = targets[1]->GetFlags(params);
    const int currentFlagsCount = currentFlags.GetVector().GetCount();
    const int nextFlagsCount = nextFlags.GetVector().GetCount();
    // Increments are differences: scaled, never offset. The source's are 0 but at the inputs that
    // drive the listed parameters, so the others are 0 here too.
    CFilterPropertiesVariations::CIncrements& increments = target.GetIncrementsOf(params);

    // The usual block (the source's side read once a block, for every sub-filter), with every
    // index of the target in range. A listed parameter's flags and increment are then written in
    // the walk that maps the values, as the walks further on write them.
    if (block.usual && currentFlagsCount >= paramsCount && nextFlagsCount >= paramsCount &&
        increments.GetVector().SetSizeWithinCapacity(1) && increments[0].SetCount(paramsCount))
    {
        const int sources = block.count;
        const double* const currentValues = block.values[0];
        const double* const nextValues = block.values[1];
        const CStoredFlags& currentSourceFlags = *block.flags[0];
        const CStoredFlags& nextSourceFlags = *block.flags[1];
        // Which parameters are listed differs from one sub-filter to the next: listed without a
        // branch on it (the entry after the last is written but not counted; the room is one
        // per mapper).
        const bool listing = changedCount > 0;
        for (int j = 0; j < paramsCount; ++j)
        {
            const CFilterParamMapper& mapper = mappers[j];
            const int s = mapper.sourceIndex;
            if (s >= 0 && s < sources)
            {
                mapped[0][j] = currentValues[s] * mapper.scale + mapper.offset;
                mapped[1][j] = nextValues[s] * mapper.scale + mapper.offset;
            }
            else
            {
                mapped[0][j] = mapper.offset;
                mapped[1][j] = mapper.offset;
            }
            if (listing)
            {
                const bool inRange = static_cast<unsigned>(s) < static_cast<unsigned>(changedCount);
                const int at = inRange ? s : 0;
                listed[count] = j;
                count += static_cast<int>(inRange & (changed[at] != 0));
            }
        }
        listedCount = count;
        const double* const fromValues = block.increments;
        double* const values = increments[0].GetData();
        std::fill(values, values + paramsCount, 0.0);
        bool moves = false;
        for (int k = 0; k < count; ++k)
        {
            const int j = listed[k];
            const CFilterParamMapper& mapper = mappers[j];
            const int s = mapper.sourceIndex;
            // The target's flag is clear: it takes the source's as it stands.
            currentFlags[j] = currentSourceFlags[s];
            nextFlags[j] = nextSourceFlags[s];
            const double value = fromValues[s] * mapper.scale;
            values[j] = value;
            moves |= value != 0.0;
        }
        return FinishUsualMapping(sets, targets, target, increments, moves, objectFlagsClear, otherIncrementsClear);
    }

    const double* sourceValues[2];
    int sourceCount[2];
    for (int set = 0; set < 2; ++set)
    {
        const CDynamicParamsValues& sourceParams = sets[set]->GetParams();
        sourceValues[set] = sourceParams.GetData();
        sourceCount[set] = sourceParams.CDynamicParamsValues::GetCount();
    }
    const CStoredFlags& currentSourceFlags = sets[0]->GetFlags(params);
    const CStoredFlags& nextSourceFlags = sets[1]->GetFlags(params);
    const int currentSourceFlagsCount = currentSourceFlags.GetVector().GetCount();
    const int nextSourceFlagsCount = nextSourceFlags.GetVector().GetCount();
    const CFilterPropertiesVariations::CIncrements& sourceIncrements = source.GetIncrementsOf(params);
    const int entries = sourceIncrements.GetVector().GetCount();

    // Every value, as MapProperties maps it; the flags of the listed ones only. A parameter is
    // listed when its input is changed, in the walk of the values: each has one input, so each
    // is listed once.
    const auto list = [&](int j, int s) {
        if (static_cast<unsigned>(s) < static_cast<unsigned>(changedCount) && changed[s] != 0)
            listed[count++] = j;
    };
    if (sourceCount[0] == sourceCount[1])
    {
        const int sources = sourceCount[0];
        for (int j = 0; j < paramsCount; ++j)
        {
            const CFilterParamMapper& mapper = mappers[j];
            const int s = mapper.sourceIndex;
            list(j, s);
            if (s >= 0 && s < sources)
            {
                mapped[0][j] = sourceValues[0][s] * mapper.scale + mapper.offset;
                mapped[1][j] = sourceValues[1][s] * mapper.scale + mapper.offset;
            }
            else
            {
                mapped[0][j] = mapper.offset;
                mapped[1][j] = mapper.offset;
            }
        }
    }
    else
    {
        for (int set = 0; set < 2; ++set)
            for (int j = 0; j < paramsCount; ++j)
            {
                const CFilterParamMapper& mapper = mappers[j];
                const int s = mapper.sourceIndex;
                mapped[set][j] = s >= 0 && s < sourceCount[set] ? sourceValues[set][s] * mapper.scale + mapper.offset
                                                                : mapper.offset;
            }
        for (int j = 0; j < paramsCount; ++j)
            list(j, mappers[j].sourceIndex);
    }
    listedCount = count;
    for (int k = 0; k < count; ++k)
    {
        const int j = listed[k];
        const int s = mappers[j].sourceIndex;
        if (j < currentFlagsCount && s < currentSourceFlagsCount && currentSourceFlags[s].Core::CDirty::IsDirty())
            currentFlags[j].Core::CDirty::SetDirty();
        if (j < nextFlagsCount && s < nextSourceFlagsCount && nextSourceFlags[s].Core::CDirty::IsDirty())
            nextFlags[j].Core::CDirty::SetDirty();
    }
    // A sub-filter without inputs of the other kinds would only clear their flags again.
    if (mTakesObjects || !objectFlagsClear)
        for (int set = 0; set < 2; ++set)
            objectsFlagged = MapObjects(*sets[set], sets[set], *targets[set]) || objectsFlagged;

    if (increments.GetVector().GetCount() != entries && !increments.SetSize(entries, false))
        return !objectsFlagged;
    int kept = 0;
    for (int k = 0; k < entries; ++k)
    {
        CDynamicParamsValues& entry = increments[k];
        if (entry.CDynamicParamsValues::GetCount() != paramsCount && !entry.SetCount(paramsCount))
        {
            increments.SetSize(k, false);
            break;
        }
        const CDynamicParamsValues& from = sourceIncrements[k];
        const int fromCount = from.CDynamicParamsValues::GetCount();
        const double* fromValues = from.GetData();
        double* values = entry.GetData();
        std::fill(values, values + paramsCount, 0.0);
        bool moves = false;
        for (int n = 0; n < count; ++n)
        {
            const int j = listed[n];
            const int s = mappers[j].sourceIndex;
            const double value = s < fromCount ? fromValues[s] * mappers[j].scale : 0.0;
            values[j] = value;
            moves = moves || value != 0.0;
        }
        if (moves)
            kept = k + 1;
    }
    // As TrimZeroIncrements: trailing entries that move nothing go.
    if (kept < increments.GetVector().GetCount())
        increments.SetSize(kept, false);
    for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
        if (target.GetIncrementsOf(kind).GetVector().GetCount() != 0)
            target.GetIncrementsOf(kind).SetSize(0, false);
    otherIncrementsClear = true;
    return !objectsFlagged;
}

// ---- The aggregate ----

CAggregateFilter::CAggregateFilter(int reservedCount)
{
    mItems.reserve(static_cast<std::size_t>(std::max(reservedCount, 0)));
}

CAggregateFilter::~CAggregateFilter()
{
    mScratchValues.ReleaseValues();
    mScratchVariations.ReleaseValues();
}

const IIOConfiguration& CAggregateFilter::GetCurrentIOConfiguration() const
{
    return GetIOConfigurationAt(mProcessInfo, mIOConfigurationIndex);
}

void CAggregateFilter::Init(const CProcessSetup& setup, double sampleRate)
{
    mSampleRate = sampleRate;
    mIOConfigurationIndex = setup.ioConfigurationIndex;
    mChangedParams.assign(static_cast<std::size_t>(GetInputParamsInfo().GetCount()), 0);
    mChangesRead = false;
    mHintedBlock = false;
    IndexReaders();
    const IIOConfiguration& configuration = GetCurrentIOConfiguration();
    mInputChannelsCount =
        setup.inputChannelsCount < 0 ? configuration.GetInputs().GetCount() : setup.inputChannelsCount;
    mOutputChannelsCount =
        setup.outputChannelsCount < 0 ? configuration.GetOutputs().GetCount() : setup.outputChannelsCount;

    for (int k = 0; k < GetFiltersCount(); ++k)
    {
        CFilterItem& item = *mItems[static_cast<std::size_t>(k)];
        IFilter* filter = item.GetFilter();
        if (filter == nullptr)
            continue;
        item.mRefreshAll = true;
        item.mObjectCounts[0] = filter->GetInputStringsInfo().GetCount();
        item.mObjectCounts[1] = filter->GetInputCurvesInfo().GetCount();
        item.mObjectCounts[2] = filter->GetInputSurfacesInfo().GetCount();
        item.mObjectCounts[3] = filter->GetInputPropertiesInfo().GetCount();
        item.mObjectCountsKnown = true;
        item.mTakesObjects = item.mObjectCounts[0] > 0 || item.mObjectCounts[1] > 0 || item.mObjectCounts[2] > 0 ||
                             item.mObjectCounts[3] > 0;
        CProcessSetup subSetup = setup;
        subSetup.ioConfigurationIndex = -1;
        GetSubFilterSetup(subSetup, k);
        filter->Init(subSetup, sampleRate);
        if (item.mBypassManager)
        {
            item.mBypassManager->SetSharedScratch(&mBypassScratch);
            item.mBypassManager->Init(filter, setup.maxBlockSize, sampleRate);
            item.mBypassManager->SetFadeTime(mBypassRampDuration);
        }
    }
    SizeScratchVariations(setup.variationsCount);
    BuildRefreshPlan();

    if (setup.resetToDefaults)
    {
        CFilterProperties defaults;
        defaults.SetDefaults(*this);
        SetInputParamsValues(defaults);
        defaults.ReleaseValues();
    }
}

void CAggregateFilter::SizeScratchVariations(int entries)
{
    mScratchObjectFlagsClear = false;
    const int count = std::max(entries, 1);
    int counts[kFilterPropertyKindsCount];
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
        counts[kind] = mScratchValues.GetCount(kind);
    counts[0] = std::max(counts[0], mScratchValues.GetParams().GetCapacity());
    for (CFilterProperties* set : {&mScratchVariations.GetCurrentSet(), &mScratchVariations.GetNextSet()})
        set->Resize(counts[0], counts[1], counts[2], counts[3], counts[4]);
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
    {
        CFilterPropertiesVariations::CIncrements& increments = mScratchVariations.GetIncrementsOf(kind);
        increments.SetSize(count, false);
        if (kind == static_cast<int>(EFilterPropertyKind::Params))
            for (int i = 0; i < count; ++i)
                if (increments[i].GetCapacity() < counts[0])
                    increments[i].SetCount(counts[0]);
        increments.SetSize(0, false);
    }
}

void CAggregateFilter::GetSubFilterSetup(CProcessSetup& setup, int index) const
{
    if (index < 0 || index >= GetFiltersCount())
        return;
    const IFilter* filter = GetFilterItem(index).GetFilter();
    if (filter == nullptr)
        return;
    const IIOConfiguration& configuration = GetCurrentIOConfiguration();
    if (setup.inputChannelsCount < 0)
        setup.inputChannelsCount = configuration.GetInputs().GetCount();
    if (setup.outputChannelsCount < 0)
        setup.outputChannelsCount = configuration.GetOutputs().GetCount();
    ApplyClosestIOConfiguration(filter->GetProcessInfo(), setup);
}

void CAggregateFilter::SetInputParamsValues(const IConstFilterProperties& values) noexcept
{
    for (const std::unique_ptr<CFilterItem>& item : mItems)
    {
        IFilter* filter = item->GetFilter();
        if (filter == nullptr)
            continue;
        // Blocks a parked manager only counted reach the sub-filter before its new values.
        if (item->mBypassManager)
            item->mBypassManager->Unpark();
        item->MapProperties(values, mScratchValues);
        filter->SetInputParamsValues(mScratchValues);
        // The scratch keeps nothing alive between calls.
        mScratchValues.ReleaseValues();
    }
}

// In line in MapSubFilterVariations: once for almost every mapped sub-filter.
[[gnu::always_inline]] inline bool CAggregateFilter::MapContiguousVariations(CFilterItem& item) noexcept
{
    const int paramsCount = static_cast<int>(item.mParamMappers.size());
    const int base = item.mContiguousBase;
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    CFilterProperties& currentSet = mScratchVariations.GetCurrentSet();
    CFilterProperties& nextSet = mScratchVariations.GetNextSet();
    CStoredFlags& currentFlags = currentSet.GetFlags(params);
    CStoredFlags& nextFlags = nextSet.GetFlags(params);
    const int currentCount = currentFlags.GetVector().GetCount();
    const int nextCount = nextFlags.GetVector().GetCount();
    CFilterPropertiesVariations::CIncrements& increments = mScratchVariations.GetIncrementsOf(params);
    // What MapListedVariations' run takes, checked before anything is written: else the sub-filter
    // is mapped as any other.
    const int inputs = std::min(mBlockParams.count, static_cast<int>(mChangedParams.size()));
    const bool contiguous = base >= 0 && paramsCount <= inputs - base;
    if (!mBlockParams.usual ||
        (!contiguous && (item.mSourcesEnd < 0 || item.mSourcesEnd > inputs)) ||
        paramsCount > std::min(currentCount, nextCount) || !currentSet.GetParams().SetCount(paramsCount) ||
        !nextSet.GetParams().SetCount(paramsCount) || !increments.GetVector().SetSizeWithinCapacity(1) ||
        !increments[0].SetCount(paramsCount))
        return false;
    // The flags the last mapping may have set go first (all of them when that is not known);
    // those below this one's count are all written here.
    if (mScratchListedCount < 0)
    {
        for (int j = paramsCount; j < currentCount; ++j)
            currentFlags[j].Core::CDirty::ClearDirty();
        for (int j = paramsCount; j < nextCount; ++j)
            nextFlags[j].Core::CDirty::ClearDirty();
    }
    const int* const last = mScratchListed.data();
    for (int k = 0; k < mScratchListedCount; ++k)
    {
        const int j = last[k];
        if (j < paramsCount)
            continue;
        if (j < currentCount)
            currentFlags[j].Core::CDirty::ClearDirty();
        if (j < nextCount)
            nextFlags[j].Core::CDirty::ClearDirty();
    }
    mScratchHoldsObjects = mScratchHoldsObjects || item.mTakesObjects || !mScratchObjectFlagsClear;
    const CFilterProperties* const sets[2] = {&mStoredSource->GetCurrentSet(), &mStoredSource->GetNextSet()};
    CFilterProperties* const targets[2] = {&currentSet, &nextSet};
    item.FollowEnableOverBlock(sets[0]->GetParams(), sets[1]->GetParams());
    double* const mapped[2] = {currentSet.GetParams().GetData(), nextSet.GetParams().GetData()};
    int* const listed = mScratchListed.data();
    int count = 0;
    double* const values = increments[0].GetData();
    const bool moves =
        contiguous ? MapInputs<true>(item.mParamMappers.data(), paramsCount, base, mBlockParams, mChangedParams.data(),
                                     mapped, currentFlags, nextFlags, values, listed, count)
                   : MapInputs<false>(item.mParamMappers.data(), paramsCount, 0, mBlockParams, mChangedParams.data(),
                                      mapped, currentFlags, nextFlags, values, listed, count);
    mScratchObjectFlagsClear = item.FinishUsualMapping(sets, targets, mScratchVariations, increments, moves,
                                                       mScratchObjectFlagsClear, mScratchOtherIncrementsClear);
    mScratchListedCount = count;
    mScratchVariations.SetParamsChangeHint(listed, count);
    return true;
}

const IConstFilterPropertiesVariations*
CAggregateFilter::MapSubFilterVariations(int index, const IConstFilterPropertiesVariations& source) noexcept
{
    CFilterItem& item = *mItems[static_cast<std::size_t>(index)];
    // Every sub-filter asks which values moved: the flags are read once a block, not once each.
    ReadBlockChanges(source);
    // The usual block, with its owner's hint: as below, each sub-filter's part asked once.
    if (mHintedBlock && static_cast<std::size_t>(index) < mTakingItems.size() && !item.mRefreshAll &&
        item.GetFilter() != nullptr)
    {
        if (mTakingItems[static_cast<std::size_t>(index)] == 0)
        {
            item.FollowEnableAtBlockEnd(source);
            return nullptr;
        }
        if (mScratchListed.size() >= item.mParamMappers.size())
        {
            if (!MapContiguousVariations(item))
                MapHintedVariations(item);
            return &mScratchVariations;
        }
    }
    // A sub-filter the block's changes leave alone stands on its values: no ramp to run. The
    // block's reading already found the sub-filters its flags reach.
    bool takes = false;
    if (mChangesKnown && mTakingKnown && static_cast<std::size_t>(index) < mTakingItems.size())
    {
        takes = mTakingItems[static_cast<std::size_t>(index)] != 0 || item.mRefreshAll || item.GetFilter() == nullptr;
        if (!takes)
            item.FollowEnableAtBlockEnd(source);
    }
    else
    {
        takes = mChangesKnown ? item.TakesChangesFrom(source, mChangedParams) : item.TakesChangesFrom(source);
    }
    if (!takes)
        return nullptr;
    if (mChangesKnown && mTakingKnown && mStoredSource != nullptr && mStoredSource->HasParamsChangeHint() &&
        !item.mRefreshAll && item.GetFilter() != nullptr && mScratchListed.size() >= item.mParamMappers.size())
    {
        if (!MapContiguousVariations(item))
            MapHintedVariations(item);
        return &mScratchVariations;
    }
    // Any parameter flag of the scratch may be set now, whatever a mapping not yet released
    // listed.
    mScratchVariations.ClearParamsChangeHint();
    mScratchHoldsObjects = true;
    mScratchOtherIncrementsClear = false;
    item.MapVariations(source, mChangesKnown ? mStoredSource : nullptr, mScratchVariations);
    mScratchListedCount = -1;
    mScratchObjectFlagsClear = false;
    return &mScratchVariations;
}

void CAggregateFilter::MapHintedVariations(CFilterItem& item) noexcept
{
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    // The flags the last mapping may have set go first: all of them when that is not known.
    CStoredFlags& currentFlags = mScratchVariations.GetCurrentSet().GetFlags(params);
    CStoredFlags& nextFlags = mScratchVariations.GetNextSet().GetFlags(params);
    const int currentCount = currentFlags.GetVector().GetCount();
    const int nextCount = nextFlags.GetVector().GetCount();
    if (mScratchListedCount < 0)
    {
        for (int j = 0; j < currentCount; ++j)
            currentFlags[j].Core::CDirty::ClearDirty();
        for (int j = 0; j < nextCount; ++j)
            nextFlags[j].Core::CDirty::ClearDirty();
    }
    else
    {
        // Both sets in one walk of the last list.
        const int* const last = mScratchListed.data();
        for (int k = 0; k < mScratchListedCount; ++k)
        {
            const int j = last[k];
            if (j < currentCount)
                currentFlags[j].Core::CDirty::ClearDirty();
            if (j < nextCount)
                nextFlags[j].Core::CDirty::ClearDirty();
        }
    }
    // This sub-filter's parameters that the block's flagged inputs drive, listed by the mapping.
    int* listed = mScratchListed.data();
    int count = 0;
    // What MapListedVariations decides: objects are mapped unless neither the sub-filter nor
    // the scratch's flags call for it.
    mScratchHoldsObjects = mScratchHoldsObjects || item.mTakesObjects || !mScratchObjectFlagsClear;
    mScratchObjectFlagsClear =
        item.MapListedVariations(*mStoredSource, mScratchVariations, mChangedParams.data(),
                                 static_cast<int>(mChangedParams.size()), listed, count, mScratchObjectFlagsClear,
                                 mBlockParams, mScratchOtherIncrementsClear);
    mScratchListedCount = count;
    // Whatever the sub-filter is, it may read its variations as its owner's list of what moved.
    mScratchVariations.SetParamsChangeHint(listed, count);
}

bool CAggregateFilter::LeavesSubFilterAlone(int index, const IConstFilterPropertiesVariations& source) noexcept
{
    if (!KnowsBlockChanges(source) || static_cast<std::size_t>(index) >= mTakingItems.size())
        return false;
    return LeavesKnownSubFilterAlone(index);
}

void CAggregateFilter::IndexReaders()
{
    const int items = GetFiltersCount();
    const auto index = [&](SReaders& list, int inputs, auto&& forEachRead) {
        std::vector<std::vector<int>> readers(static_cast<std::size_t>(std::max(inputs, 0)));
        for (int k = 0; k < items; ++k)
            forEachRead(*mItems[static_cast<std::size_t>(k)], [&](int input) {
                if (input < 0 || input >= inputs)
                    return;
                std::vector<int>& of = readers[static_cast<std::size_t>(input)];
                if (of.empty() || of.back() != k)
                    of.push_back(k);
            });
        list.start.assign(1, 0);
        list.readers.clear();
        for (const std::vector<int>& of : readers)
        {
            list.readers.insert(list.readers.end(), of.begin(), of.end());
            list.start.push_back(static_cast<int>(list.readers.size()));
        }
    };
    index(mParamReaders, GetInputParamsInfo().GetCount(), [](const CFilterItem& item, auto&& read) {
        read(item.mEnableParamIndex);
        for (const CFilterParamMapper& mapper : item.mParamMappers)
            read(mapper.sourceIndex);
    });
    index(mPropertyReaders, GetInputPropertiesInfo().GetCount(), [](const CFilterItem& item, auto&& read) {
        for (const int m : item.mPropertiesMap)
            read(m);
    });
    mTakingItems.assign(static_cast<std::size_t>(items), 0);

    // Room for the parameters of the largest sub-filter, listed by a hinted block's mapping.
    std::size_t largest = 0;
    for (int k = 0; k < items; ++k)
    {
        CFilterItem& item = *mItems[static_cast<std::size_t>(k)];
        largest = std::max(largest, item.mParamMappers.size());
        // Whether the sub-filter's parameters read one run of inputs in their order, and the
        // end of the inputs they read.
        item.mContiguousBase = -1;
        item.mSourcesEnd = 0;
        for (const CFilterParamMapper& mapper : item.mParamMappers)
            item.mSourcesEnd = std::max(item.mSourcesEnd, mapper.sourceIndex + 1);
        if (!item.mParamMappers.empty() && item.mParamMappers.front().sourceIndex >= 0)
        {
            const int base = item.mParamMappers.front().sourceIndex;
            bool contiguous = true;
            for (std::size_t j = 0; j < item.mParamMappers.size() && contiguous; ++j)
                contiguous = item.mParamMappers[j].sourceIndex == base + static_cast<int>(j);
            if (contiguous)
                item.mContiguousBase = base;
        }
    }
    mScratchListed.assign(largest, 0);
    mScratchListedCount = -1;
    // Built once per Init and only read by the blocks: no room kept for growth, as every
    // instance holds them.
    for (std::vector<int>* built :
         {&mParamReaders.start, &mParamReaders.readers, &mPropertyReaders.start, &mPropertyReaders.readers})
        built->shrink_to_fit();
}

bool CAggregateFilter::ReadChangedParams(const IConstFilterPropertiesVariations& source) noexcept
{
    const int params = static_cast<int>(EFilterPropertyKind::Params);
    const int properties = static_cast<int>(EFilterPropertyKind::CustomProperties);
    // One cast a block: the sets, their flags and increments are then at hand.
    mStoredSource = AsStoredVariations(source);
    mTakingKnown = false;
    mHintedBlock = false;
    mBlockParams.usual = false;
    if (mStoredSource == nullptr)
        return false;
    const CFilterProperties& currentSet = mStoredSource->GetCurrentSet();
    const CFilterProperties& nextSet = mStoredSource->GetNextSet();
    const CDirtyFlags* current = &currentSet.GetFlags(params);
    const CDirtyFlags* next = &nextSet.GetFlags(params);
    {
        // What each sub-filter's hinted mapping would find of the source's parameters: the
        // source stays as it is through the block.
        const CDynamicParamsValues& currentParams = currentSet.GetParams();
        const CDynamicParamsValues& nextParams = nextSet.GetParams();
        const CFilterPropertiesVariations::CIncrements& increments = mStoredSource->GetIncrementsOf(params);
        const int inputs = static_cast<int>(mChangedParams.size());
        const int count = currentParams.CDynamicParamsValues::GetCount();
        mBlockParams.usual = count == nextParams.CDynamicParamsValues::GetCount() &&
                             increments.GetVector().GetCount() == 1 && current->GetVector().GetCount() >= inputs &&
                             next->GetVector().GetCount() >= inputs &&
                             increments[0].CDynamicParamsValues::GetCount() >= inputs;
        mBlockParams.count = count;
        mBlockParams.values[0] = currentParams.GetData();
        mBlockParams.values[1] = nextParams.GetData();
        mBlockParams.flags[0] = current;
        mBlockParams.flags[1] = next;
        mBlockParams.increments = mBlockParams.usual ? increments[0].GetData() : nullptr;
    }
    const CDirtyFlags* currentProperties = &currentSet.GetFlags(properties);
    const CDirtyFlags* nextProperties = &nextSet.GetFlags(properties);
    std::fill(mChangedParams.begin(), mChangedParams.end(), static_cast<unsigned char>(0));
    std::fill(mTakingItems.begin(), mTakingItems.end(), static_cast<unsigned char>(0));
    // Read as the flags themselves, not through the interface: one plain load each. Flags past
    // this aggregate's own inputs (an outer aggregate's scratch keeps the largest count of its
    // sub-filters) name nothing a sub-filter reads. A flagged input marks its readers.
    const auto read = [&](const CDirtyFlags* flags, const SReaders& readers, unsigned char* changed,
                          const int* hint, int hintCount) {
        const int count = static_cast<int>(readers.start.size()) - 1;
        const int flagged = std::min(flags->GetVector().GetCount(), count);
        const auto take = [&](int i) {
            if (!(*flags)[i].CDirty::IsDirty())
                return;
            if (changed != nullptr)
                changed[i] = 1;
            for (int r = readers.start[static_cast<std::size_t>(i)]; r < readers.start[static_cast<std::size_t>(i) + 1];
                 ++r)
                mTakingItems[static_cast<std::size_t>(readers.readers[static_cast<std::size_t>(r)])] = 1;
        };
        if (hint != nullptr)
        {
            for (int k = 0; k < hintCount; ++k)
                if (hint[k] >= 0 && hint[k] < flagged)
                    take(hint[k]);
        }
        else
            for (int i = 0; i < flagged; ++i)
                take(i);
    };
    const bool indexed = mParamReaders.start.size() == mChangedParams.size() + 1 &&
                         mTakingItems.size() == mItems.size() && !mPropertyReaders.start.empty();
    if (!indexed)
    {
        // Not indexed yet (no Init since building): the parameters alone, for the items to ask.
        const int count = static_cast<int>(mChangedParams.size());
        for (const CDirtyFlags* flags : {current, next})
        {
            const int flagged = std::min(flags->GetVector().GetCount(), count);
            for (int i = 0; i < flagged; ++i)
                if ((*flags)[i].CDirty::IsDirty())
                    mChangedParams[static_cast<std::size_t>(i)] = 1;
        }
        return true;
    }
    // With its owner's hint, only the listed parameters can be flagged in either set: one walk
    // of the hint reads both sets and lists what each sub-filter's flagged inputs drive.
    int hintCount = 0;
    const int* hint = mStoredSource->GetParamsChangeHint(hintCount);
    if (hint != nullptr)
        ReadHintedParams(*current, *next, hint, hintCount);
    else
        for (const CDirtyFlags* flags : {current, next})
            read(flags, mParamReaders, mChangedParams.data(), nullptr, 0);
    for (const CDirtyFlags* flags : {currentProperties, nextProperties})
        read(flags, mPropertyReaders, nullptr, nullptr, 0);
    mTakingKnown = true;
    mHintedBlock = hint != nullptr;
    return true;
}

void CAggregateFilter::ReadHintedParams(const CDirtyFlags& current, const CDirtyFlags& next, const int* hint,
                                        int hintCount) noexcept
{
    const int count = static_cast<int>(mParamReaders.start.size()) - 1;
    const int currentFlagged = std::min(current.GetVector().GetCount(), count);
    const int nextFlagged = std::min(next.GetVector().GetCount(), count);
    const int* const start = mParamReaders.start.data();
    const int* const readers = mParamReaders.readers.data();
    unsigned char* const changed = mChangedParams.data();
    unsigned char* const taking = mTakingItems.data();
    // The flags' storage in locals: the stores below are of bytes, which the compiler must
    // otherwise take to move the vectors' own pointers. Both sets flag every input the usual way.
    const Core::CDirty* const currentAt = currentFlagged > 0 ? &current[0] : nullptr;
    const Core::CDirty* const nextAt = nextFlagged > 0 ? &next[0] : nullptr;
    const unsigned both = static_cast<unsigned>(std::min(currentFlagged, nextFlagged));
    for (int h = 0; h < hintCount; ++h)
    {
        const int i = hint[h];
        bool flagged = false;
        if (static_cast<unsigned>(i) < both)
            flagged = currentAt[i].CDirty::IsDirty() || nextAt[i].CDirty::IsDirty();
        else if (i >= 0)
            flagged = (i < currentFlagged && currentAt[i].CDirty::IsDirty()) ||
                      (i < nextFlagged && nextAt[i].CDirty::IsDirty());
        if (!flagged)
            continue;
        changed[i] = 1;
        const int end = start[i + 1];
        for (int r = start[i]; r < end; ++r)
            taking[readers[r]] = 1;
    }
}

void CAggregateFilter::Reset()
{
    for (const std::unique_ptr<CFilterItem>& item : mItems)
    {
        if (item->mBypassManager)
            item->mBypassManager->Unpark();
        if (IFilter* filter = item->GetFilter())
            filter->Reset();
        if (item->mBypassManager)
            item->mBypassManager->Reset();
    }
}

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo& info)
{
    mProductInfo.CopyFrom(info);
}

void CAggregateFilter::SetProcessInfo(const IProcessInfo& info)
{
    mProcessInfo = CProcessInfo(info);
    mAutomaticLayout = false;
}

void CAggregateFilter::SetFullRefreshWalk(bool full) noexcept
{
    mFullRefreshWalk = full;
    for (const std::unique_ptr<CFilterItem>& item : mItems)
        if (auto* aggregate = dynamic_cast<CAggregateFilter*>(item->GetFilter()))
            aggregate->SetFullRefreshWalk(full);
}

void CAggregateFilter::BuildRefreshPlan()
{
    mRefreshPlanReady = false;
    mParamsRefreshed.clear();
    mObjectsRefreshed.clear();
    for (const std::unique_ptr<CFilterItem>& item : mItems)
    {
        IFilter* filter = item->GetFilter();
        if (filter == nullptr)
            continue;
        // Described or held: either way the sub-filter has something of the kind to refresh.
        if (filter->GetOutputParamsInfo().GetCount() > 0 || filter->GetOutputParamsValues().GetCount() > 0 ||
            filter->GetPrivateOutputParamsInfo().GetCount() > 0 ||
            filter->GetPrivateOutputParamsValues().GetCount() > 0)
            mParamsRefreshed.push_back(filter);
        bool objects = false;
        mObjects.ForEach([&]<class TKind>(TObjectLists<TKind>&, DataModel::TKindTag<TKind>) {
            using CObjects = TFilterObjects<TKind>;
            objects = objects || CObjects::OutputInfos(*filter).GetCount() > 0 ||
                      CObjects::OutputValues(*filter).GetCount() > 0 ||
                      CObjects::OutputDirtyFlags(*filter).GetCount() > 0;
        });
        if (objects)
            mObjectsRefreshed.push_back(filter);
    }

    // An export naming no sub-filter (the aggregate's own) has no source: the full walk skips
    // it as well.
    const auto sourceFilter = [this](const MappedFilterItem& source) -> IFilter* {
        if (source.filterIndex < 0 || source.filterIndex >= GetFiltersCount())
            return nullptr;
        return GetFilterItem(source.filterIndex).GetFilter();
    };
    const auto listParams = [&](const std::vector<MappedFilterItem>& map, const CDynamicParamsValues& values,
                                bool isPrivate, std::vector<CParamSource>& sources) {
        sources.clear();
        const int count = std::min(static_cast<int>(map.size()), values.GetCount());
        for (int i = 0; i < count; ++i)
        {
            const MappedFilterItem& source = map[static_cast<std::size_t>(i)];
            if (const IFilter* filter = sourceFilter(source))
                sources.push_back(CParamSource{
                    isPrivate ? &filter->GetPrivateOutputParamsValues() : &filter->GetOutputParamsValues(), nullptr,
                    source.index, i});
        }
    };
    listParams(mOutputParams.map, mOutputValues, false, mOutputSources);
    listParams(mPrivateOutputParams.map, mPrivateOutputValues, true, mPrivateOutputSources);

    mObjects.ForEach([&]<class TKind>(TObjectLists<TKind>& lists, DataModel::TKindTag<TKind>) {
        using CObjects = TFilterObjects<TKind>;
        using CStoredValues = typename TObjectLists<TKind>::StoredValues;
        lists.sources.clear();
        lists.storedSources.clear();
        const std::vector<MappedFilterItem>& map = lists.outputs.map;
        const int count = std::min(static_cast<int>(map.size()), lists.values.GetCount());
        for (int i = 0; i < count; ++i)
        {
            const MappedFilterItem& source = map[static_cast<std::size_t>(i)];
            IFilter* filter = sourceFilter(source);
            if (filter == nullptr)
                continue;
            const auto& values = CObjects::OutputValues(*filter);
            IDirtyFlags& flags = CObjects::OutputDirtyFlags(*filter);
            // Only the exact types: a derived vector or collection could answer otherwise.
            if constexpr (!std::is_void_v<CStoredValues>)
                if (typeid(values) == typeid(CStoredValues) && typeid(flags) == typeid(CDirtyFlags))
                {
                    lists.storedSources.push_back({&dynamic_cast<const CStoredValues&>(values),
                                                   &dynamic_cast<CDirtyFlags&>(flags), source.index, i});
                    continue;
                }
            lists.sources.push_back({&values, &flags, source.index, i});
        }
        lists.sources.shrink_to_fit();
        lists.storedSources.shrink_to_fit();
    });
    // Read by every refresh, built once per Init: no room kept for growth.
    mParamsRefreshed.shrink_to_fit();
    mObjectsRefreshed.shrink_to_fit();
    mOutputSources.shrink_to_fit();
    mPrivateOutputSources.shrink_to_fit();
    mRefreshPlanReady = true;
}

} // namespace Velmor::Audio::DSP
