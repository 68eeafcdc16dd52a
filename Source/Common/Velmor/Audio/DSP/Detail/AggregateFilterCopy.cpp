// Copying an aggregate: the sub-filters are cloned and every exported list is re-pointed from the
// original's descriptions to the copy's.
#include "Velmor/Audio/DSP/CAggregateFilter.h"

#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmor::Audio::DSP
{

namespace
{

/** Points every entry of list whose source is a key of pairs at the matching value. */
template <class I>
void Repoint(
    Containers::TConstVectorMapper<I>& list,
    const std::vector<std::pair<const Containers::IConstVector<I>*, const Containers::IConstVector<I>*>>& pairs)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const Containers::IConstVector<I>* source = list.GetEntry(i).source;
        for (const auto& [from, to] : pairs)
            if (source == from)
            {
                list.SetSource(i, *to);
                break;
            }
    }
}

} // namespace

CAggregateFilter::CFilterItem::CFilterItem(const CFilterItem& other)
    : mEnableTest(other.mEnableTest),
      mEnableParamIndex(other.mEnableParamIndex),
      mRefreshAll(other.mRefreshAll),
      mBypassed(other.mBypassed),
      mParamMappers(other.mParamMappers),
      mPropertiesMap(other.mPropertiesMap)
{
    if (const IFilter* filter = other.mFilter.Get())
    {
        mFilter.Set(filter->Clone(), true);
        // Fresh holders: the copy may run on another thread than the original.
        if (mFilter.Get() != nullptr)
            mOwnValues.SetDefaults(*mFilter.Get());
    }
    if (other.mBypassManager)
    {
        mBypassManager = std::make_unique<CFilterBypassManager>(*other.mBypassManager);
        mBypassManager->SetProcessor(mFilter.Get());
        // The clone has the original's count without the blocks still parked: hand them over.
        mBypassManager->Unpark();
    }
}

CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
    : IFilter(),
      mScratchValues(other.mScratchValues),
      mScratchVariations(other.mScratchVariations),
      mBypassed(other.mBypassed),
      mOwnParams(other.mOwnParams),
      mObjects(other.mObjects),
      mProcessInfo(other.mProcessInfo),
      mAutomaticLayout(other.mAutomaticLayout),
      mIOConfigurationIndex(other.mIOConfigurationIndex),
      mProductInfo(other.mProductInfo),
      mBypassRampDuration(other.mBypassRampDuration),
      mInputParams(other.mInputParams),
      mInputProperties(other.mInputProperties),
      mOutputParams(other.mOutputParams),
      mPrivateOutputParams(other.mPrivateOutputParams),
      mPrivateOutputValues(other.mPrivateOutputValues),
      mOutputValues(other.mOutputValues),
      mInputChannelsCount(other.mInputChannelsCount),
      mOutputChannelsCount(other.mOutputChannelsCount)
{
    mItems.reserve(other.mItems.capacity());
    for (const std::unique_ptr<CFilterItem>& item : other.mItems)
        mItems.push_back(std::make_unique<CFilterItem>(*item));
    RepointLists(other);

    // Object values come from the clones; own entries wait for the derived class.
    UpdateOutputObjectsValues(false);
}

void CAggregateFilter::RepointParams(const std::vector<std::pair<const IParamInfos*, const IParamInfos*>>& pairs)
{
    Repoint(mInputParams, pairs);
    Repoint(mOutputParams.infos, pairs);
    Repoint(mPrivateOutputParams.infos, pairs);
}

void CAggregateFilter::RepointLists(const CAggregateFilter& other)
{
    // Each list is re-pointed from the other's descriptions (its own or its sub-filters') to
    // the same descriptions of this copy.
    const auto forEachFilterPair = [&](auto&& visit) {
        for (std::size_t k = 0; k < mItems.size() && k < other.mItems.size(); ++k)
        {
            const IFilter* from = other.mItems[k]->GetFilter();
            const IFilter* to = mItems[k]->GetFilter();
            if (from != nullptr && to != nullptr)
                visit(*from, *to);
        }
    };
    std::vector<std::pair<const IParamInfos*, const IParamInfos*>> params{{&other.mOwnParams, &mOwnParams}};
    forEachFilterPair([&](const IFilter& from, const IFilter& to) {
        params.emplace_back(&from.GetInputParamsInfo(), &to.GetInputParamsInfo());
        params.emplace_back(&from.GetOutputParamsInfo(), &to.GetOutputParamsInfo());
        params.emplace_back(&from.GetPrivateOutputParamsInfo(), &to.GetPrivateOutputParamsInfo());
    });
    RepointParams(params);

    mObjects.ForEach([&]<class TKind>(TObjectLists<TKind>& lists, DataModel::TKindTag<TKind>) {
        using IInfos = Containers::IConstVector<typename TKind::IInfo>;
        using CObjects = TFilterObjects<TKind>;
        constexpr bool kInputs = std::is_same_v<TKind, DataModel::CCustomPropertyKind>; // the only exported inputs
        std::vector<std::pair<const IInfos*, const IInfos*>> pairs{{&other.Lists<TKind>().own, &lists.own}};
        forEachFilterPair([&](const IFilter& from, const IFilter& to) {
            if constexpr (kInputs)
                pairs.emplace_back(&CObjects::InputInfos(from), &CObjects::InputInfos(to));
            pairs.emplace_back(&CObjects::OutputInfos(from), &CObjects::OutputInfos(to));
        });
        if constexpr (kInputs)
            Repoint(mInputProperties, pairs);
        Repoint(lists.outputs.infos, pairs);
    });
}

} // namespace Velmor::Audio::DSP
