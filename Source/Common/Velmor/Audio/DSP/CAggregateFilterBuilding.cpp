// The building operations of CAggregateFilter: adding sub-filters and choosing which of their
// inputs and outputs the aggregate shows.

#include "Velmor/Audio/DSP/CAggregateFilter.h"

#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CNamedObjectsFactoryAggregate.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmor::Audio::DSP
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;

namespace
{

/** Makes room for one more description in own; false when it cannot grow. */
template <class T, class I>
bool GrowByOne(TDescriptions<T, I>& own)
{
    // By half again: each reallocation deep-copies every description, so growing by one made
    // building a chain of a few hundred parameters quadratic.
    own.GetVector().GetGrowthStrategy().SetStep(std::max(4, own.GetCount() / 2));
    // Only one description is added here; the step governs the storage. With 100 descriptions the
    // step is 50, with 3 it is the minimum of 4.
    return own.SetSize(own.GetCount() + 1, false);
}

/** Appends a copy of info to own and answers its index there. */
template <class T, class I>
int AppendCopy(TDescriptions<T, I>& own, const I& info)
{
    // Read before growing, because the old count is the position of the new entry.
    const int index = own.GetCount();
    GrowByOne(own);
    own[index].CopyFrom(info);
    return index;
}

// Joins the three parts, reading a null part as empty because a std::string must not be built from
// a null pointer. "Low ", "Gain" and null give "Low Gain".
std::string ComposeName(const char* prefix, const char* name, const char* suffix)
{
    std::string composed = prefix != nullptr ? prefix : "";
    composed += name != nullptr ? name : "";
    composed += suffix != nullptr ? suffix : "";
    return composed;
}

} // namespace

// Null has two causes: there is no item, or the last item was added with a null filter. The export
// methods therefore need only one test for both.
IFilter* CAggregateFilter::GetLastFilter() noexcept
{
    CFilterItem* item = GetLastItem();
    return item != nullptr ? item->GetFilter() : nullptr;
}

// Appends an item and makes it the target of every "last filter" method, so a sub-filter's
// parameters, outputs and enabling are set up before the next call. A null filter still takes a
// position and returns its index, but changes neither the scratch values nor the layout.
int CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
    const int index = GetFiltersCount();
    // The plan is dropped whenever what it could cover changes: here for a new item, and in the
    // output exports after the map grows. New code that alters items or output maps needs the same
    // call.
    DropRefreshPlan();
    mItems.push_back(std::make_unique<CFilterItem>());
    mItems.back()->SetFilter(filter, owned);
    if (filter == nullptr)
        return index;

    mScratchValues.Resize(*filter);

    if (mAutomaticLayout)
    {
        // The default layout widens to cover every sub-filter's default layout.
        const IProcessInfo& info = filter->GetProcessInfo();
        // Counts only grow. If the aggregate shows 2 inputs and 2 outputs and the new sub-filter
        // has 1 and 6, the result is 2 and 6.
        const int inputs = info.GetInputs().GetCount();
        const int outputs = info.GetOutputs().GetCount();
        if (inputs > mProcessInfo.GetInputInfos().GetCount())
            mProcessInfo.GetInputInfos().SetSize(inputs, false);
        if (outputs > mProcessInfo.GetOutputInfos().GetCount())
            mProcessInfo.GetOutputInfos().SetSize(outputs, false);
    }
    return index;
}

// Creates an on/off parameter described by the aggregate itself and ties the last item to it. The
// result is the parameter's index in mInputParams, or -1 when there is no item, the item already
// has an enable parameter, or the description cannot be added.
int CAggregateFilter::AddFilterEnableParam(const char* name, bool defaultOn,
                                           const Runtime::IClonableNamedObjectsFactory* metadata)
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr || item->mEnableParamIndex != -1)
        return -1;
    // Two different indexes: mInputParams also lists descriptions that stay in sub-filters, so it
    // can be longer than mOwnParams. With three such entries and one own description, index is 4
    // and own is 1.
    const int index = mInputParams.GetCount();
    const int own = mOwnParams.GetCount();
    if (!GrowByOne(mOwnParams))
        return -1;
    // Taken after the growth, since a reallocation would leave an earlier reference dangling.
    CParamInfo& info = mOwnParams[own];
    info.SetName(name);
    info.SetMinValue(0.0);
    info.SetDefaultValue(defaultOn ? 1.0 : 0.0);
    info.SetMaxValue(1.0);
    info.SetType(DataModel::Objects::EParamType::Boolean);
    info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0), true);
    if (metadata != nullptr)
        info.SetMetadata(metadata);
    mInputParams.Add(mOwnParams, own);
    item->mEnableParamIndex = index;
    item->EnsureBypassManager();
    return index;
}

