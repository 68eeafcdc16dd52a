/*
 * Starts the Xerces library at most once per process and turns its UTF-16 text into UTF-8. The two
 * functions share no state, so the conversion also works before or without a start.
 */
#include "Velmor/AppEngine/XMLLibrary.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <mutex>
#include <string>
#include <type_traits>

namespace Velmor::AppEngine
{
static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library must use UTF-16 code units");

// A failed start is remembered: the exception ends inside the lambda, so call_once counts the call
// as done and later calls return false without trying again.
bool StartXMLLibrary()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        try
        {
            xercesc::XMLPlatformUtils::Initialize();
            started = true;
        }
        catch (...)
        {
            started = false;
        }
    });
    return started;
}

// False means a broken surrogate pair; out then keeps what it held, since it is assigned on
// success alone.
bool TranscodeToUTF8(const char16_t* text, Core::CCharString& out)
{
    if (text == nullptr)
    {
        out = "";
        return true;
    }
    // Converted here rather than through the library's transcoder, which is made anew for every
    // text: the reader converts every name and value of every element.
    std::string utf8;
    for (const char16_t* unit = text; *unit != 0; ++unit)
    {
        char32_t code = *unit;
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            const char32_t low = unit[1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Reading unit[1]
            // above stays inside the text, because a terminating zero fails the range test.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++unit;
        }
        else if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code < 0x80)
            utf8 += static_cast<char>(code);
        else if (code < 0x800)
        {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    out = utf8.c_str();
    return true;
}
} // namespace Velmor::AppEngine
