#include "Velmor/Audio/Plugin/Detail/CInputHandOver.h"

#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"
#include "Velmor/Audio/DSP/Setup/ISampleRate.h"
#include "Velmor/Audio/Plugin/Detail/TSharedWhileUsed.h"
#include "Velmor/Audio/Plugin/Model/IMetadataConnect.h"
#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
// Hands every changed factory's current item to the incoming set, one reference each. The
// replaced item is still held by its factory's release list, so releasing it here frees nothing.
template <class TFactories, class TItems>
bool TakeChangedItems(TFactories& factories, TItems& items, Containers::IVector<Core::IDirty>& flags) noexcept
{
    bool changed = false;
    for (int i = 0; i < factories.GetCount(); ++i)
    {
        auto& factory = factories.GetFactory(i);
        if (!factory.HasChanged())
            continue;
        auto* item = factory.AcquireValueItem();
        items.SetValue(i, item);
        item->Release();
        flags.GetItem(i).SetDirty();
        factory.ClearChanged();
        changed = true;
    }
    return changed;
}

void MarkAll(Containers::IVector<Core::IDirty>& flags) noexcept
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.GetItem(i).SetDirty();
}

using CRanges = std::vector<std::pair<double, double>>;

bool SameBits(const CRanges& a, const CRanges& b) noexcept
{
    // Bit for bit: -0 and +0 clamp differently, and a NaN bound is the same as itself.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return std::bit_cast<std::uint64_t>(x.first) == std::bit_cast<std::uint64_t>(y.first) &&
                      std::bit_cast<std::uint64_t>(x.second) == std::bit_cast<std::uint64_t>(y.second);
           });
}

} // namespace

CInputHandOver::CInputHandOver(DSP::IFilter& filter)
    : mSlopeLimits(filter.GetInputParamsInfo().GetCount()), mObjects([&]<class TKind>(DataModel::TKindTag<TKind>) {
          return TFactories<TKind>(DSP::TFilterObjects<TKind>::InputInfos(filter), &mLock);
      })
{
    mVariations.Resize(filter, 2);
    mVariations.SetDefaults(filter, 2);
    const DSP::IFilter::IParamInfos& inputs = filter.GetInputParamsInfo();
    CRanges ranges;
    ranges.reserve(static_cast<std::size_t>(inputs.GetCount()));
    for (int i = 0; i < inputs.GetCount(); ++i)
    {
        const double min = inputs.GetItem(i).GetMinValue();
        const double max = inputs.GetItem(i).GetMaxValue();
        ranges.emplace_back(std::min(min, max), std::max(min, max));
    }
    static TSharedWhileUsed<CRanges> tables;
    mRanges = tables.Share(std::make_shared<const CRanges>(std::move(ranges)), SameBits);
    mChangedParams.resize(mRanges->size());
    mSlopeLimited.resize(static_cast<std::size_t>(mSlopeLimits.GetCount()));
}

bool CInputHandOver::HasObjects() const noexcept
{
    int count = 0;
    mObjects.ForEach([&](const auto& factories, auto) { count += factories.GetCount(); });
    return count > 0;
}

bool CInputHandOver::AnyObjectChanged() noexcept
{
    bool changed = false;
    mObjects.ForEach([&](auto& factories, auto) {
        for (int i = 0; i < factories.GetCount() && !changed; ++i)
            changed = factories.GetFactory(i).HasChanged();
    });
    return changed;
}

void CInputHandOver::HandOut(CGUIConnections::CFields& fields, IParamAdapters* adapters) noexcept
{
    fields.inputParams = adapters;
    fields.inputStrings = &mObjects.Get<DataModel::CStringKind>();
    fields.inputCurves = &mObjects.Get<DataModel::CCurveKind>();
    fields.inputSurfaces = &mObjects.Get<DataModel::CSurfaceKind>();
    fields.inputProperties = &mObjects.Get<DataModel::CCustomPropertyKind>();
}

void CInputHandOver::Prepare(const DSP::IFilter::IParamInfos& inputs, double sampleRate)
{
    if (sampleRate > 0.0)
        for (int i = 0; i < inputs.GetCount(); ++i)
        {
            mSlopeLimits.SetValue(i, 0.0);
            const Runtime::INamedObjectsFactory* metadata = inputs.GetItem(i).GetMetadata();
            if (metadata == nullptr)
                continue;
            if (std::optional<double> slope = DataModel::ReadMetadataNumber(*metadata, "max_slope"))
                mSlopeLimits.SetValue(i, *slope * (1.0 / sampleRate));
        }
    mSlopeLimitedCount = 0;
    for (int i = 0; i < mSlopeLimits.GetCount(); ++i)
        if (mSlopeLimits.GetValue(i) > 0.0)
            mSlopeLimited[static_cast<std::size_t>(mSlopeLimitedCount++)] = i;
    mFilterHasFullValues = false;
    mFirstBlockDone = false;
    mChangesSeen = false;
    mRampsInProgress = 0;
    mVariations.ClearParamsChangeHint();
}

