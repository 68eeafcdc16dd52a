#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <functional>

namespace Velmor::Audio::DSP
{
class CProcessorIOMap;
}
namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::Audio::PluginHost
{

/** Stores an edited audio I/O map in a plug-in slot property as one gesture: the slot's value is
    written to memory and read into a new value of its class (handed the host context first, when
    given), which takes the map (setting its plug-in up again) and replaces the value between a
    begin and an end of the property's capture. False, with nothing set, when the property holds
    no slot value, the map equals the slot's or the new value could not be made. [main thread] */
bool StoreSlotIOMap(DataModel::ICaptureCustomProperty& slot, const DSP::CProcessorIOMap& map,
                    const std::function<void(Runtime::IDynamicObject*)>& handHostContext = {});

} // namespace Velmor::Audio::PluginHost