// Ties the last item to a parameter that already exists, so several sub-filters can follow one
// parameter, each with its own test. paramIndex must be an index in mInputParams, such as AddParam
// returns; it is stored without a check. An item that already has an enable parameter keeps it.
void CAggregateFilter::SetFilterEnableParam(int paramIndex, EnableTest test)
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr || item->mEnableParamIndex != -1)
        return;
    item->mEnableParamIndex = paramIndex;
    item->mEnableTest = test;
    item->EnsureBypassManager();
}

void CAggregateFilter::BypassLastFilter()
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr)
        return;
    // The manager is made on demand, so this works for an item that has no enable parameter.
    item->EnsureBypassManager().SetBypass(true);
}

// Adds a parameter that belongs to the aggregate alone. No mapper is pointed at it, so it drives
// no sub-filter parameter; its index can be handed to SetFilterEnableParam.
int CAggregateFilter::AddParam(const IConstParamInfo& info)
{
    const int index = mInputParams.GetCount();
    mInputParams.Add(mOwnParams, AppendCopy(mOwnParams, info));
    return index;
}

// Replaces the aggregate's own descriptions with an equal table held elsewhere, which must outlive
// its use here. Name, type, range and default are compared position by position; metadata and
// value text are not, so the caller must make sure they agree. On false nothing has changed.
bool CAggregateFilter::ShareOwnParamsInfo(const CParamInfos& table)
{
    // Sharing the list with itself would free the very descriptions the entries refer to. Equal
    // counts matter because entries keep their positions and only change their list.
    if (&table == &mOwnParams || table.GetCount() != mOwnParams.GetCount())
        return false;
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const IConstParamInfo& shared = table[i];
        const IConstParamInfo& own = mOwnParams[i];
        // One side is wrapped in a string_view so that the characters are compared and not the
        // pointers.
        if (std::string_view(shared.GetName()) != own.GetName() || shared.GetType() != own.GetType() ||
            shared.GetMinValue() != own.GetMinValue() || shared.GetMaxValue() != own.GetMaxValue() ||
            shared.GetDefaultValue() != own.GetDefaultValue())
            return false;
    }
    // Entries must move to the table before mOwnParams is emptied, or they would refer to
    // positions that no longer exist.
    const std::vector<std::pair<const IParamInfos*, const IParamInfos*>> pairs{{&mOwnParams, &table}};
    RepointParams(pairs);
    // Freed, not only emptied: the storage is what the sharing saves.
    mOwnParams.SetSize(0, true);
    // Undoes the large step left by GrowByOne, which sets its own again if a description is added
    // later.
    mOwnParams.GetVector().GetGrowthStrategy().SetStep(1);
    return true;
}

// The counterpart of ShareOwnParamsInfo for output curves. Only count and names are compared, so
// the caller answers for the rest of each description.
bool CAggregateFilter::ShareOwnOutputCurvesInfo(const CCurveInfos& table)
{
    TObjectLists<DataModel::CCurveKind>& curves = Lists<DataModel::CCurveKind>();
    if (&table == &curves.own || table.GetCount() != curves.own.GetCount())
        return false;
    for (int i = 0; i < table.GetCount(); ++i)
        if (std::string_view(table[i].GetName()) != curves.own[i].GetName())
            return false;
    // Entries that refer to a sub-filter's description keep their source; only those from the own
    // list move, each at an unchanged position.
    for (int i = 0; i < curves.outputs.infos.GetCount(); ++i)
        if (curves.outputs.infos.GetEntry(i).source == &curves.own)
            curves.outputs.infos.SetSource(i, table);
    curves.own.SetSize(0, true);
    curves.own.GetVector().GetGrowthStrategy().SetStep(1);
    return true;
}

// With info, the entry refers to an own copy of it; without, it refers directly to the source's
// description, which costs no storage but needs the source to stay alive.
int CAggregateFilter::AppendInputParam(const IParamInfos& source, int sourceIndex, const IConstParamInfo* info)
{
    const int index = mInputParams.GetCount();
    if (info != nullptr)
        mInputParams.Add(mOwnParams, AppendCopy(mOwnParams, *info));
    else
        mInputParams.Add(source, sourceIndex);
    return index;
}

