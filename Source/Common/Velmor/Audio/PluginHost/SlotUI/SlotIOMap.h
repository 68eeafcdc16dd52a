#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

namespace Velmor::Audio::DSP
{
class CProcessorIOMap;
}

namespace Velmor::Audio::PluginHost
{

/** Stores an edited audio I/O map in a plug-in slot property as one gesture: a copy of the
    slot's value takes the map (setting its plug-in up again) and replaces the value between a
    begin and an end of the property's capture. False, with nothing set, when the property holds
    no slot value or the map equals the slot's. [main thread] */
bool StoreSlotIOMap(DataModel::ICaptureCustomProperty& slot, const DSP::CProcessorIOMap& map);

} // namespace Velmor::Audio::PluginHost
