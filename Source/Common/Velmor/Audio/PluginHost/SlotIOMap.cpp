/*
 * Gives a slot a new I/O map by editing a copy of its value and then setting that copy, not by
 * changing the value in place.
 */
#include "Velmor/Audio/PluginHost/SlotIOMap.h"

#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/CMemDataObject.h"

#include <memory>

namespace Velmor::Audio::PluginHost
{

bool StoreSlotIOMap(DataModel::ICaptureCustomProperty& slot, const DSP::CProcessorIOMap& map,
                    const std::function<void(Runtime::IDynamicObject*)>& handHostContext)
{
    const auto* value =
        static_cast<const CAudioPluginPropertyValue*>(slot.GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    // An equal map ends here, so an edit that changes nothing opens no capture.
    if (value == nullptr || value->GetIOMap() == map)
        return false;
    // A new value from the stored form, so that the slot's own value stays untouched until it is replaced.
    Serialization::CMemDataObject stored;
    if (!value->SerializeTo(stored))
        return false;
    // The copy is owned from the start, so each early return below frees it.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(static_cast<DataModel::Objects::IDynamicPropertyValue*>(
        Runtime::CreateObject(value->GetTypeId(), DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    if (fresh == nullptr)
        return false;
    if (handHostContext)
        handHostContext(fresh.get());
    fresh->DeSerializeFrom(stored);
    auto* edited = static_cast<CAudioPluginPropertyValue*>(fresh->QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    if (edited == nullptr)
        return false;
    edited->SetIOMap(map);
    // Reached only with a finished copy, so no failure return can leave a capture begun and not
    // ended.
    slot.BeginCapture();
    slot.SetValue(*fresh);
    slot.EndCapture();
    return true;
}

} // namespace Velmor::Audio::PluginHost
