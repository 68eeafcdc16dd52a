#pragma once

namespace Velmor::Math
{
/** Reads the text of a formula number (decimal digits with an optional "." and fraction) as a
    double, whatever the process's locale: the process is shared with a host and other plug-ins,
    so the locale is never switched. False when the text starts with nothing convertible; a value
    beyond the double range gives infinity. */
[[nodiscard]] bool ParseFormulaNumber(const char* text, double& value) noexcept;
} // namespace Velmor::Math
