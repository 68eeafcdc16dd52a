/*
 * Carries a filter's private output values and output objects to the model, by two routes. Publish
 * copies them and tells the listeners in the same call. PublishHeld, for the audio thread, only
 * stores the values, shares the objects and sets bits in mHeld; DeliverHeldNotices later turns
 * those bits into notices on another thread. Both routes share objects through ShareLocked, which
 * needs mLock held, and both release that lock before any object notice goes out.
 */
#include "Velmor/Audio/Plugin/Detail/COutputPublisher.h"

#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/Detail/CFactoryCapture.h"
#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/System/Sync/TLazyMTEventProviders.h"

#include <algorithm>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
// Copies just the flagged values. The flag is cleared before the copy, so a mark set while the
// value is being shared stays for the next publication instead of being lost.
template <class TFactories, class TValues>
void ShareChangedOutputs(TFactories& factories, const TValues& values,
                         Containers::IVector<Core::IDirty>& flags) noexcept
{
    const int count = std::min(factories.GetCount(), flags.GetCount());
    for (int i = 0; i < count; ++i)
    {
        Core::IDirty& flag = flags.GetItem(i);
        if (!flag.IsDirty())
            continue;
        flag.ClearDirty();
        factories.GetFactory(i).ShareValue(values.GetValue(i));
    }
}
} // namespace

/** A private output as the model reads it: the filter's own description, read-only and outliving
    the publisher (so no instance holds a copy), the last delivered value, clamped into its range,
    and the value the audio thread held back for the next delivery. Its events are made for the
    first listener: an output nobody shows has none. */
class COutputPublisher::CPrivateOutput final
    : public DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>
{
public:
    using IInfo = DataModel::Objects::IConstParamInfo;

    /** Once, before the output is handed out: starts from the default. */
    void Describe(const IInfo& info) noexcept
    {
        // Set first, because Clamped reads the range through mInfo. The getters dereference it
        // unchecked as well, so no output may be used before this call.
        mInfo = &info;
        const double value = Clamped(info.GetDefaultValue());
        // A default that is NaN fails the comparison with itself and is replaced by 0.0, so the
        // stored value never starts as NaN.
        mValue.store(value == value ? value : 0.0, std::memory_order_relaxed);
    }

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged.Get(0); }
    double GetValue() const override { return mValue.load(std::memory_order_relaxed); }
    const IInfo& GetInfo() const override { return *mInfo; }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return *mInfo; }

    /** Clamped into the range; a NaN changes nothing; the event only for a change. [not audio] */
    void SetValue(double value) override
    {
        value = Clamped(value);
        if (value != value || Equals()(value, mValue.load(std::memory_order_relaxed)))
            return;
        // Stored before the notice, so a listener that calls GetValue from its handler reads the
        // new value.
        mValue.store(value, std::memory_order_relaxed);
        mValueChanged.Notify(0);
    }

    void BeginCapture() override { mCapture.Begin(); }
    void EndCapture() override { mCapture.End(); }
    bool IsCapturing() const override { return mCapture.IsCapturing(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return mCapture.GetBeginEvent(); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return mCapture.GetEndEvent(); }

    /** [audio thread] */
    void Hold(double value) noexcept { mHeld.store(value, std::memory_order_relaxed); }
    // Goes through SetValue, so a held value is clamped and compared only here. Several holds
    // between two deliveries collapse into the last: after 0.2 and then 0.7, listeners get one
    // event, for 0.7.
    void DeliverHeld() { SetValue(mHeld.load(std::memory_order_relaxed)); }

private:
    using Equals = DataModel::TCaptureObjectKind<IInfo>::Equals;

    double Clamped(double value) const noexcept
    {
        // Both comparisons are false for NaN, which SetValue then refuses.
        if (mInfo->GetMinValue() > value)
            value = mInfo->GetMinValue();
        if (mInfo->GetMaxValue() < value)
            value = mInfo->GetMaxValue();
        return value;
    }

    const IInfo* mInfo = nullptr;
    std::atomic<double> mValue{0.0};
    std::atomic<double> mHeld{0.0};
    System::TLazyMTEventProviders<1> mValueChanged;
    CFactoryCapture mCapture;
};

