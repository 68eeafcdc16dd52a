#include "Velmor/Audio/Plugin/Detail/COutputPublisher.h"

#include "Velmor/Audio/DSP/FilterInfo/FilterObjectKinds.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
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

/** The private output parameters as the model sees them. */
class COutputPublisher::CPrivateOutputs final : public IParamAdapters
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    explicit CPrivateOutputs(std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>>& params)
        : mParams(params)
    {
    }
    int GetCount() const override { return static_cast<int>(mParams.size()); }
    const Item& GetItem(int index) const override { return *mParams[static_cast<size_t>(index)]; }
    Item& GetItem(int index) override { return *mParams[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>>& mParams;
};

COutputPublisher::COutputPublisher(DSP::IFilter& filter)
    : mObjects([&]<class TKind>(DataModel::TKindTag<TKind>) {
          using CObjects = DSP::TFilterObjects<TKind>;
          return TFactories<TKind>(CObjects::OutputInfos(filter), CObjects::OutputValues(filter), &mLock);
      })
{
    const DSP::IFilter::IParamInfos& privateInfos = filter.GetPrivateOutputParamsInfo();
    for (int i = 0; i < privateInfos.GetCount(); ++i)
    {
        auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>();
        param->GetInfoObject().CopyFrom(privateInfos.GetItem(i));
        param->SetValue(privateInfos.GetItem(i).GetDefaultValue());
        mPrivateOutputs.push_back(std::move(param));
    }
    mPrivateOutputsView = std::make_unique<CPrivateOutputs>(mPrivateOutputs);
    mHeldPrivate = std::make_unique<std::atomic<double>[]>(mPrivateOutputs.size());
}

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

bool COutputPublisher::HasObjects() const noexcept
{
    int count = 0;
    mObjects.ForEach([&](const auto& factories, auto) { count += factories.GetCount(); });
    return count > 0;
}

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
    DeliverHeldNotices(); // what the blocks published goes first
    const Containers::IConstValueVector<double>& privateValues = filter.GetPrivateOutputParamsValues();
    for (size_t i = 0; i < mPrivateOutputs.size(); ++i)
        mPrivateOutputs[i]->SetValue(privateValues.GetValue(static_cast<int>(i)));
    if (!HasObjects())
        return true;
    if (wait)
        mLock.Lock();
    else if (!mLock.TryLock())
        return false;
    ShareLocked(filter, processingLock);
    mLock.Unlock();
    mObjects.ForEach([](auto& factories, auto) { factories.PublishChanges(); });
    return true;
}

bool COutputPublisher::PublishHeld(DSP::IFilter& filter, System::CCriticalSection* processingLock,
                                   bool objects) noexcept
{
    const Containers::IConstValueVector<double>& privateValues = filter.GetPrivateOutputParamsValues();
    for (size_t i = 0; i < mPrivateOutputs.size(); ++i)
        mHeldPrivate[i].store(privateValues.GetValue(static_cast<int>(i)), std::memory_order_relaxed);
    if (!mPrivateOutputs.empty())
        mHeld.Set(kHeldPrivate); // releases the stores
    if (!objects || !HasObjects())
        return true;
    // Readers copy the shared objects under this lock: never waited for here, the block retries
    // with the next one.
    if (!mLock.TryLock())
        return false;
    ShareLocked(filter, processingLock);
    mLock.Unlock();
    mHeld.Set(kHeldObjects);
    return true;
}

void COutputPublisher::DeliverHeldNotices()
{
    if (!mHeld.IsSet())
        return;
    const System::CChangeBits::Bits held = mHeld.Take();
    if ((held & kHeldPrivate) != 0)
        for (size_t i = 0; i < mPrivateOutputs.size(); ++i)
            mPrivateOutputs[i]->SetValue(mHeldPrivate[i].load(std::memory_order_relaxed));
    if ((held & kHeldObjects) != 0)
        mObjects.ForEach([](auto& factories, auto) { factories.PublishChanges(); });
}

void COutputPublisher::DisconnectPreferences()
{
    auto& properties = mObjects.Get<DataModel::CCustomPropertyKind>();
    for (int i = 0; i < properties.GetCount(); ++i)
        properties.GetFactory(i).VisitValue([](const DataModel::Objects::IDynamicPropertyValue& held) {
            auto& value = const_cast<DataModel::Objects::IDynamicPropertyValue&>(held);
            if (auto* preferences =
                    static_cast<IPreferencesConnect*>(value.QueryInterface(IPreferencesConnect::InterfaceId)))
                preferences->Disconnect();
        });
}

} // namespace Velmor::Audio::Plugin::Detail
