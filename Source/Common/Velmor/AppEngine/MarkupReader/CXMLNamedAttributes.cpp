/*
 * Converts one UTF-16 attribute to UTF-8 and stores it in the set.
 */
#include "Velmor/AppEngine/MarkupReader/CXMLNamedAttributes.h"

#include "Velmor/AppEngine/MarkupReader/XMLLibrary.h"

namespace Velmor::AppEngine
{
bool CXMLNamedAttributes::AddAttribute(const char16_t* name, const char16_t* value)
{
    if (name == nullptr || !StartXMLLibrary())
        return false;
    Core::CCharString name8;
    Core::CCharString value8;
    // Both conversions finish before the set is touched, so a failure changes nothing.
    if (!TranscodeToUTF8(name, name8) || !TranscodeToUTF8(value, value8))
        return false;
    SetValue(name8.GetString(), value8.GetString());
    return true;
}
} // namespace Velmor::AppEngine