// Adds one entry to the aggregate's parameters and points the sub-filter's mapper at it, with
// scale 1 and offset 0 so the value passes unchanged. Bad indexes and items without a filter give
// -1 before anything is touched.
int CAggregateFilter::ExportFilterParam(int itemIndex, int paramIndex, const IConstParamInfo* info)
{
    if (itemIndex < 0 || itemIndex >= GetFiltersCount())
        return -1;
    CFilterItem& item = GetFilterItem(itemIndex);
    IFilter* filter = item.GetFilter();
    if (filter == nullptr || paramIndex < 0 || paramIndex >= filter->GetInputParamsInfo().GetCount())
        return -1;
    const int index = AppendInputParam(filter->GetInputParamsInfo(), paramIndex, info);
    // A later export of the same parameter takes over: the earlier entry then drives nothing.
    item.mParamMappers[static_cast<std::size_t>(paramIndex)] = CFilterParamMapper{index, 1.0, 0.0};
    // Both values are reset wherever a mapper changes: here, in the renaming overload and in
    // SetLastFilterParamValue. New code that writes to mParamMappers must do so too.
    item.mContiguousBase = -1;
    item.mSourcesEnd = -1;
    return index;
}

// Fills copy from info, then adds the metadata and the composed name. The order matters: CopyFrom
// brings in info's own name and metadata, so it has to come first.
void CAggregateFilter::MakeNamedCopy(CParamInfo& copy, const IConstParamInfo& info, const char* prefix,
                                     const char* suffix, const Runtime::IClonableNamedObjectsFactory* metadata)
{
    copy.CopyFrom(info);
    if (metadata != nullptr)
    {
        if (const Runtime::IClonableNamedObjectsFactory* existing = copy.GetMetadata())
        {
            // The given metadata is asked first, the description's own after it.
            auto* joined = new DataModel::Objects::CNamedObjectsFactoryAggregate();
            joined->Add(metadata->Clone());
            joined->Add(existing->Clone());
            // existing belongs to copy and is replaced by this call, so it had to be cloned into
            // joined beforehand.
            copy.AttachMetadata(joined, true);
        }
        else
        {
            copy.SetMetadata(metadata);
        }
    }
    copy.SetName(ComposeName(prefix, info.GetName(), suffix).c_str());
}

int CAggregateFilter::ExportFilterParam(int itemIndex, int paramIndex, const char* prefix, const char* suffix,
                                        const Runtime::IClonableNamedObjectsFactory* metadata)
{
    if (itemIndex < 0 || itemIndex >= GetFiltersCount())
        return -1;
    const IFilter* filter = GetFilterItem(itemIndex).GetFilter();
    if (filter == nullptr || paramIndex < 0 || paramIndex >= filter->GetInputParamsInfo().GetCount())
        return -1;
    // With nothing to change, the typed null selects the overload that refers to the sub-filter's
    // description without a copy. An empty string is not null, so passing "" still makes an own
    // copy.
    if (prefix == nullptr && suffix == nullptr && metadata == nullptr)
        return ExportFilterParam(itemIndex, paramIndex, static_cast<const IConstParamInfo*>(nullptr));
    // Made in place: a copy made first and copied in cloned every metadata object twice.
    const int own = mOwnParams.GetCount();
    if (!GrowByOne(mOwnParams))
        return -1;
    MakeNamedCopy(mOwnParams[own], filter->GetInputParamsInfo().GetItem(paramIndex), prefix, suffix, metadata);
    const int index = mInputParams.GetCount();
    mInputParams.Add(mOwnParams, own);
    // A later export of the same parameter takes over: the earlier entry then drives nothing.
    GetFilterItem(itemIndex).mParamMappers[static_cast<std::size_t>(paramIndex)] = CFilterParamMapper{index, 1.0, 0.0};
    GetFilterItem(itemIndex).mContiguousBase = -1;
    GetFilterItem(itemIndex).mSourcesEnd = -1;
    return index;
}

int CAggregateFilter::ExportLastFilterParam(int paramIndex, const IConstParamInfo* info)
{
    if (mItems.empty())
        return -1;
    return ExportFilterParam(GetFiltersCount() - 1, paramIndex, info);
}

int CAggregateFilter::ExportLastFilterParam(int paramIndex, const char* prefix, const char* suffix,
                                            const Runtime::IClonableNamedObjectsFactory* metadata)
{
    if (mItems.empty())
        return -1;
    return ExportFilterParam(GetFiltersCount() - 1, paramIndex, prefix, suffix, metadata);
}

// Exports in the sub-filter's order and returns the index of the last one. With 5 parameters
// present and 3 exported, they become 5, 6 and 7, and the result is 7. A sub-filter without
// parameters gives -1.
int CAggregateFilter::ExportLastFilterParams(const char* prefix, const char* suffix,
                                             const Runtime::IClonableNamedObjectsFactory* metadata)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr || filter->GetInputParamsInfo().GetCount() == 0)
        return -1;
    int last = -1;
    for (int j = 0; j < filter->GetInputParamsInfo().GetCount(); ++j)
        last = ExportLastFilterParam(j, prefix, suffix, metadata);
    return last;
}

