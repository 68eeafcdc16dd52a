/*
 * Passes a newly created property value, with the connected property info and the processing
 * context, to the processor host context setup.
 */
#include "Velmor/Audio/Plugin/Model/CCustomPropertyValuePostCreateCallback.h"

#include "Velmor/Audio/Plugin/Model/IAudioPluginModel.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Velmor::Audio::Plugin
{

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    // Asks for the global model on each call, so one loaded later is found; it and mInfo can be
    // null here.
    PluginHost::SetProcessorHostContextFromModel(value, mInfo, mModel.GetGlobalModel(), mContext);
}

} // namespace Velmor::Audio::Plugin
