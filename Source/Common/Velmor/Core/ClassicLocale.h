#pragma once

#include <clocale>
#include <locale.h>

namespace Velmor::Core
{

/** The "C" locale as a locale object, made once. Numbers in text are always read and written in it:
    the plug-in shares its process with a host that may have chosen a locale with a decimal comma,
    and the framework never calls setlocale. Null only when the system cannot make it. */
locale_t GetClassicLocale() noexcept;

/** strtod in the classic locale; end as strtod's. */
double StringToDoubleClassic(const char* text, char** end) noexcept;

/** strtol in the classic locale; end as strtol's. */
long StringToLongClassic(const char* text, char** end, int base) noexcept;

} // namespace Velmor::Core