// Fixes a sub-filter parameter at a constant: with scale 0 the mapped input no longer counts and
// the offset alone remains, so 0.25 stays 0.25. Exporting the parameter afterwards overwrites
// this. Unlike the exports, it returns the item's index, not a parameter's.
int CAggregateFilter::SetLastFilterParamValue(int paramIndex, double value)
{
    CFilterItem* item = GetLastItem();
    if (item == nullptr || paramIndex < 0 || paramIndex >= static_cast<int>(item->mParamMappers.size()))
        return -1;
    CFilterParamMapper& mapper = item->mParamMappers[static_cast<std::size_t>(paramIndex)];
    mapper.offset = value;
    mapper.scale = 0.0;
    item->mContiguousBase = -1;
    item->mSourcesEnd = -1;
    return GetFiltersCount() - 1;
}

int CAggregateFilter::ExportLastFilterProperty(int propertyIndex, const IConstCustomPropertyInfo* info)
{
    CFilterItem* item = GetLastItem();
    IFilter* filter = GetLastFilter();
    // Testing filter also covers item, since GetLastFilter is null when there is no item.
    if (filter == nullptr || propertyIndex < 0 || propertyIndex >= filter->GetInputPropertiesInfo().GetCount())
        return -1;
    const int index = mInputProperties.GetCount();
    if (info != nullptr)
    {
        auto& own = Lists<DataModel::CCustomPropertyKind>().own;
        mInputProperties.Add(own, AppendCopy(own, *info));
    }
    else
        mInputProperties.Add(filter->GetInputPropertiesInfo(), propertyIndex);
    // Properties have no scale or offset, so the map holds just the aggregate's index.
    item->mPropertiesMap[static_cast<std::size_t>(propertyIndex)] = index;
    return index;
}

int CAggregateFilter::ExportLastFilterProperties(const char* prefix, const char* suffix)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr)
        return -1;
    int last = -1;
    for (int j = 0; j < filter->GetInputPropertiesInfo().GetCount(); ++j)
    {
        if (prefix == nullptr && suffix == nullptr)
        {
            last = ExportLastFilterProperty(j);
            continue;
        }
        const IConstCustomPropertyInfo& info = filter->GetInputPropertiesInfo().GetItem(j);
        CCustomPropertyInfo copy;
        copy.CopyFrom(info);
        copy.SetName(ComposeName(prefix, info.GetName(), suffix).c_str());
        // The local copy may end with this pass, because the call stores its own copy of it.
        last = ExportLastFilterProperty(j, &copy);
    }
    return last;
}

// Serves both the public and the private outputs; list, values and privateList must belong to the
// same kind. Description, map entry and value are added together, so position n means the same
// output in all three.
int CAggregateFilter::ExportOutputParam(TOutputList<IConstParamInfo>& list, CDynamicParamsValues& values,
                                        bool privateList, int index, const IConstParamInfo* info)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr)
        return -1;
    const IParamInfos& infos = privateList ? filter->GetPrivateOutputParamsInfo() : filter->GetOutputParamsInfo();
    if (index < 0 || index >= infos.GetCount())
        return -1;
    const int n = list.infos.GetCount();
    if (info != nullptr)
        list.infos.Add(mOwnParams, AppendCopy(mOwnParams, *info));
    else
        list.infos.Add(infos, index);
    // The value always comes from the sub-filter, whatever the description.
    list.map.push_back(MappedFilterItem{GetFiltersCount() - 1, index});
    DropRefreshPlan();
    values.SetCount(n + 1);
    // A defined starting value; the sub-filter's current one is not read here.
    values.SetValue(n, 0.0);
    return n;
}

int CAggregateFilter::ExportLastFilterOutputParam(int index, const IConstParamInfo* info)
{
    return ExportOutputParam(mOutputParams, mOutputValues, false, index, info);
}

int CAggregateFilter::ExportLastFilterPrivateOutputParam(int index, const IConstParamInfo* info)
{
    return ExportOutputParam(mPrivateOutputParams, mPrivateOutputValues, true, index, info);
}

