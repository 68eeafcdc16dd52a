#include "Ext/VST3Plugin/CVST3ParamsAdapter.h"

#include "Velmor/Audio/Plugin/IMIDICCSetting.h"

namespace VelmorExt::VST3Plugin
{

namespace
{

void Build(std::deque<CVST3ParamAdapter>& adapters, const CParamInfos& params, const CMIDICCSettings* settings,
           Velmor::Platform::VST3::ParamID firstIdentifier)
{
    for (int j = 0; j < params.GetCount(); ++j)
    {
        const bool hasSetting = settings != nullptr && j < settings->GetCount();
        adapters.emplace_back().Init(firstIdentifier + static_cast<Velmor::Platform::VST3::ParamID>(j),
                                     params.GetItem(j), hasSetting ? &settings->GetItem(j) : nullptr);
    }
}

} // namespace

CVST3ParamsAdapter::CVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                       Velmor::Platform::VST3::ParamID firstIdentifier)
{
    Build(mAdapters, params, settings, firstIdentifier);
}

void CVST3ParamsAdapter::SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept
{
    for (CVST3ParamAdapter& adapter : mAdapters)
        adapter.SetComponentHandler(handler);
}

CConstVST3ParamsAdapter::CConstVST3ParamsAdapter(const CParamInfos& params, const CMIDICCSettings* settings,
                                                 Velmor::Platform::VST3::ParamID firstIdentifier)
{
    Build(mAdapters, params, settings, firstIdentifier);
}

} // namespace VelmorExt::VST3Plugin
