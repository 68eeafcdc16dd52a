#include "Ext/VST3Plugin/CVST3ParamsAdapter.h"

#include "Velmor/Audio/Plugin/IMIDICCSetting.h"

namespace VelmorExt::VST3Plugin
{

namespace
{

void Build(std::deque<CVST3ParamAdapter>& adapters, const CParamInfos& params, const CMIDICCSettings* settings,
           Velmor::Platform::VST3::ParamID firstIdentifier, CVST3EditRoute* route, CVST3NoticeHold* hold)
{
    for (int j = 0; j < params.GetCount(); ++j)
    {
        const bool hasSetting = settings != nullptr && j < settings->GetCount();
        adapters.emplace_back().Init(firstIdentifier + static_cast<Velmor::Platform::VST3::ParamID>(j),
                                     params.GetItem(j), hasSetting ? &settings->GetItem(j) : nullptr, route, hold);
    }
}

void DeliverAll(std::deque<CVST3ParamAdapter>& adapters)
{
    for (CVST3ParamAdapter& adapter : adapters)
        adapter.DeliverHeldNotices();
}

} // namespace

CVST3ParamsAdapter::CVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                       Velmor::Platform::VST3::ParamID firstIdentifier, CVST3NoticeHold* hold)
{
    Build(mAdapters, params, settings, firstIdentifier, &mRoute, hold);
}

void CVST3ParamsAdapter::SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept
{
    mRoute.SetHostThread();
    for (CVST3ParamAdapter& adapter : mAdapters)
    {
        adapter.CloseHostGesture();
        adapter.SetComponentHandler(handler);
    }
}

void CVST3ParamsAdapter::DropPendingEdits() noexcept
{
    (void)mRoute.TakePending();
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
    for (CVST3ParamAdapter& adapter : mAdapters)
        if (adapter.TakePendingOutput() && !mRoute.AddBlockPoint(adapter.GetIdentifier(), adapter.GetNormalizedValue()))
            adapter.MarkPendingOutput();
}

CConstVST3ParamsAdapter::CConstVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                                 Velmor::Platform::VST3::ParamID firstIdentifier,
                                                 CVST3NoticeHold* hold)
{
    Build(mAdapters, params, settings, firstIdentifier, nullptr, hold);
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
