/*
 * Each event of the watched parameter runs Learn, which tries to toggle the mapping until one try
 * succeeds and then ignores events until SetArmed arms it again.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CParamLearner.h"

#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"
#include "Velmor/Core/ICapture.h"

namespace Velmor::Audio::PluginHost
{

CParamLearner::CParamLearner(CSlotParamsMapping& mapping, int paramIndex, Core::ICapture* skinCapture)
    : mMapping(mapping), mParamIndex(paramIndex), mSkinCapture(skinCapture)
{
}

CParamLearner::~CParamLearner()
{
    Disconnect();
}

void CParamLearner::Learn()
{
    if (!mArmed)
        return;
    if (mSkinCapture != nullptr)
        mSkinCapture->BeginCapture();
    if (mMapping.ToggleMappedParam(mParamIndex))
        mArmed = false;
    else
        mMapping.WriteMessage(CSlotParamsMapping::kNoControlText);
    // Reached after a failed try too, so each begun capture is ended.
    if (mSkinCapture != nullptr)
        mSkinCapture->EndCapture();
}

} // namespace Velmor::Audio::PluginHost
