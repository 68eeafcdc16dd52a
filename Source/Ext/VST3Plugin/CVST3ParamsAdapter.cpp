/*
 * Builds the arrays of input and output parameter adapters and does the work that touches a whole
 * array at once. Input adapters share one route, so an edit that could not go out at once leaves a
 * mark on its adapter and on the route, and the next BeginBlock turns it into an output point.
 * Output adapters get no route. State saving reads the inputs through thin wrappers that swap only
 * the value read. Settings must be detached, and descriptions kept, before their owners go.
 */
#include "Ext/VST3Plugin/CVST3ParamsAdapter.h"

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"

#include <algorithm>
#include <bit>

namespace VelmorExt::VST3Plugin
{

namespace
{

// Delivery follows the index, not the time of raising, across adapters; only within one adapter is
// the order kept.
void DeliverAll(CVST3AdapterArray& adapters)
{
    for (CVST3ParamAdapter& adapter : adapters)
        adapter.DeliverHeldNotices();
}

} // namespace

CVST3AdapterArray::CVST3AdapterArray(const CParamInfos& params, const CMIDICCSettings* settings,
                                     Velmor::Platform::VST3::ParamID firstIdentifier, CVST3EditRoute* route,
                                     CVST3NoticeHold* hold)
    : mCount(std::max(params.GetCount(), 0)),
      // None for an empty collection: an array of none of these aligned adapters would still be a
      // block, held only by a pointer past its end.
      mAdapters(mCount > 0 ? std::make_unique<CVST3ParamAdapter[]>(static_cast<std::size_t>(mCount)) : nullptr)
{
    for (int j = 0; j < mCount; ++j)
    {
        // A settings list shorter than params is allowed: with 5 params and 3 settings, adapters 3
        // and 4 get null and convert over their description's range.
        const bool hasSetting = settings != nullptr && j < settings->GetCount();
        mAdapters[j].InitBorrowed(firstIdentifier + static_cast<Velmor::Platform::VST3::ParamID>(j), params.GetItem(j),
                                  hasSetting ? &settings->GetItem(j) : nullptr, route, hold);
    }
}

CVST3ParamsAdapter::CVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                       Velmor::Platform::VST3::ParamID firstIdentifier, CVST3NoticeHold* hold)
    : mHold(hold), mAdapters(params, settings, firstIdentifier, &mRoute, hold)
{
    // Until this call the route's marked count is 0, so a store would raise the change count but
    // set no mark.
    mRoute.SetMarkedRange(firstIdentifier, params.GetCount());
}

bool CVST3ParamsAdapter::ReadMarkedValues(int word, std::uint64_t marks, double* values) const noexcept
{
    const int count = mAdapters.GetCount();
    // Each pass clears the lowest set bit, so values come out packed in ascending index order:
    // word 1 with marks 0b101 writes adapter 64 to values[0] and adapter 66 to values[1].
    for (; marks != 0; marks &= marks - 1)
    {
        // A bit past the last adapter still fills its slot with 0.0, which keeps the later values
        // in step with their bits.
        const int index = word * 64 + std::countr_zero(marks);
        *values++ = index < count ? mAdapters[index].GetValue() : 0.0;
    }
    return true;
}

void CVST3ParamsAdapter::KeepDescriptions()
{
    for (CVST3ParamAdapter& adapter : mAdapters)
        adapter.KeepDescription();
}

void CVST3ParamsAdapter::SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept
{
    mRoute.SetHostThread();
    for (CVST3ParamAdapter& adapter : mAdapters)
    {
        // Must precede the swap, so that the endEdit reaches the handler that had the beginEdit.
        adapter.CloseHostGesture();
        adapter.SetComponentHandler(handler);
    }
}

void CVST3ParamsAdapter::DropPendingEdits() noexcept
{
    (void)mRoute.TakePending();
    // Adapter marks go after the route's: an edit arriving meanwhile marks its adapter first, so
    // at worst the route's mark stays and costs one empty walk.
    for (CVST3ParamAdapter& adapter : mAdapters)
        (void)adapter.TakePendingOutput();
}