/** The private output parameters as the model sees them. */
class COutputPublisher::CPrivateOutputs final : public IParamAdapters
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    // Borrows the array, which the publisher owns and must keep alive as long as this view. The
    // index is not checked: callers stay within GetCount.
    CPrivateOutputs(CPrivateOutput* outputs, int count) : mOutputs(outputs), mCount(count) {}
    int GetCount() const override { return mCount; }
    const Item& GetItem(int index) const override { return mOutputs[index]; }
    Item& GetItem(int index) override { return mOutputs[index]; }

private:
    CPrivateOutput* mOutputs;
    int mCount;
};

// The lambda builds one set of factories per object kind, all given the same mLock. That is why
// mLock is declared before mObjects: it is constructed before the factories and destroyed after
// them.
COutputPublisher::COutputPublisher(DSP::IFilter& filter)
    : mObjects([&]<class TKind>(DataModel::TKindTag<TKind>) {
          using CObjects = DSP::TFilterObjects<TKind>;
          return TFactories<TKind>(CObjects::OutputInfos(filter), CObjects::OutputValues(filter), &mLock);
      })
{
    const DSP::IFilter::IParamInfos& privateInfos = filter.GetPrivateOutputParamsInfo();
    mPrivateOutputsCount = privateInfos.GetCount();
    mPrivateOutputs = std::make_unique<CPrivateOutput[]>(static_cast<size_t>(mPrivateOutputsCount));
    for (int i = 0; i < mPrivateOutputsCount; ++i)
        mPrivateOutputs[static_cast<size_t>(i)].Describe(privateInfos.GetItem(i));
    mPrivateOutputsView = std::make_unique<CPrivateOutputs>(mPrivateOutputs.get(), mPrivateOutputsCount);
}

// Defined here because the header only declares CPrivateOutput and CPrivateOutputs, and the
// unique_ptr members need the complete types to delete them.
COutputPublisher::~COutputPublisher() = default;

COutputPublisher::IParamAdapters& COutputPublisher::GetPrivateOutputs() noexcept
{
    return *mPrivateOutputsView;
}

void COutputPublisher::HandOut(CGUIConnections::CFields& fields, IParamAdapters* adapters) noexcept
{
    fields.outputParams = adapters;
    fields.privateOutputParams = &GetPrivateOutputs();
    fields.outputStrings = &mObjects.Get<DataModel::CStringKind>();
    fields.outputCurves = &mObjects.Get<DataModel::CCurveKind>();
    fields.outputSurfaces = &mObjects.Get<DataModel::CSurfaceKind>();
    fields.outputProperties = &mObjects.Get<DataModel::CCustomPropertyKind>();
}

// Private outputs are not counted: a filter with only those has no objects, and publishing it
// never touches mLock.
bool COutputPublisher::HasObjects() const noexcept
{
    int count = 0;
    mObjects.ForEach([&](const auto& factories, auto) { count += factories.GetCount(); });
    return count > 0;
}

// The lock order is mLock, then processingLock, so code holding processingLock must not wait for
// mLock. The processing lock covers only the filter's update and is released before the copies,
// which keeps processing blocked for less time.
void COutputPublisher::ShareLocked(DSP::IFilter& filter, System::CCriticalSection* processingLock) noexcept
{
    if (processingLock != nullptr)
        processingLock->Lock();
    filter.UpdateOutputObjects();
    if (processingLock != nullptr)
        processingLock->Unlock();
    mObjects.ForEach([&]<class TKind>(auto& factories, DataModel::TKindTag<TKind>) {
        using CObjects = DSP::TFilterObjects<TKind>;
        ShareChangedOutputs(factories, CObjects::OutputValues(filter), CObjects::OutputDirtyFlags(filter));
    });
}

