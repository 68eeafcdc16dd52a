/*
 * Passes a new property value on to the processor host together with the plug-in's global model
 * and processing context.
 */
#include "Velmor/Audio/Plugin/Model/CAudioPluginCustomPropertyInit.h"

#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Velmor::Audio::Plugin
{

void CAudioPluginCustomPropertyInit::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    // A local copy: the pointer passed below is valid only during this call.
    const DSP::CAudioInitSetup context = mInternals.GetProcessingContext();
    PluginHost::SetProcessorHostContextFromModel(value, mInfo, mInternals.GetPluginModel().GetGlobalModel(), &context);
}

} // namespace Velmor::Audio::Plugin
