#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CMappedParameter.h"
#include "Velmor/Audio/PluginHost/SlotUI/CParamLearner.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"
#include "Velmor/Audio/PluginHost/SlotUI/ISlotMappingBinding.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::PluginHost
{

/** A slot controller's parameter mapping over the mapping table: the mapped parameters that keep
    the slot's controls on its assigned hosted parameters, the learners of learn mode and the
    "Params Map" menu. It reads what the controller bound at each use, through the binding it
    lends (never the controller itself). Listeners that may still
    have posts in flight are deleted by a post after them. [main thread] */
class CPluginSlotParamsMapping final : public IPluginSlotMapping
{
public:
    explicit CPluginSlotParamsMapping(ISlotMappingBinding& slot) : mSlot(slot) {}
    ~CPluginSlotParamsMapping() override;

    void Update() override;
    void Release() override;
    void StartLearning() override;
    void StopLearning() override;
    bool Toggle(int parameterIndex) override;
    bool MapAll() override;
    GUI::CMenuBase* CreateMenu() override;
    bool HasAssignments() override;
    void Copy(Serialization::IObjectClipboard& clipboard) override;
    bool Paste(Serialization::IObjectClipboard& clipboard) override;

    const std::vector<std::unique_ptr<CMappedParameter>>& GetMappedParameters() const { return mMapped; }
    const std::vector<std::unique_ptr<CParamLearner>>& GetLearners() const { return mLearners; }

private:
    /** Takes the controller's current bindings. */
    CSlotParamsMapping& Bind();
    /** Disconnects the listener and deletes it on the model's thread after what it posted. */
    void Retire(std::unique_ptr<CParameterListener> listener);

    ISlotMappingBinding& mSlot;
    CSlotParamsMapping mMapping;
    std::vector<std::unique_ptr<CMappedParameter>> mMapped;
    std::vector<std::unique_ptr<CParamLearner>> mLearners;
};

} // namespace Velmor::Audio::PluginHost
