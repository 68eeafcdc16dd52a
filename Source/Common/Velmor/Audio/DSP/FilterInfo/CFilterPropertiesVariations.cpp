/*
 * Carries a processor's input values across a block with two value sets whose roles are swapped by
 * mCurrent. New values are written and flagged in the next set, ComputeIncrements turns those
 * flags into per-sample steps, and ApplyChanges commits them, swaps the roles and empties the
 * increments. Storage is sized beforehand by Resize or SetDefaults, so that the block calls can
 * reuse it. An optional hint lists the parameters that may be flagged and shortens the parameter
 * walks; it lasts until ApplyChanges at the latest.
 */
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"

#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Velmor::Audio::DSP
{

namespace
{

/** Entry 0 of increments, with room for count values; false when it cannot be had (only when the
    variations were never sized, which allocates here instead of writing out of bounds). */
bool PrepareFirstEntry(CFilterPropertiesVariations::CIncrements& increments, int count)
{
    if (!increments.SetSize(1, false))
        return false;
    CDynamicParamsValues& entry = increments[0];
    return entry.GetCount() >= count || entry.SetCount(count);
}

// Unlike CopyDirtyFrom it sets no flags in the target, which is about to become the next set and
// has to start without any.
template <class Items, class SourceItems>
void ShareFlagged(Items& current, const SourceItems& next, const CFilterProperties::CDirtyFlags& flags) noexcept
{
    const int count = std::min({current.GetCount(), next.GetCount(), flags.GetVector().GetCount()});
    for (int i = 0; i < count; ++i)
        if (flags[i].Core::CDirty::IsDirty())
            current.SetValue(i, next.GetValue(i));
}

} // namespace

const IConstFilterPropertiesVariations::IIncrements& CFilterPropertiesVariations::GetIncrements(int kind) const
{
    if (kind < 0 || kind >= kFilterPropertyKindsCount)
        return mNoIncrements;
    return mIncrements[kind];
}

void CFilterPropertiesVariations::Resize(const IFilter& filter, int entries)
{
    mSets[0].Resize(filter);
    mSets[1].Resize(filter);
    // A hint's indices were made for the old inputs, and newly added flags are not known to be
    // clear, so both pieces of knowledge are dropped.
    mHint.valid = false;
    mHint.cleared = false;
    ReserveIncrements(entries);
}

void CFilterPropertiesVariations::SetDefaults(const IFilter& filter, int entries)
{
    mSets[0].SetDefaults(filter);
    mSets[1].SetDefaults(filter);
    // Only the next set is cleared. The current set stays fully flagged, so a processor reading it
    // sees every input as changed, while ComputeIncrements finds nothing to ramp.
    GetNextSet().ClearDirtyFlags();
    mHint.valid = false;
    mHint.cleared = false;
    ReserveIncrements(entries);
}

void CFilterPropertiesVariations::ClearCurrentFlags() noexcept
{
    // With a hint no unlisted parameter can be flagged, so clearing the listed ones is enough. The
    // hint stays valid afterwards.
    if (mHint.valid)
        GetCurrentSet().ClearDirtyFlags(mHint.indices, mHint.count);
    else
        GetCurrentSet().ClearDirtyFlags();
}

void CFilterPropertiesVariations::ReserveIncrements(int entries)
{
    // At least one entry, because ComputeIncrements writes entry 0 even if the caller reserves
    // none.
    const int count = std::max(entries, 1);
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
    {
        CIncrements& increments = mIncrements[kind];
        if (count > increments.GetCapacity())
            increments.SetSize(count, false);
        increments.SetSize(count, false);
        // The larger of the two sets decides, as either one can be the next set when increments
        // are computed.
        const int values = std::max(mSets[0].GetCount(kind), mSets[1].GetCount(kind));
        for (int i = 0; i < count; ++i)
            if (increments[i].GetCount() < values)
                increments[i].SetCount(values);
        // Back to no active entries: a count of 0 is how readers see that nothing moves. The block
        // calls rely on the entries keeping their size, so that PrepareFirstEntry finds entry 0
        // large enough.
        increments.SetSize(0, false);
    }
}

void CFilterPropertiesVariations::ReleaseValues() noexcept
{
    mSets[0].ReleaseValues();
    mSets[1].ReleaseValues();
}

int CFilterPropertiesVariations::ComputeIncrements(int n,
                                                   const Containers::IConstValueVector<double>* maxSlopes) noexcept
{
    int heldBack = 0;
    // The share of a change that falls on one sample, 0.25 for n = 4. An empty block gives 0
    // rather than a division by zero.
    const double step = n > 0 ? 1.0 / n : 0.0;
    CFilterProperties& current = GetCurrentSet();
    CFilterProperties& next = GetNextSet();

    // Parameters ramp linearly from the current to the next value. The sets' own storage is
    // read and written directly: this runs every block that anything moves in.
    {
        CIncrements& increments = mIncrements[0];
        const CFilterProperties::CDirtyFlags& flags = next.GetFlags(0);
        const int count =
            std::min({current.GetParams().GetCount(), next.GetParams().GetCount(), flags.GetVector().GetCount()});
        bool any = false;
        if (PrepareFirstEntry(increments, count))
        {
            double* entry = increments[0].GetData();
            const double* from = current.GetParams().GetData();
            double* to = next.GetParams().GetData();
            const int slopes = maxSlopes != nullptr ? maxSlopes->GetCount() : 0;
            // The hand-over's limits are plain values: read in place, not a call per parameter.
            // Exactly that type, so its complete object is the one found without a search.
            const double* slopeValues =
                maxSlopes != nullptr && typeid(*maxSlopes) == typeid(CParamsValues)
                    ? static_cast<const CParamsValues*>(dynamic_cast<const void*>(maxSlopes))->GetData()
                    : nullptr;
            // Without a limit, 0 to 1 over 4 samples gives an increment of 0.25. With a slope of
            // 0.1 the increment becomes 0.1, the next value is rewritten to 0.4 and the parameter
            // counts as held back. The target 1 is then gone from the next set, so the owner has
            // to write it again for the ramp to go on.
            auto compute = [&](int i) noexcept {
                any = true;
                double increment = (to[i] - from[i]) * step;
                // A parameter beyond the end of the limits gets 0 and so is not limited.
                const double slope =
                    i < slopes ? (slopeValues != nullptr ? slopeValues[i] : maxSlopes->GetValue(i)) : 0.0;
                if (slope != 0.0 && slope < std::fabs(increment))
                {
                    increment = increment < 0.0 ? -slope : slope;
                    to[i] = from[i] + increment * n;
                    ++heldBack;
                }
                entry[i] = increment;
            };
            // The hinted walk visits listed indices only, so the entry is filled with 0 first;
            // otherwise the rest would still hold increments of an earlier block.
            if (mHint.valid)
            {
                // Only the listed parameters can be flagged (each listed once).
                std::fill(entry, entry + count, 0.0);
                for (int k = 0; k < mHint.count; ++k)
                {
                    const int i = mHint.indices[k];
                    if (i >= 0 && i < count && flags[i].Core::CDirty::IsDirty())
                        compute(i);
                }
            }
            else
                for (int i = 0; i < count; ++i)
                {
                    if (flags[i].Core::CDirty::IsDirty())
                        compute(i);
                    else
                        entry[i] = 0.0;
                }
        }
        // Covers both no flagged parameter and no entry to write to. In the second case
        // ApplyChanges still commits the values, just without a ramp.
        if (!any)
            increments.SetSize(0, false);
    }

    // The other kinds only mark which items change within the block.
    for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
    {
        CIncrements& increments = mIncrements[kind];
        const CFilterProperties::CDirtyFlags& flags = next.GetFlags(kind);
        const int count = std::min(next.GetCount(kind), flags.GetVector().GetCount());
        // Mostly nothing of the kind moves: no entry to prepare then.
        int first = 0;
        while (first < count && !flags[first].Core::CDirty::IsDirty())
            ++first;
        if (first == count)
        {
            // The count is tested first to spare the call in the usual case of a kind that is
            // already empty.
            if (increments.GetCount() != 0)
                increments.SetSize(0, false);
            continue;
        }
        bool any = false;
        if (PrepareFirstEntry(increments, count))
        {
            double* entry = increments[0].GetData();
            // Starts at 0 rather than at first, because the slots before it may hold values of an
            // earlier block and need their 0 too.
            for (int i = 0; i < count; ++i)
            {
                const bool dirty = flags[i].Core::CDirty::IsDirty();
                // These items cannot be interpolated, so the step is only a non-zero mark, for
                // example 0.25 in a block of 4 samples.
                entry[i] = dirty ? step : 0.0;
                any = any || dirty;
            }
        }
        if (!any)
            increments.SetSize(0, false);
    }
    return heldBack;
}

// The flagged values are copied before the swap so that both sets agree on them afterwards. Say
// set 0 is current and parameter 3 is flagged as 0.5 in set 1: set 0 receives 0.5, set 1 becomes
// current, and set 0 is the new next set with nothing left to catch up on.
void CFilterPropertiesVariations::ApplyChanges(bool clearCurrentFlags) noexcept
{
    CFilterProperties& current = GetCurrentSet();
    const CFilterProperties& next = GetNextSet();
    {
        const CFilterProperties::CDirtyFlags& flags = next.GetFlags(0);
        const int count =
            std::min({current.GetParams().GetCount(), next.GetParams().GetCount(), flags.GetVector().GetCount()});
        double* to = current.GetParams().GetData();
        const double* from = next.GetParams().GetData();
        if (mHint.valid)
            for (int k = 0; k < mHint.count; ++k)
            {
                const int i = mHint.indices[k];
                if (i >= 0 && i < count && flags[i].Core::CDirty::IsDirty())
                    to[i] = from[i];
            }
        else
            for (int i = 0; i < count; ++i)
                if (flags[i].Core::CDirty::IsDirty())
                    to[i] = from[i];
    }
    ShareFlagged(current.GetStrings(), next.GetStrings(), next.GetFlags(1));
    ShareFlagged(current.GetCurves(), next.GetCurves(), next.GetFlags(2));
    ShareFlagged(current.GetSurfaces(), next.GetSurfaces(), next.GetFlags(3));
    ShareFlagged(current.GetCustomProperties(), next.GetCustomProperties(), next.GetFlags(4));

    // From here GetCurrentSet answers the former next set, whose flags still mark what this block
    // changed; the local references keep naming the sets by their old roles.
    mCurrent = 1 - mCurrent;
    if (mHint.valid)
    {
        if (clearCurrentFlags)
            CFilterProperties::ClearDirtyFlags(GetCurrentSet(), GetNextSet(), mHint.indices, mHint.count);
        else
            GetNextSet().ClearDirtyFlags(mHint.indices, mHint.count);
    }
    else
    {
        if (clearCurrentFlags)
            GetCurrentSet().ClearDirtyFlags();
        // The former current set may carry flags kept by an earlier call. Left in place, they
        // would look like new changes to the next ComputeIncrements.
        GetNextSet().ClearDirtyFlags();
    }
    // Has to follow the clearing above, which still walks the hint's indices.
    mHint.valid = false;
    // Keeping the current flags leaves some possibly set, so the flags count as cleared only when
    // both sets were done.
    mHint.cleared = clearCurrentFlags;
    for (CIncrements& increments : mIncrements)
        if (increments.GetCount() != 0)
            increments.SetSize(0, false);
}

// Works from the end and stops at the first entry with a non-zero value, so the remaining entries
// keep their positions: single-value entries 0, 0.2, 0 shrink to 0, 0.2. An entry without values
// counts as zero, and if all are zero none stays.
void CFilterPropertiesVariations::TrimZeroIncrements(CIncrements& increments) noexcept
{
    int count = increments.GetCount();
    while (count > 0)
    {
        const CDynamicParamsValues& last = increments[count - 1];
        bool zero = true;
        for (int i = 0; i < last.GetCount() && zero; ++i)
            zero = last.GetValue(i) == 0.0;
        if (!zero)
            break;
        --count;
    }
    increments.SetSize(count, false);
}

} // namespace Velmor::Audio::DSP
