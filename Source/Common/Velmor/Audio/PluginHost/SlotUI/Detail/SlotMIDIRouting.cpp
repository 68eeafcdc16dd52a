/*
 * Shows a slot's MIDI connections as ticked menus and turns a picked entry into an edited routing
 * table. The table is read once into plain flags, from which the menus take their ticks; each
 * entry binds its arguments by value and calls the change function with them. ChangeSlotRouting
 * takes the same arguments, edits a copy of the table and stores it only when something changed.
 * In the connections made here type 1 marks the slot's end and type 0 the port's end.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotMIDIRouting.h"

#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotMenuItems.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/GUI/CMenu.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Velmor::Audio::PluginHost::Detail
{

namespace
{

using SlotMIDIConnection = MIDI::CMIDIRoutingTable::MIDIConnection;

// Null both without a property and when its value is no routing table; ReadSlotRouted then reports
// nothing routed and ChangeSlotRouting starts from an empty table.
const MIDI::CMIDIRoutingTable* SlotRoutingOf(const DataModel::ICaptureCustomProperty* property)
{
    if (property == nullptr)
        return nullptr;
    return static_cast<const MIDI::CMIDIRoutingTable*>(
        property->GetValue().QueryInterface(MIDI::CMIDIRoutingTable::ClassId));
}

/** What the table routes to and from the slot: each input port, its channels (0 all), each output. */
struct SSlotRouted
{
    std::vector<bool> inputs;
    // Indexed by the channel number itself, so 17 entries cover 0 to 16 without an offset.
    std::vector<std::array<bool, 17>> channels;
    std::vector<bool> outputs;
};

SSlotRouted ReadSlotRouted(const SSlotRouting& routing)
{
    const int inputs = static_cast<int>(routing.inputPorts.size());
    const int outputs = static_cast<int>(routing.outputPorts.size());
    SSlotRouted routed{std::vector<bool>(static_cast<std::size_t>(inputs), false),
                       std::vector<std::array<bool, 17>>(static_cast<std::size_t>(inputs)),
                       std::vector<bool>(static_cast<std::size_t>(outputs), false)};
    const MIDI::CMIDIRoutingTable* table = SlotRoutingOf(routing.property);
    if (table == nullptr)
        return routed;
    for (const SlotMIDIConnection& c : table->GetConnections())
    {
        // The table may name ports the skin does not list; the range checks skip them, as the port
        // index is used directly on the vectors.
        if (c.destinationType == 1 && c.destinationIndex == routing.slotIndex && c.sourceIndex >= 0 &&
            c.sourceIndex < inputs)
        {
            routed.inputs[static_cast<std::size_t>(c.sourceIndex)] = true;
            // A connection on channel 3 alone sets the port's flag and entry 3 but not entry 0, so
            // the menu ticks "Channel 3" and leaves "All Channels" unticked.
            if (c.channel >= 0 && c.channel <= 16)
                routed.channels[static_cast<std::size_t>(c.sourceIndex)][static_cast<std::size_t>(c.channel)] = true;
        }
        if (c.sourceType == 1 && c.sourceIndex == routing.slotIndex && c.destinationIndex >= 0 &&
            c.destinationIndex < outputs)
            routed.outputs[static_cast<std::size_t>(c.destinationIndex)] = true;
    }
    return routed;
}

