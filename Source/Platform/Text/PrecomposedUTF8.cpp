/*
 * Runs text through utf8proc's NFC conversion and returns it in a new[] buffer, so callers never
 * handle the library's own allocation.
 */
#include "Platform/Text/PrecomposedUTF8.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>

namespace Velmor::Platform::Text
{

namespace
{
char* CopyToNewArray(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

bool ConvertToPrecomposedUTF8(const char* utf8, char** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (utf8 == nullptr)
        return true;
    utf8proc_uint8_t* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(utf8));
    if (composed == nullptr)
    {
        *out = CopyToNewArray("");
        return false;
    }
    *out = CopyToNewArray(reinterpret_cast<const char*>(composed));
    // utf8proc allocates with malloc, so its buffer goes back through free; only the new[] copy
    // leaves this function.
    std::free(composed);
    return true;
}

} // namespace Velmor::Platform::Text
