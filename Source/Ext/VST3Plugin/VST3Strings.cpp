/*
 * Converts text between the host's UTF-16 fields and the plug-in's byte strings.
 */
#include "Ext/VST3Plugin/VST3Strings.h"

#include "Platform/VST3/UTF16Text.h"

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;

bool VST3StringToUTF8(const TChar* text, std::string& out)
{
    return UTF16ToUTF8(text, 128, out, true);
}

void CopyToVST3String(String128 target, const char* text) noexcept
{
    int i = 0;
    // The step through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9. Stopping at 127 leaves room for the zero.
    for (; text != nullptr && text[i] != 0 && i < 127; ++i)
        target[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    target[i] = 0;
}

} // namespace VelmorExt::VST3Plugin