bool AnyOf(const std::vector<bool>& flags)
{
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

// True for an empty list, where AnyOf is false; the menus are only built for lists with at least
// one port.
bool AllOf(const std::vector<bool>& flags)
{
    return std::find(flags.begin(), flags.end(), false) == flags.end();
}

GUI::CMenu* MakeInputPortMenu(const std::string& name, int p, const SSlotRouted& routed, const SlotRoutingChange& change)
{
    const auto port = static_cast<std::size_t>(p);
    auto* sub = new GUI::CMenu(name.c_str());
    AddSlotItem(
        *sub, "None", [change, p] { change(false, true, p, 0); }, true, !routed.inputs[port]);
    AddSlotItem(
        *sub, "All Channels", [change, p] { change(true, true, p, 0); }, true, routed.channels[port][0]);
    sub->AddSeparator();
    for (int c = 1; c <= 16; ++c)
    {
        char channel[32];
        std::snprintf(channel, sizeof(channel), "Channel %d", c);
        const bool ticked = routed.channels[port][static_cast<std::size_t>(c)];
        // The entry toggles against the state at the time the menu was built: a ticked channel
        // asks for removal, an unticked one for adding.
        AddSlotItem(
            *sub, channel, [change, p, c, ticked] { change(!ticked, true, p, c); }, true, ticked);
    }
    return sub;
}

void AddInputMenu(GUI::IMenu& menu, const SSlotRouting& routing, const SSlotRouted& routed,
                  const SlotRoutingChange& change)
{
    auto* in = new GUI::CMenu("MIDI Input");
    AddSlotItem(
        *in, "None", [change] { change(false, true, -1, 0); }, true, !AnyOf(routed.inputs));
    // Ticked as soon as each port has some connection, even if one of them is routed on a single
    // channel only.
    AddSlotItem(
        *in, "All Inputs", [change] { change(true, true, -1, 0); }, true, AllOf(routed.inputs));
    in->AddSeparator();
    for (int p = 0; p < static_cast<int>(routing.inputPorts.size()); ++p)
    {
        const auto port = static_cast<std::size_t>(p);
        const int index = in->AddSubMenu(MakeInputPortMenu(routing.inputPorts[port], p, routed, change), true);
        in->CheckItem(index, routed.inputs[port]);
    }
    const int index = menu.AddSubMenu(in, true);
    menu.CheckItem(index, AnyOf(routed.inputs));
}

void AddOutputMenu(GUI::IMenu& menu, const SSlotRouting& routing, const SSlotRouted& routed,
                   const SlotRoutingChange& change)
{
    auto* out = new GUI::CMenu("MIDI Output");
    AddSlotItem(
        *out, "None", [change] { change(false, false, -1, 0); }, true, !AnyOf(routed.outputs));
    AddSlotItem(
        *out, "All Outputs", [change] { change(true, false, -1, 0); }, true, AllOf(routed.outputs));
    out->AddSeparator();
    for (int q = 0; q < static_cast<int>(routing.outputPorts.size()); ++q)
    {
        const bool ticked = routed.outputs[static_cast<std::size_t>(q)];
        AddSlotItem(
            *out, routing.outputPorts[static_cast<std::size_t>(q)].c_str(),
            [change, q, ticked] { change(!ticked, false, q, 0); }, true, ticked);
    }
    const int index = menu.AddSubMenu(out, true);
    menu.CheckItem(index, AnyOf(routed.outputs));
}

} // namespace

void AddSlotRoutingMenus(GUI::IMenu& menu, const SSlotRouting& routing, const SlotRoutingChange& change)
{
    const SSlotRouted routed = ReadSlotRouted(routing);
    if (!routing.inputPorts.empty())
        AddInputMenu(menu, routing, routed, change);
    if (!routing.outputPorts.empty())
        AddOutputMenu(menu, routing, routed, change);
}

void ChangeSlotRouting(const SSlotRouting& routing, bool add, bool input, int port, int channel)
{
    // An index of -1 is what ParseSlotIndex answers when the identifier holds no number, so such a
    // slot has nothing to route.
    if (routing.property == nullptr || routing.slotIndex == -1)
        return;
    const MIDI::CMIDIRoutingTable* held = SlotRoutingOf(routing.property);
    MIDI::CMIDIRoutingTable table = held != nullptr ? *held : MIDI::CMIDIRoutingTable();
    const int ports = static_cast<int>(input ? routing.inputPorts.size() : routing.outputPorts.size());
    const int slot = routing.slotIndex;
    // Outputs are written with channel 0 whatever the caller passes; only inputs carry a channel.
    const auto connection = [&](int p) {
        return input ? SlotMIDIConnection(0, p, 1, slot, channel) : SlotMIDIConnection(1, slot, 0, p, 0);
    };
    bool changed = false;
    // A removal hands port -1 to the table as it is, while an addition is spelled out port by
    // port: with 3 inputs and slot 2 it adds (0, 0, 1, 2), (0, 1, 1, 2) and (0, 2, 1, 2), each
    // with the channel. In that loop AddConnection must stand before "|| changed"; the other way
    // round the first success would skip the remaining ports.
    if (!add)
        changed = table.RemoveConnections(connection(port));
    else if (port == -1)
        for (int p = 0; p < ports; ++p)
            changed = table.AddConnection(connection(p)) || changed;
    else
        changed = table.AddConnection(connection(port));
    if (!changed)
        return;
    routing.property->BeginCapture();
    routing.property->SetValue(table);
    routing.property->EndCapture();
}

} // namespace Velmor::Audio::PluginHost::Detail
