// Clipboard text and file-URL lists as other applications write them: any bytes, with or without
// a terminating zero, several URL lines, comments, percent escapes. Text reads back up to its
// first zero byte; a file path that reads is absolute, holds no zero byte, and written back as a
// file URL it reads again unchanged.
#include "Support/FuzzHarness.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <cstring>
#include <string>

using namespace Velmor;
using namespace Velmor::GUI::Private;

VELMOR_FUZZ_TARGET(ClipboardFormats)
{
    if (size > 1 << 20)
        return 0;
    System::CMemoryClipboard clipboard;
    clipboard.SetData(data, static_cast<int>(size), GetTextClipboardFormat());
    clipboard.SetData(data, static_cast<int>(size), GetFileClipboardFormat());

    std::string text;
    if (!GetClipboardText(clipboard, text))
        Fuzz::Fail("ClipboardFormats", "present text did not read");
    const void* zero = std::memchr(data, 0, size);
    const std::size_t expected = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    if (text.size() != expected || std::memcmp(text.data(), data, expected) != 0)
        Fuzz::Fail("ClipboardFormats", "text is not the bytes up to the first zero");

    std::string path;
    if (!GetClipboardFile(clipboard, path))
        return 0;
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        Fuzz::Fail("ClipboardFormats", "a file path that is not absolute or holds a zero byte");
    System::CMemoryClipboard again;
    if (!SetClipboardFile(again, path.c_str()))
        Fuzz::Fail("ClipboardFormats", "a read path could not be written");
    std::string back;
    if (!GetClipboardFile(again, back) || back != path)
        Fuzz::Fail("ClipboardFormats", "a written path read back changed");
    return 0;
}