void CInputHandOver::PrepareProperties(double sampleRate, const DSP::CAudioInitSetup& context)
{
    mLock.Lock();
    auto& properties = mObjects.Get<DataModel::CCustomPropertyKind>();
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        auto& factory = properties.GetFactory(i);
        auto* value = factory.CreateValue();
        auto* dynamic = dynamic_cast<Runtime::IDynamicObject*>(value);
        auto* rate = dynamic != nullptr
                         ? static_cast<DSP::ISampleRate*>(dynamic->QueryInterface(DSP::ISampleRate::InterfaceId))
                         : nullptr;
        auto* init = dynamic != nullptr
                         ? static_cast<DSP::IAudioInit*>(dynamic->QueryInterface(DSP::IAudioInit::InterfaceId))
                         : nullptr;
        bool changed = false;
        if (rate != nullptr && rate->GetSampleRate() != sampleRate)
        {
            // The host's thread waits for the setup: held audio is converted by its reader.
            rate->SetSampleRateDeferred(sampleRate);
            changed = true;
        }
        if (init != nullptr)
        {
            init->Init(context);
            changed = true;
        }
        if (changed)
            factory.AdoptValue(value);
        else
            delete value;
    }
    mLock.Unlock();
}

void CInputHandOver::SetAdapters(IParamAdapters* adapters) noexcept
{
    mAdapters = adapters;
    mChangeCount = dynamic_cast<IParamChangeCount*>(adapters);
    mChangesSeen = false;
    mRampsInProgress = 0;
    mVariations.ClearParamsChangeHint();
}

bool CInputHandOver::AdaptersMayHaveChanged() noexcept
{
    if (mChangeCount == nullptr)
        return true;
    // Read before the values: a store after this read raises the count again.
    const std::uint64_t changes = mChangeCount->GetParamChangeCount();
    if (mChangesSeen && changes == mSeenChanges && mRampsInProgress == 0)
        return false;
    mSeenChanges = changes;
    mChangesSeen = true;
    return true;
}

namespace
{

/** The marks of a store mark word (adapter 64 * word + bit) that stand for parameters 0 ...
    count - 1, the adapters 1 ... count. */
std::uint64_t ParamMarks(int word, int count) noexcept
{
    const int end = count + 1 - word * 64; // the bits below it are adapters up to count
    const std::uint64_t below = end >= 64 ? ~std::uint64_t(0) : (end <= 0 ? 0 : (std::uint64_t(1) << end) - 1);
    return word == 0 ? below & ~std::uint64_t(1) : below;
}

} // namespace

bool CInputHandOver::TakeAdapterValues(DSP::CFilterProperties& next, bool all) noexcept
{
    // The set's own storage, read and written directly: this runs every block a value moves.
    double* values = next.GetParams().GetData();
    DSP::CFilterProperties::CDirtyFlags& flags = next.GetFlags(0);
    const int count = std::min({mAdapters->GetCount() - 1, static_cast<int>(mRanges->size()),
                                next.GetParams().GetCount(), flags.GetVector().GetCount()});
    // Kept in locals for the loops, the list's length written back once.
    Core::CDirty* dirty = count > 0 ? &flags[0] : nullptr;
    const std::pair<double, double>* ranges = mRanges->data();
    int* listed = mChangedParams.data();
    int listedCount = mChangedParamsCount;
    bool changed = false;
    auto take = [&](int i, double given) noexcept __attribute__((always_inline)) {
        // The last guard before the DSP: whatever an adapter was given, the DSP gets a value
        // of the parameter's range, and a NaN changes nothing.
        const double held = values[i];
        const auto [lo, hi] = ranges[i];
        const double value = given != given ? held : std::clamp(given, lo, hi);
        if (value < held || value > held)
        {
            values[i] = value;
            // A flag is listed when it goes from clear to set: once per intake.
            if (!dirty[i].Core::CDirty::IsDirty())
                listed[listedCount++] = i;
            dirty[i].Core::CDirty::SetDirty();
            changed = true;
        }
    };
    auto read = [&](int i) noexcept { return mAdapters->GetItem(i + 1).GetValue(); };
    const int words = mChangeCount != nullptr ? mChangeCount->GetStoreMarkWords() : 0;
    if (all || words == 0)
    {
        // Marks taken before the reading: a store during it marks its adapter again.
        for (int word = 0; word < words; ++word)
            (void)mChangeCount->TakeStoreMarks(word);
        for (int i = 0; i < count; ++i)
            take(i, read(i));
        mChangedParamsCount = listedCount;
        return changed;
    }
    // Each adapter on its own cold line: only the stored ones are worth the visit, their values
    // read by the collection in one call where it can.
    double given[64];
    for (int word = 0; word < words; ++word)
    {
        // Only the parameters' marks: adapter 0 is "Bypass", and the set may hold fewer.
        std::uint64_t marks = mChangeCount->TakeStoreMarks(word) & ParamMarks(word, count);
        if (marks == 0)
            continue;
        const int first = word * 64 - 1;
        if (mChangeCount->ReadMarkedValues(word, marks, given))
            for (int k = 0; marks != 0; marks &= marks - 1, ++k)
                take(first + std::countr_zero(marks), given[k]);
        else
            for (; marks != 0; marks &= marks - 1)
            {
                const int i = first + std::countr_zero(marks);
                take(i, read(i));
            }
    }
    // A ramp held back by its slope limit reads its adapter again until it arrives.
    if (mRampsInProgress > 0)
        for (int k = 0; k < mSlopeLimitedCount; ++k)
            if (const int i = mSlopeLimited[static_cast<std::size_t>(k)]; i < count)
                take(i, read(i));
    mChangedParamsCount = listedCount;
    return changed;
}

