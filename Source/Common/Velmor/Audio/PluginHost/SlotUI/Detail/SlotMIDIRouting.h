#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <functional>
#include <string>
#include <vector>

namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::PluginHost::Detail
{

/** A slot's place in the MIDI routing table: the table's property, the slot's index and the
    names of the skin's MIDI ports. */
struct SSlotRouting
{
    DataModel::ICaptureCustomProperty* property = nullptr;
    int slotIndex = -1;
    const std::vector<std::string>& inputPorts;
    const std::vector<std::string>& outputPorts;
};

/** Adds (or removes) the connections of an input (port and channel: 0 all, 1 to 16) or output
    port to the slot; port -1: every port. */
using SlotRoutingChange = std::function<void(bool add, bool input, int port, int channel)>;

/** The "MIDI Input" and "MIDI Output" menus, ticked as the table routes the slot; their entries
    ask for the change. [main thread] */
void AddSlotRoutingMenus(GUI::IMenu& menu, const SSlotRouting& routing, const SlotRoutingChange& change);
/** Writes the changed table as one edit; nothing when nothing changed. [main thread] */
void ChangeSlotRouting(const SSlotRouting& routing, bool add, bool input, int port, int channel);

} // namespace Velmor::Audio::PluginHost::Detail