int CAggregateFilter::ExportLastFilterOutputParams(const char* prefix, const char* suffix)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr)
        return -1;
    int last = -1;
    for (int j = 0; j < filter->GetOutputParamsInfo().GetCount(); ++j)
    {
        if (prefix == nullptr && suffix == nullptr)
            last = ExportLastFilterOutputParam(j);
        else
        {
            CParamInfo copy;
            // The null adds no metadata beyond what the description already has.
            MakeNamedCopy(copy, filter->GetOutputParamsInfo().GetItem(j), prefix, suffix, nullptr);
            last = ExportLastFilterOutputParam(j, &copy);
        }
    }
    return last;
}

int CAggregateFilter::ExportLastFilterPrivateOutputParams(const char* prefix, const char* suffix)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr)
        return -1;
    int last = -1;
    for (int j = 0; j < filter->GetPrivateOutputParamsInfo().GetCount(); ++j)
    {
        if (prefix == nullptr && suffix == nullptr)
            last = ExportLastFilterPrivateOutputParam(j);
        else
        {
            CParamInfo copy;
            MakeNamedCopy(copy, filter->GetPrivateOutputParamsInfo().GetItem(j), prefix, suffix, nullptr);
            last = ExportLastFilterPrivateOutputParam(j, &copy);
        }
    }
    return last;
}

// Adds a curve to four parallel lists: descriptions, map, values and dirty flags. Unlike an output
// parameter, it takes over the sub-filter's present value and pending change at once.
int CAggregateFilter::ExportLastFilterOutputCurve(int index, const IConstCurveInfo* info)
{
    IFilter* filter = GetLastFilter();
    if (filter == nullptr || index < 0 || index >= filter->GetOutputCurvesInfo().GetCount())
        return -1;
    TObjectLists<DataModel::CCurveKind>& curves = Lists<DataModel::CCurveKind>();
    const int n = curves.outputs.infos.GetCount();
    if (info != nullptr)
        curves.outputs.infos.Add(curves.own, AppendCopy(curves.own, *info));
    else
        curves.outputs.infos.Add(filter->GetOutputCurvesInfo(), index);
    curves.outputs.map.push_back(MappedFilterItem{GetFiltersCount() - 1, index});
    DropRefreshPlan();
    curves.values.SetCount(n + 1);
    curves.flags.SetSize(n + 1, false);
    // The new flag starts clean, so only a change pending in the sub-filter can mark it.
    curves.flags[n].ClearDirty();
    const Containers::IConstValueVector<const Math::IFunction&>& values = filter->GetOutputCurvesValues();
    // Values and flags are each checked against their own count, because the earlier check covered
    // only the descriptions.
    if (index < values.GetCount())
        curves.values.SetValue(n, values.GetValue(index));
    IDirtyFlags& flags = filter->GetOutputCurvesDirtyFlags();
    if (index < flags.GetCount() && flags.GetItem(index).IsDirty())
    {
        curves.flags[n].SetDirty();
        // The pending change moves to the aggregate's flag, so it is not left waiting in the
        // sub-filter as well.
        flags.GetItem(index).ClearDirty();
    }
    return n;
}

int CAggregateFilter::ExportLastFilterOutputCurves(const char* prefix, const char* suffix)
{
    const IFilter* filter = GetLastFilter();
    if (filter == nullptr)
        return -1;
    int last = -1;
    for (int j = 0; j < filter->GetOutputCurvesInfo().GetCount(); ++j)
    {
        if (prefix == nullptr && suffix == nullptr)
        {
            last = ExportLastFilterOutputCurve(j);
            continue;
        }
        const IConstCurveInfo& info = filter->GetOutputCurvesInfo().GetItem(j);
        CCurveInfo copy;
        copy.CopyFrom(info);
        copy.SetName(ComposeName(prefix, info.GetName(), suffix).c_str());
        last = ExportLastFilterOutputCurve(j, &copy);
    }
    return last;
}

// Adds a curve that no sub-filter supplies. Its value starts as the description's default
// function, and it is marked dirty so that this first value counts as a change.
int CAggregateFilter::AddOutputCurve(const IConstCurveInfo& info)
{
    TObjectLists<DataModel::CCurveKind>& curves = Lists<DataModel::CCurveKind>();
    const int n = curves.outputs.infos.GetCount();
    curves.outputs.infos.Add(curves.own, AppendCopy(curves.own, info));
    // The entry of -1 stands for no sub-filter and keeps the map in step with the descriptions;
    // without it, curves added later would be looked up one position off.
    curves.outputs.map.push_back(MappedFilterItem{-1, -1});
    DropRefreshPlan();
    curves.values.SetCount(n + 1);
    curves.flags.SetSize(n + 1, false);
    curves.values.SetPointer(n, info.GetDefaultFunction());
    curves.flags[n].SetDirty();
    return n;
}

} // namespace Velmor::Audio::DSP
