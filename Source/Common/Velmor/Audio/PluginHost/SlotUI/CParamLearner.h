#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CParameterListener.h"

namespace Velmor::Core
{
class ICapture;
}

namespace Velmor::Audio::PluginHost
{

class CSlotParamsMapping;

/** Learn mode for one hosted parameter: the first touch of the parameter (a gesture or a value
    change) toggles its mapping once and disarms the learner; while the toggle fails for want of
    a control, the failure is written to the message string and every further event tries
    again. Each try is one gesture of the skin. Mapping and skin capture are borrowed.
    Model's thread. */
class CParamLearner final : public CParameterListener
{
public:
    CParamLearner(CSlotParamsMapping& mapping, int paramIndex, Core::ICapture* skinCapture);
    ~CParamLearner() override;

    int GetParamIndex() const noexcept { return mParamIndex; }
    bool IsArmed() const noexcept { return mArmed; }
    /** A learner of an assigned parameter is disarmed. */
    void SetArmed(bool armed) noexcept { mArmed = armed; }

protected:
    void OnBeginCapture() override { Learn(); }
    void OnValueChanged() override { Learn(); }
    void OnEndCapture() override { Learn(); }

private:
    void Learn();

    CSlotParamsMapping& mMapping;
    int mParamIndex;
    Core::ICapture* mSkinCapture;
    bool mArmed = true;
};

} // namespace Velmor::Audio::PluginHost
