#include "Velmor/System/SystemTextFunctions.h"

#include "Platform/Text/PrecomposedUTF8.h"

namespace Velmor::System
{

char* AssignPrecomposedString(char** buffer, const char* utf8)
{
    if (buffer == nullptr)
        return nullptr;
    // Converted before the old buffer goes: the text may live in it.
    char* converted = nullptr;
    // Invalid UTF-8 becomes an empty text, which is what the caller gets either way.
    (void)Platform::Text::ConvertToPrecomposedUTF8(utf8, &converted);
    delete[] * buffer;
    *buffer = converted;
    return converted;
}

} // namespace Velmor::System
