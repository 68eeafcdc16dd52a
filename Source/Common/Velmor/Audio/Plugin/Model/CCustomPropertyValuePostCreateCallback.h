#pragma once

#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"

namespace Velmor::Audio::Plugin
{

class IAudioPluginModel;

/** Prepares the custom property values that a reader creates, like the property's own
    initializer: the global model's objects and the processing context, which the creator fills
    and keeps alive. Connected to the info of the property whose values follow. */
class CCustomPropertyValuePostCreateCallback final : public DataModel::Objects::ICustomPropertyInit
{
public:
    CCustomPropertyValuePostCreateCallback(IAudioPluginModel& model, const DSP::CAudioInitSetup* context)
        : mModel(model), mContext(context)
    {
    }

    void Connect(const DataModel::Objects::IConstCustomPropertyInfo* info) override { mInfo = info; }
    void Disconnect() override { mInfo = nullptr; }
    /** Nothing for a null value. */
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
    IAudioPluginModel& mModel;
    const DSP::CAudioInitSetup* mContext;
    const DataModel::Objects::IConstCustomPropertyInfo* mInfo = nullptr;
};

} // namespace Velmor::Audio::Plugin
