/*
 * Gives a newly created custom-property value its processor host context, built from the
 * property's info, the global model at the time of the call and the processing context; null is
 * ignored.
 */
#include "Velmor/Audio/Plugin/CCustomPropertyValuePostCreateCallback.h"

#include "Velmor/Audio/Plugin/IAudioPluginModel.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/DataModel/Objects/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/IDynamicPropertyValue.h"

namespace Velmor::Audio::Plugin
{

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    PluginHost::SetProcessorHostContextFromModel(value, mInfo, mModel.GetGlobalModel(), mContext);
}

} // namespace Velmor::Audio::Plugin
