#include "Ext/VST3Plugin/VST3Strings.h"

#include <cstdint>

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;

bool VST3StringToUTF8(const TChar* text, std::string& out)
{
    constexpr int kMaxUnits = 128;
    out.clear();
    for (int i = 0; i < kMaxUnits && text[i] != 0; ++i)
    {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00)
        {
            const std::uint32_t low = i + 1 < kMaxUnits ? text[i + 1] : 0;
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        else if (c >= 0xDC00 && c < 0xE000)
            return false;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

void CopyToVST3String(String128 target, const char* text) noexcept
{
    int i = 0;
    for (; text != nullptr && text[i] != 0 && i < 127; ++i)
        target[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    target[i] = 0;
}

} // namespace VelmorExt::VST3Plugin
