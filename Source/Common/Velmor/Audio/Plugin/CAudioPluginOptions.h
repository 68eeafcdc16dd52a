#pragma once

#include <cstdint>

namespace Velmor::Audio::Plugin
{

/** The product's choices for its plug-in, copied into the internals and into every connections
    record. The spare flags are carried for the GUI and read by nothing here. */
struct CAudioPluginOptions
{
    /** When false, saved states and preset files hold no plug-in data (saving still succeeds). */
    bool stateSavingEnabled = true;
    int32_t undoHistoryDepth = 128;
    /** The GUI offers its skin menu, skin details and "General" settings page. */
    bool skinChoiceOffered = true;
    /** 0 or 1; 2 is resolved by the internals' constructor from the factory "Default" preset. */
    int32_t startPresetMode = 2;
    bool spareFlag1 = true;
    bool spareFlag2 = false;
    bool spareFlag3 = true;
    bool spareFlag4 = false;
    bool spareFlag5 = false;
    /** Replaced custom-property values are released by the GUI's periodic command instead of the
        internals' own 100 ms task. */
    bool customPropertiesRefreshedByEditor = false;
    /** Pending MIDI program changes are carried out by the GUI's periodic command instead of the
        internals' own 50 ms task. */
    bool programChangesAppliedByEditor = false;
};

} // namespace Velmor::Audio::Plugin
