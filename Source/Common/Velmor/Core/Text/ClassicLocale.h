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

/** Switches the calling thread to the classic locale for its lifetime (printf and friends then
    write "0.5" whatever the process locale); the thread's previous locale comes back after.
    Takes no lock and allocates nothing. */
class CClassicLocaleScope
{
public:
    CClassicLocaleScope() noexcept
    {
        const locale_t classic = GetClassicLocale();
        if (classic != static_cast<locale_t>(nullptr))
            mPrevious = uselocale(classic);
    }
    ~CClassicLocaleScope()
    {
        if (mPrevious != static_cast<locale_t>(nullptr))
            uselocale(mPrevious);
    }
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(nullptr);
};

} // namespace Velmor::Core
