/*
 * Reads formula numbers with from_chars, which ignores the locale, and turns to strtod_l only for
 * a value out of range.
 */
#include "Velmor/Math/FormulaNumbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Velmor::Math
{
bool ParseFormulaNumber(const char* text, double& value) noexcept
{
    if (text == nullptr)
        return false;
    const char* end = text + std::strlen(text);
    double parsed = 0.0;
    // The fixed format takes no exponent: "2e3" gives 2 and stops at the "e", which still counts
    // as success.
    const auto [stop, error] = std::from_chars(text, end, parsed, std::chars_format::fixed);
    if (stop == text)
        return false;
    if (error == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone here; the classic locale's strtod gives the limit.
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (classic == static_cast<locale_t>(nullptr))
            return false;
        parsed = strtod_l(text, nullptr, classic);
    }
    value = parsed;
    return true;
}
} // namespace Velmor::Math
