#include "Velmor/AppEngine/MarkupReader/XMLLibrary.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <mutex>
#include <type_traits>

namespace Velmor::AppEngine
{
static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library must use UTF-16 code units");

namespace
{

/** This module's use of the library, ended when the module is unloaded or the program ends: the
    library counts its starts, so other users keep it, and a plug-in module that goes leaves
    nothing of it behind. */
struct SXMLLibraryUse
{
    bool started = false;
    ~SXMLLibraryUse()
    {
        if (!started)
            return;
        try
        {
            xercesc::XMLPlatformUtils::Terminate();
        }
        catch (...)
        {
        }
    }
};

} // namespace

bool StartXMLLibrary()
{
    static std::once_flag once;
    static SXMLLibraryUse use;
    std::call_once(once, [] {
        try
        {
            xercesc::XMLPlatformUtils::Initialize();
            use.started = true;
        }
        catch (...)
        {
            use.started = false;
        }
    });
    return use.started;
}

bool TranscodeToUTF8(const char16_t* text, Core::CCharString& out)
{
    if (text == nullptr)
    {
        out = "";
        return true;
    }
    // Converted here rather than through the library's transcoder, which is made anew for every
    // text: the reader converts every name and value of every element. Measured first, so that a
    // long value is written once into a buffer of its size.
    std::size_t length = 0;
    for (const char16_t* unit = text; *unit != 0; ++unit)
    {
        if (*unit >= 0xD800 && *unit <= 0xDBFF)
        {
            if (unit[1] < 0xDC00 || unit[1] > 0xDFFF)
                return false;
            length += 4;
            ++unit;
        }
        else if (*unit >= 0xDC00 && *unit <= 0xDFFF)
            return false;
        else
            length += *unit < 0x80 ? 1 : *unit < 0x800 ? 2 : 3;
    }
    char* const utf8 = new char[length + 1];
    char* byte = utf8;
    for (const char16_t* unit = text; *unit != 0; ++unit)
    {
        char32_t code = *unit;
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(unit[1]) - 0xDC00);
            ++unit;
        }
        if (code < 0x80)
            *byte++ = static_cast<char>(code);
        else if (code < 0x800)
        {
            *byte++ = static_cast<char>(0xC0 | (code >> 6));
            *byte++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            *byte++ = static_cast<char>(0xE0 | (code >> 12));
            *byte++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *byte++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            *byte++ = static_cast<char>(0xF0 | (code >> 18));
            *byte++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *byte++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *byte++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    *byte = '\0';
    out.Adopt(utf8);
    return true;
}
} // namespace Velmor::AppEngine