bool COutputPublisher::Publish(DSP::IFilter& filter, System::CCriticalSection* processingLock, bool wait) noexcept
{
    // The order matters: with 0.3 held and 0.5 current, listeners end at 0.5. Delivered
    // afterwards, the older 0.3 would replace it.
    DeliverHeldNotices(); // what the blocks published goes first
    const Containers::IConstValueVector<double>& privateValues = filter.GetPrivateOutputParamsValues();
    for (int i = 0; i < mPrivateOutputsCount; ++i)
        mPrivateOutputs[static_cast<size_t>(i)].SetValue(privateValues.GetValue(i));
    // By now the private outputs are published, so a false result below concerns the objects
    // alone.
    if (!HasObjects())
        return true;
    if (wait)
        mLock.Lock();
    else if (!mLock.TryLock())
        return false;
    ShareLocked(filter, processingLock);
    mLock.Unlock();
    // Outside mLock, so listeners run without it and a reader on another thread is not kept
    // waiting for them.
    mObjects.ForEach([](auto& factories, auto) { factories.PublishChanges(); });
    return true;
}

// When the lock is busy, the private values are already held and the objects' dirty flags are
// untouched, so a retry still finds every change.
bool COutputPublisher::PublishHeld(DSP::IFilter& filter, System::CCriticalSection* processingLock,
                                   bool objects) noexcept
{
    const Containers::IConstValueVector<double>& privateValues = filter.GetPrivateOutputParamsValues();
    for (int i = 0; i < mPrivateOutputsCount; ++i)
        mPrivateOutputs[static_cast<size_t>(i)].Hold(privateValues.GetValue(i));
    if (mPrivateOutputsCount > 0)
        mHeld.Set(kHeldPrivate); // releases the stores
    if (!objects || !HasObjects())
        return true;
    // Readers copy the shared objects under this lock: never waited for here, the block retries
    // with the next one.
    if (!mLock.TryLock())
        return false;
    ShareLocked(filter, processingLock);
    mLock.Unlock();
    // Set once the objects are shared, so a delivery does not announce them too early.
    // Publications that pile up before a delivery leave one bit and lead to one round of
    // PublishChanges.
    mHeld.Set(kHeldObjects);
    return true;
}

void COutputPublisher::DeliverHeldNotices()
{
    if (!mHeld.IsSet())
        return;
    // Taken before the values are read: if PublishHeld stores new ones during the loop, it sets
    // its bit again afterwards and the next call delivers them. Bits of 1 deliver only the private
    // outputs, 3 delivers both.
    const System::CChangeBits::Bits held = mHeld.Take();
    if ((held & kHeldPrivate) != 0)
        for (int i = 0; i < mPrivateOutputsCount; ++i)
            mPrivateOutputs[static_cast<size_t>(i)].DeliverHeld();
    if ((held & kHeldObjects) != 0)
        mObjects.ForEach([](auto& factories, auto) { factories.PublishChanges(); });
}

void COutputPublisher::DisconnectPreferences()
{
    auto& properties = mObjects.Get<DataModel::CCustomPropertyKind>();
    for (int i = 0; i < properties.GetCount(); ++i)
        properties.GetFactory(i).VisitValue([](const DataModel::Objects::IDynamicPropertyValue& held) {
            // The visitor hands out a const reference, while disconnecting changes the object,
            // hence the cast. Values that do not offer IPreferencesConnect give null and are left
            // as they are.
            auto& value = const_cast<DataModel::Objects::IDynamicPropertyValue&>(held);
            if (auto* preferences =
                    static_cast<IPreferencesConnect*>(value.QueryInterface(IPreferencesConnect::InterfaceId)))
                preferences->Disconnect();
        });
}

} // namespace Velmor::Audio::Plugin::Detail
