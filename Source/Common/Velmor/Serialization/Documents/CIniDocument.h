#pragma once

// Only the INI data object's sources include this: it pulls in the INI library, set up for
// single-byte text with no character conversion. The library's templates are compiled here
// from its header (SI_IMPLEMENTATION), so nothing is linked and no Unicode library comes along.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#include <SimpleIni.h>

namespace Velmor::Serialization
{

/** The INI document behind the INI data objects: case-insensitive section and key names,
    one value per key, single-line values. */
class CIniDocument final : public CSimpleIniA
{
public:
    CIniDocument() : CSimpleIniA(/*isUtf8*/ false, /*multiKey*/ false, /*multiLine*/ false) {}
};

} // namespace Velmor::Serialization
