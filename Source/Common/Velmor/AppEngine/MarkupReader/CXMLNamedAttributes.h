#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

namespace Velmor::AppEngine
{
/** The attributes of one markup element, filled from the XML parser's UTF-16 strings. */
class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
    using CNamedAttributes::CNamedAttributes;
    using CNamedAttributes::operator=;

    /** Converts both texts to UTF-8 with the XML library's transcoder and sets the pair (a name
        already present takes the new value). False, and nothing set, when a text cannot be
        converted or the XML library cannot start. */
    bool AddAttribute(const char16_t* name, const char16_t* value);
};
} // namespace Velmor::AppEngine