DSP::CFilterProperties* CInputHandOver::Collect() noexcept
{
    DSP::CFilterProperties& next = mVariations.GetNextSet();
    bool changed = false;
    // The list of what this intake flags is complete only when both sets' parameter flags were
    // clear before it (this is their only writer) and no marking of every flag follows.
    const bool listComplete = mFilterHasFullValues && mVariations.AreParamFlagsCleared();
    mVariations.ClearParamsChangeHint();
    mChangedParamsCount = 0;
    // Only this reading writes the next set's parameters, so while no adapter changed they
    // still hold what it took last time. The first reading after a setup or new adapters takes
    // them all.
    const bool all = !mChangesSeen;
    if (mAdapters != nullptr && AdaptersMayHaveChanged())
        changed = TakeAdapterValues(next, all);
    // The changed flags are atomic: the lock is taken only when there is something to take.
    if (AnyObjectChanged())
    {
        mLock.Lock();
        mObjects.ForEach([&]<class TKind>(auto& factories, DataModel::TKindTag<TKind>) {
            using CObjects = DSP::TFilterObjects<TKind>;
            changed |= TakeChangedItems(factories, CObjects::Items(next), next.GetDirtyFlags(CObjects::Index));
        });
        mLock.Unlock();
    }
    if (!mFilterHasFullValues)
    {
        for (int kind = 0; kind < DSP::kFilterPropertyKindsCount; ++kind)
            MarkAll(next.GetDirtyFlags(kind));
        return &next;
    }
    if (!changed)
        return nullptr;
    if (listComplete)
        mVariations.SetParamsChangeHint(mChangedParams.data(), mChangedParamsCount);
    return &next;
}

DSP::CFilterProperties* CInputHandOver::CollectForDirectSet() noexcept
{
    DSP::CFilterProperties* values = Collect();
    // Set straight: the commit after it walks every flag.
    mVariations.ClearParamsChangeHint();
    if (values != nullptr)
        mFilterHasFullValues = true;
    // The filter takes the values as they are: no ramp is left.
    mRampsInProgress = 0;
    return values;
}

DSP::CFilterPropertiesVariations* CInputHandOver::Update(int samplesCount) noexcept
{
    DSP::CFilterPropertiesVariations* result = nullptr;
    // Nothing collected while ramps were on their way means they all arrived.
    int ramps = 0;
    if (Collect() != nullptr)
    {
        result = &mVariations;
        if (mFirstBlockDone)
        {
            mVariations.ClearCurrentFlags();
            ramps = mVariations.ComputeIncrements(samplesCount, &mSlopeLimits);
        }
        else
            mVariations.ApplyChanges(false);
    }
    mRampsInProgress = ramps;
    if (samplesCount > 0)
        mFirstBlockDone = true;
    return result;
}

void CInputHandOver::ForEachFactoryEvent(Core::ICommand* listener, bool add)
{
    auto apply = [&](Core::IEventProvider* event) {
        if (add)
            event->AddListener(listener);
        else
            event->PurgeListener(listener);
    };
    mObjects.ForEach([&](auto& factories, auto) {
        for (int i = 0; i < factories.GetCount(); ++i)
            apply(factories.GetFactory(i).GetValueChangedEventProvider());
    });
}

void CInputHandOver::DisconnectHostedValues()
{
    auto& properties = mObjects.Get<DataModel::CCustomPropertyKind>();
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>* item =
            properties.GetFactory(i).AcquireValueItem();
        auto& value = const_cast<DataModel::Objects::IDynamicPropertyValue&>(item->GetItem());
        if (auto* preferences =
                static_cast<IPreferencesConnect*>(value.QueryInterface(IPreferencesConnect::InterfaceId)))
            preferences->Disconnect();
        if (auto* metadata = static_cast<IMetadataConnect*>(value.QueryInterface(IMetadataConnect::InterfaceId)))
            metadata->Disconnect();
        item->Release();
    }
}

void CInputHandOver::ReleaseUnusedValues(bool properties)
{
    mObjects.ForEach([&]<class TKind>(auto& factories, DataModel::TKindTag<TKind>) {
        if (properties || !std::is_same_v<TKind, DataModel::CCustomPropertyKind>)
            factories.ReleaseUnusedValues();
    });
}

} // namespace Velmor::Audio::Plugin::Detail
