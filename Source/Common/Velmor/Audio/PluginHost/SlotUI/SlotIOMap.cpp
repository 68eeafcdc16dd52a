/*
 * Stores a new I/O map by cloning the slot's plug-in value, editing the clone and writing it back
 * within one capture; false means that nothing was written.
 */
#include "Velmor/Audio/PluginHost/SlotUI/SlotIOMap.h"

#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"

#include <memory>

namespace Velmor::Audio::PluginHost
{

bool StoreSlotIOMap(DataModel::ICaptureCustomProperty& slot, const DSP::CProcessorIOMap& map)
{
    const auto* value = static_cast<const CAudioPluginPropertyValue*>(
        slot.GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    // An equal map also answers false, which avoids recording an empty change.
    if (value == nullptr || value->GetIOMap() == map)
        return false;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
    auto* edited =
        static_cast<CAudioPluginPropertyValue*>(copy->QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    if (edited == nullptr)
        return false;
    edited->SetIOMap(map);
    // The clone is complete before the capture begins.
    slot.BeginCapture();
    slot.SetValue(*copy);
    slot.EndCapture();
    return true;
}

} // namespace Velmor::Audio::PluginHost
