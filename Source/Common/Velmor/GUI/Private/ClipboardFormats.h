#pragma once

#include <string>

namespace Velmor::System
{
class IClipboard;
}

namespace Velmor::GUI::Private
{

/** "public.utf8-plain-text" and "public.file-url": the standard formats' names in the
    framework; a platform clipboard maps them to its own. */
const char* GetTextClipboardFormat();
const char* GetFileClipboardFormat();

/** Whether a format name is used as the clipboard type unchanged: not empty, only ASCII letters,
    digits, and "-" or "." after the first character, with at least one ".". */
bool IsIdentifierShapedFormat(const char* name);
/** The clipboard type of a format name: the name itself when identifier-shaped, otherwise a
    dynamic identifier, "dyn.x" followed by the name's bytes in hexadecimal. Empty for null. */
std::string ClipboardTypeFromFormatName(const char* name);
/** The reverse: a dynamic identifier gives back its name; any other type reads as itself. */
std::string FormatNameFromClipboardType(const char* type);

bool ClipboardHasText(System::IClipboard& clipboard);
/** Stores exactly the text's bytes, without a terminating zero. */
bool SetClipboardText(System::IClipboard& clipboard, const char* text);
/** The text up to its end or its first zero byte; false when there is none. */
bool GetClipboardText(System::IClipboard& clipboard, std::string& text);

bool ClipboardHasFile(System::IClipboard& clipboard);
/** Stores the path as a file URL ("file://" and the absolute path, percent-encoded), without a
    terminating zero. A relative path is taken from the working folder. False for null or "". */
bool SetClipboardFile(System::IClipboard& clipboard, const char* path);
/** The local path of the first file URL of the data (a URL list as other applications write
    it: lines, comments beginning with "#"); false when there is none or it is not a local file. */
bool GetClipboardFile(System::IClipboard& clipboard, std::string& path);

/** The path of a "file:" URL ("file:///p", "file://localhost/p", "file:/p"), percent-decoded;
    false for other URLs, bad escapes or a decoded zero byte. */
bool FileURLToPath(const std::string& url, std::string& path);
std::string PathToFileURL(const std::string& absolutePath);

} // namespace Velmor::GUI::Private
