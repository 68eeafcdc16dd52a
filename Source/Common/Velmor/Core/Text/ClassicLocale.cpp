/*
 * Parses numbers through one shared "C" locale object and falls back to plain strtod and strtol,
 * which follow the current locale, when that object is null.
 */
#include "Velmor/Core/Text/ClassicLocale.h"

#include <cstdlib>

namespace Velmor::Core
{

locale_t GetClassicLocale() noexcept
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

double StringToDoubleClassic(const char* text, char** end) noexcept
{
    const locale_t classic = GetClassicLocale();
    return classic != static_cast<locale_t>(nullptr) ? strtod_l(text, end, classic) : std::strtod(text, end);
}

long StringToLongClassic(const char* text, char** end, int base) noexcept
{
    const locale_t classic = GetClassicLocale();
    return classic != static_cast<locale_t>(nullptr) ? strtol_l(text, end, base, classic)
                                                     : std::strtol(text, end, base);
}

} // namespace Velmor::Core
