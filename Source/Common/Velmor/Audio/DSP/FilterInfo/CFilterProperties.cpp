/*
 * Keeps one value per processor input, in five kinds, each with a change flag that tells a reader
 * which values to take. Resize and SetDefaults prepare the slots, the setters store a value and
 * flag it, CopyDirtyFrom takes flagged values over from another set at the same index, and the
 * ClearDirtyFlags forms end the round. Slots must be sized before an indexed write. Kind numbers
 * double as positions in mFlags: 0 parameters, 1 strings, 2 curves, 3 surfaces, 4 custom
 * properties, and the literal indices below depend on that order.
 */
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"

#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/Core/Ownership/OwnedPtr.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <typeinfo>

namespace Velmor::Audio::DSP
{

namespace
{

// Readers see a const reference while the holder owns the object, so the value lives as long as
// some set still refers to the holder.
template <class I>
using TOwnedItem = Core::MTRefCountItem<const I&, Core::OwnedPtr<I>>;

/** A new holder with a clone of value; empty (null) without a value. */
template <class I>
Core::IRefCountItem<const I&>* NewCloneItem(const I* value)
{
    if (value == nullptr)
        return nullptr;
    // Cloning keeps the holder independent of the processor's own default object. A Clone that
    // answers null leaves the slot empty instead of wrapping a null in a holder.
    I* clone = value->Clone();
    return clone != nullptr ? new TOwnedItem<I>(clone) : nullptr;
}

template <class Items>
void GrowItems(Items& items, int count)
{
    // Growing only: a smaller count is ignored, so items already stored keep their index when a
    // set is reused for a processor with fewer inputs.
    if (count > items.GetCount())
        items.SetCount(count);
}

// Each slot drops its own reference only; a holder that another set shares lives on there.
template <class Items>
void ReleaseItems(Items& items) noexcept
{
    for (int i = 0; i < items.GetCount(); ++i)
        items.GetHolder(i).Reset(nullptr);
}

// Goes through the interfaces, so it works with any implementation of the source. Flags already
// set here stay set, which lets changes from several calls add up until someone clears them.
template <class Items, class SourceItems>
bool ShareDirty(Items& items, const SourceItems& source, const Containers::IVector<Core::IDirty>& sourceFlags,
                Containers::IVector<Core::IDirty>& flags) noexcept
{
    bool copied = false;
    // The smallest of the four counts bounds every access below: with 3 items here and 5 in the
    // source, indices 3 and 4 are skipped even when flagged.
    const int count = std::min({items.GetCount(), source.GetCount(), sourceFlags.GetCount(), flags.GetCount()});
    for (int i = 0; i < count; ++i)
    {
        if (!sourceFlags.GetItem(i).IsDirty())
            continue;
        items.SetValue(i, source.GetValue(i));
        flags.GetItem(i).SetDirty();
        copied = true;
    }
    return copied;
}

/** ShareDirty between two sets' own storage: the same copies and flags, with plain reads. */
template <class Items>
bool ShareStoredDirty(Items& items, const Items& source, const CFilterProperties::CDirtyFlags& sourceFlags,
                      CFilterProperties::CDirtyFlags& flags) noexcept
{
    bool copied = false;
    // Naming the class in the call (Items::, Core::CDirty::) turns virtual dispatch off. That is
    // right only because both sets are known to be exactly CFilterProperties, which AsStored has
    // checked for the source.
    const int count = std::min({items.Items::GetCount(), source.Items::GetCount(), sourceFlags.GetVector().GetCount(),
                                flags.GetVector().GetCount()});
    for (int i = 0; i < count; ++i)
    {
        if (!sourceFlags[i].Core::CDirty::IsDirty())
            continue;
        items.Items::SetValue(i, source.Items::GetValue(i));
        flags[i].Core::CDirty::SetDirty();
        copied = true;
    }
    return copied;
}

} // namespace

const Containers::IVector<Core::IDirty>& CFilterProperties::GetDirtyFlags(int kind) const
{
    // An out-of-range kind gets the set's own mNoFlags, which this class never sizes, so a caller
    // looping over the answer's count does nothing.
    if (kind < 0 || kind >= kFilterPropertyKindsCount)
        return mNoFlags;
    return mFlags[kind];
}

Containers::IVector<Core::IDirty>& CFilterProperties::GetDirtyFlags(int kind)
{
    if (kind < 0 || kind >= kFilterPropertyKindsCount)
        return mNoFlags;
    return mFlags[kind];
}

// Accepts any number, unlike GetFlags, which indexes mFlags without a check.
int CFilterProperties::GetCount(int kind) const noexcept
{
    switch (static_cast<EFilterPropertyKind>(kind))
    {
    case EFilterPropertyKind::Params: return mParams.GetCount();
    case EFilterPropertyKind::Strings: return mStrings.GetCount();
    case EFilterPropertyKind::Curves: return mCurves.GetCount();
    case EFilterPropertyKind::Surfaces: return mSurfaces.GetCount();
    case EFilterPropertyKind::CustomProperties: return mProperties.GetCount();
    }
    return 0;
}

void CFilterProperties::Resize(const IFilter& filter)
{
    Resize(filter.GetInputParamsInfo().GetCount(), filter.GetInputStringsInfo().GetCount(),
           filter.GetInputCurvesInfo().GetCount(), filter.GetInputSurfacesInfo().GetCount(),
           filter.GetInputPropertiesInfo().GetCount());
}

// The argument order must match the kind numbers, because counts is indexed by kind when the flags
// are sized.
void CFilterProperties::Resize(int params, int strings, int curves, int surfaces, int properties)
{
    const int counts[kFilterPropertyKindsCount] = {params, strings, curves, surfaces, properties};
    if (params > mParams.GetCount())
        mParams.SetCount(params);
    GrowItems(mStrings, strings);
    GrowItems(mCurves, curves);
    GrowItems(mSurfaces, surfaces);
    GrowItems(mProperties, properties);
    // Flags are compared with their own count, not the values', so each kind ends with at least as
    // many flags as the processor has inputs. CopyDirtyFrom needs both, as it stops at the shorter
    // one.
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
        if (counts[kind] > mFlags[kind].GetCount())
            mFlags[kind].SetSize(counts[kind], false);
}

void CFilterProperties::SetDefaults(const IFilter& filter)
{
    Resize(filter);
    const IFilter::IParamInfos& params = filter.GetInputParamsInfo();
    // The loops run over the processor's inputs, not this set's slots. If the set was sized for 10
    // parameters and the processor has 6, slots 6 to 9 keep their old values and flags.
    for (int i = 0; i < params.GetCount(); ++i)
        mParams.SetValue(i, params.GetItem(i).GetDefaultValue());
    const IFilter::IStringInfos& strings = filter.GetInputStringsInfo();
    for (int i = 0; i < strings.GetCount(); ++i)
        mStrings.GetHolder(i).Reset(
            new Core::MTRefCountItem<const char*, Core::CCharString>(strings.GetItem(i).GetDefaultValue()));
    // An input without a default function empties its slot, replacing whatever an earlier
    // processor left there.
    const IFilter::ICurveInfos& curves = filter.GetInputCurvesInfo();
    for (int i = 0; i < curves.GetCount(); ++i)
        mCurves.GetHolder(i).Reset(NewCloneItem(curves.GetItem(i).GetDefaultFunction()));
    const IFilter::ISurfaceInfos& surfaces = filter.GetInputSurfacesInfo();
    for (int i = 0; i < surfaces.GetCount(); ++i)
        mSurfaces.GetHolder(i).Reset(NewCloneItem(surfaces.GetItem(i).GetDefaultFunction()));
    const IFilter::IPropertyInfos& properties = filter.GetInputPropertiesInfo();
    for (int i = 0; i < properties.GetCount(); ++i)
        mProperties.GetHolder(i).Reset(NewCloneItem(properties.GetItem(i).GetDefaultValue()));
    const int counts[kFilterPropertyKindsCount] = {params.GetCount(), strings.GetCount(), curves.GetCount(),
                                                   surfaces.GetCount(), properties.GetCount()};
    // Flagging every input, even one whose default equals the old value, makes the next
    // CopyDirtyFrom from this set carry the complete defaults over.
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
        for (int i = 0; i < counts[kind]; ++i)
            mFlags[kind][i].SetDirty();
}

void CFilterProperties::ReleaseValues() noexcept
{
    ReleaseItems(mStrings);
    ReleaseItems(mCurves);
    ReleaseItems(mSurfaces);
    ReleaseItems(mProperties);
}

// Leaves the source's flags alone; whoever owns the source clears them once all readers have taken
// their copy. Values that are not flagged are neither compared nor copied.
bool CFilterProperties::CopyDirtyFrom(const IConstFilterProperties& source) noexcept
{
    bool copied = false;
    const auto kindFlags = [&](EFilterPropertyKind kind) -> const Containers::IVector<Core::IDirty>& {
        return source.GetDirtyFlags(static_cast<int>(kind));
    };
    const Containers::IConstValueVector<double>& params = source.GetParamsValues();
    const Containers::IVector<Core::IDirty>& paramFlags = kindFlags(EFilterPropertyKind::Params);
    // This set's own flag count is part of the minimum because each copied value is also flagged
    // here. The bound holds for the direct reads below too: for a stored source, paramFlags is its
    // mFlags[0].
    const int paramsCount =
        std::min({mParams.GetCount(), params.GetCount(), paramFlags.GetCount(), mFlags[0].GetCount()});
    if (const CFilterProperties* stored = AsStored(source))
    {
        // The usual source (a module's block values) read in its own storage: a plain load per
        // flag and value, as the interface would answer them. This runs every block they move.
        const double* from = stored->mParams.GetData();
        const CDirtyFlags& flags = stored->mFlags[0];
        double* to = mParams.GetData();
        for (int i = 0; i < paramsCount; ++i)
        {
            if (!flags[i].Core::CDirty::IsDirty())
                continue;
            to[i] = from[i];
            mFlags[0][i].Core::CDirty::SetDirty();
            copied = true;
        }
        // The other kinds from the same storage: no call through the interfaces per kind.
        copied = ShareStoredDirty(mStrings, stored->mStrings, stored->mFlags[1], mFlags[1]) || copied;
        // The call stands to the left of || so that it runs even when copied is already true. The
        // other way round, one moved parameter would keep every later kind from being copied.
        copied = ShareStoredDirty(mCurves, stored->mCurves, stored->mFlags[2], mFlags[2]) || copied;
        copied = ShareStoredDirty(mSurfaces, stored->mSurfaces, stored->mFlags[3], mFlags[3]) || copied;
        copied = ShareStoredDirty(mProperties, stored->mProperties, stored->mFlags[4], mFlags[4]) || copied;
        return copied;
    }
    else
        for (int i = 0; i < paramsCount; ++i)
        {
            // Any other type, a derived class included, is read through its virtual functions,
            // since it may answer values its base storage does not hold.
            if (!paramFlags.GetItem(i).IsDirty())
                continue;
            mParams.SetValue(i, params.GetValue(i));
            mFlags[0][i].SetDirty();
            copied = true;
        }
    copied = ShareDirty(mStrings, source.GetStrings(), kindFlags(EFilterPropertyKind::Strings), mFlags[1]) || copied;
    copied = ShareDirty(mCurves, source.GetCurves(), kindFlags(EFilterPropertyKind::Curves), mFlags[2]) || copied;
    copied = ShareDirty(mSurfaces, source.GetSurfaces(), kindFlags(EFilterPropertyKind::Surfaces), mFlags[3]) || copied;
    copied = ShareDirty(mProperties, source.GetCustomProperties(), kindFlags(EFilterPropertyKind::CustomProperties),
                        mFlags[4]) ||
             copied;
    return copied;
}

void CFilterProperties::ClearDirtyFlags() noexcept
{
    // Every block clears both sets: one plain store per flag, not a call through the interface.
    for (CDirtyFlags& flags : mFlags)
    {
        const int count = flags.GetVector().GetCount();
        for (int i = 0; i < count; ++i)
            flags[i].Core::CDirty::ClearDirty();
    }
}

// Parameter flags missing from the list stay set, so the caller must know the list covers all it
// wants cleared. Indices out of range are passed over: with 4 flags and the list {2, 9}, only flag
// 2 is cleared.
void CFilterProperties::ClearDirtyFlags(const int* params, int count) noexcept
{
    CDirtyFlags& paramFlags = mFlags[0];
    const int paramsCount = paramFlags.GetVector().GetCount();
    for (int k = 0; k < count; ++k)
        if (params[k] >= 0 && params[k] < paramsCount)
            paramFlags[params[k]].Core::CDirty::ClearDirty();
    // The list names parameters only, so the other kinds are cleared in full.
    for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
    {
        CDirtyFlags& flags = mFlags[kind];
        const int flagsCount = flags.GetVector().GetCount();
        for (int i = 0; i < flagsCount; ++i)
            flags[i].Core::CDirty::ClearDirty();
    }
}

void CFilterProperties::ClearDirtyFlags(CFilterProperties& first, CFilterProperties& second, const int* params,
                                        int count) noexcept
{
    CDirtyFlags& firstFlags = first.mFlags[0];
    CDirtyFlags& secondFlags = second.mFlags[0];
    const int firstCount = firstFlags.GetVector().GetCount();
    const int secondCount = secondFlags.GetVector().GetCount();
    for (int k = 0; k < count; ++k)
    {
        const int i = params[k];
        if (i < 0)
            continue;
        // Each set is checked against its own count, as the two may differ in size: with 4 and 8
        // flags, index 5 clears a flag in the second set only.
        if (i < firstCount)
            firstFlags[i].Core::CDirty::ClearDirty();
        if (i < secondCount)
            secondFlags[i].Core::CDirty::ClearDirty();
    }
    for (CFilterProperties* set : {&first, &second})
        for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
        {
            CDirtyFlags& flags = set->mFlags[kind];
            const int flagsCount = flags.GetVector().GetCount();
            for (int i = 0; i < flagsCount; ++i)
                flags[i].Core::CDirty::ClearDirty();
        }
}

// Does not check index, which must lie within both the strings and their flags. The text goes into
// a fresh holder because the old one may still be shared with another set; this allocates.
void CFilterProperties::SetString(int index, const char* text)
{
    mStrings.GetHolder(index).Reset(new Core::MTRefCountItem<const char*, Core::CCharString>(text));
    mFlags[1][index].SetDirty();
}

// Ownership of value passes to the new holder, so the caller must neither delete it nor store it a
// second time. The index is not checked here either.
void CFilterProperties::SetCustomProperty(int index, DataModel::Objects::IDynamicPropertyValue* value)
{
    mProperties.GetHolder(index).Reset(
        value != nullptr ? new TOwnedItem<DataModel::Objects::IDynamicPropertyValue>(value) : nullptr);
    // A null value is flagged as well, otherwise a removed property would never reach the sets
    // that copy from this one.
    mFlags[4][index].SetDirty();
}

} // namespace Velmor::Audio::DSP