void CVST3ParamsAdapter::DetachSettings() noexcept
{
    for (CVST3ParamAdapter& adapter : mAdapters)
        adapter.DetachSetting();
}

void CVST3ParamsAdapter::BeginBlock(Velmor::Platform::VST3::IParameterChanges* outputs) noexcept
{
    mRoute.BeginBlock(outputs);
    if (!mRoute.TakePending())
        return;
    // The value is read now, so edits to 0.2 and then 0.7 between blocks go out as one point at
    // 0.7. A refused point is marked again, on adapter and route, and retried next block.
    for (CVST3ParamAdapter& adapter : mAdapters)
        if (adapter.TakePendingOutput() && !mRoute.AddBlockPoint(adapter.GetIdentifier(), adapter.GetNormalizedValue()))
            adapter.MarkPendingOutput();
}

// Refers to its adapter without owning it, so the adapters must outlive the state view.
class CVST3StateParams::CItem final : public virtual CWritableParam
{
public:
    explicit CItem(CVST3ParamAdapter& adapter) : mAdapter(adapter) {}

    double GetValue() const override { return mAdapter.GetStateValue(); }
    void SetValue(double plain) override { mAdapter.SetValue(plain); }
    const Velmor::DataModel::Objects::IConstParamInfo& GetInfo() const override { return mAdapter.GetInfo(); }
    const Velmor::DataModel::IConstObjectInfo& GetObjectInfo() const override { return mAdapter.GetObjectInfo(); }
    Velmor::Core::IEventProvider* GetValueChangedEventProvider() override
    {
        return mAdapter.GetValueChangedEventProvider();
    }
    void BeginCapture() override { mAdapter.BeginCapture(); }
    void EndCapture() override { mAdapter.EndCapture(); }
    bool IsCapturing() const override { return mAdapter.IsCapturing(); }
    Velmor::Core::IEventProvider* GetBeginCaptureEventProvider() override
    {
        return mAdapter.GetBeginCaptureEventProvider();
    }
    Velmor::Core::IEventProvider* GetEndCaptureEventProvider() override
    {
        return mAdapter.GetEndCaptureEventProvider();
    }

private:
    CVST3ParamAdapter& mAdapter;
};

CVST3StateParams::CVST3StateParams(CVST3ParamsAdapter& adapters)
{
    // A deque never moves its items as it grows at the end, so references to them stay valid.
    for (int i = 0; i < adapters.GetCount(); ++i)
        mItems.emplace_back(adapters.GetAdapter(i));
}

// Defined here because destroying the items needs CItem complete.
CVST3StateParams::~CVST3StateParams() = default;

int CVST3StateParams::GetCount() const
{
    return static_cast<int>(mItems.size());
}

const CWritableParam& CVST3StateParams::GetItem(int index) const
{
    return mItems[static_cast<std::size_t>(index)];
}

CWritableParam& CVST3StateParams::GetItem(int index)
{
    return mItems[static_cast<std::size_t>(index)];
}

// With a null route, stores of these adapters are neither counted nor marked.
CConstVST3ParamsAdapter::CConstVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                                 Velmor::Platform::VST3::ParamID firstIdentifier,
                                                 CVST3NoticeHold* hold)
    : mAdapters(params, settings, firstIdentifier, nullptr, hold)
{
}

void CConstVST3ParamsAdapter::KeepDescriptions()
{
    for (CVST3ParamAdapter& adapter : mAdapters)
        adapter.KeepDescription();
}

void CVST3ParamsAdapter::DeliverHeldNotices()
{
    DeliverAll(mAdapters);
}

void CConstVST3ParamsAdapter::DeliverHeldNotices()
{
    DeliverAll(mAdapters);
}

void CConstVST3ParamsAdapter::DetachSettings() noexcept
{
    for (CVST3ParamAdapter& adapter : mAdapters)
        adapter.DetachSetting();
}

} // namespace VelmorExt::VST3Plugin
