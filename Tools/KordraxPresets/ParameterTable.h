#pragma once

// The manual's parameter table, from the render host's listing of the bundle's parameters.
#include <string>

namespace Kordrax::Presets
{

/** A Markdown table of the inputs a user sets (no outputs, program changes or MIDI controllers)
    from the tab-separated lines of `vst3-render --list-params`: the plain range and, where the
    parameter's texts differ from its values, the range as the editor writes it. */
std::string ParameterTable(const std::string& listing);

} // namespace Kordrax::Presets
