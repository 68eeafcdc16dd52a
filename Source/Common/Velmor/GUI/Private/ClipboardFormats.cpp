/*
 * Converts between the program's clipboard values and what the clipboard stores: format names to
 * type identifiers, text to sized bytes, and file paths to file URLs. Names that are not shaped
 * like an identifier are hex-encoded behind a fixed prefix, and FormatNameFromClipboardType
 * reverses that. A file travels as an absolute, percent-escaped URL; on reading, the first usable
 * line is parsed back into a path. The readers clear their output first, so a failed read leaves
 * it empty.
 */
#include "Velmor/GUI/Private/ClipboardFormats.h"

#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/System/Clipboard/IClipboard.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Velmor::GUI::Private
{

namespace
{
constexpr const char* kDynamicPrefix = "dyn.x";
constexpr const char* kHexDigits = "0123456789abcdef";

/** The item's bytes up to its length or its first zero byte. */
bool ReadItemText(System::IClipboard& clipboard, const char* format, std::string& text)
{
    text.clear();
    std::unique_ptr<System::IClipboardData> data = clipboard.GetData(format);
    if (!data)
        return false;
    const char* bytes = static_cast<const char*>(data->GetBytes());
    const int size = data->GetSize();
    // An item that exists but holds nothing is a success with empty text; false means there was no
    // item.
    if (bytes == nullptr || size <= 0)
        return true;
    // The search is bounded by the item's size, since the bytes need not end in a zero.
    const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(size));
    text.assign(bytes, zero != nullptr ? static_cast<const char*>(zero) : bytes + size);
    return true;
}

bool IsUnreservedPathByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
}
} // namespace

const char* GetTextClipboardFormat()
{
    return "public.utf8-plain-text";
}

const char* GetFileClipboardFormat()
{
    return "public.file-url";
}

// Accepts ASCII letters and digits, plus '-' and '.' after the first character, and requires at
// least one dot: "a.b-c" passes, while "text", ".a" and "a b" do not.
bool IsIdentifierShapedFormat(const char* name)
{
    if (name == nullptr || *name == 0)
        return false;
    bool dot = false;
    for (const char* c = name; *c != 0; ++c)
    {
        const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        const bool separator = (*c == '-' || *c == '.') && c != name;
        if (!alphanumeric && !separator)
            return false;
        dot = dot || *c == '.';
    }
    return dot;
}

std::string ClipboardTypeFromFormatName(const char* name)
{
    if (name == nullptr)
        return {};
    if (IsIdentifierShapedFormat(name))
        return name;
    // Two lowercase hex digits per byte: "My" becomes "dyn.x4d79". An empty name gives the bare
    // prefix, which decodes to an empty name again.
    std::string type = kDynamicPrefix;
    for (const char* c = name; *c != 0; ++c)
    {
        // As unsigned, a byte from 0x80 up shifts to an index of 8 to 15; a signed char could give
        // a negative one.
        const auto byte = static_cast<unsigned char>(*c);
        type += kHexDigits[byte >> 4];
        type += kHexDigits[byte & 15];
    }
    return type;
}

std::string FormatNameFromClipboardType(const char* type)
{
    if (type == nullptr)
        return {};
    const std::size_t prefix = std::strlen(kDynamicPrefix);
    const std::size_t length = std::strlen(type);
    // A type without the prefix, or with an odd number of digits after it, is taken as a plain
    // name and returned unchanged.
    if (length < prefix || std::strncmp(type, kDynamicPrefix, prefix) != 0 || (length - prefix) % 2 != 0)
        return type;
    std::string name;
    for (std::size_t i = prefix; i < length; i += 2)
    {
        const int high = CoreUtilities::HexDigitValue(type[i]);
        const int low = CoreUtilities::HexDigitValue(type[i + 1]);
        // One bad pair, or a zero byte that would cut the name short, makes the whole type come
        // back as it is rather than half decoded.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return type;
        name += static_cast<char>(high * 16 + low);
    }
    return name;
}

bool ClipboardHasText(System::IClipboard& clipboard)
{
    return clipboard.HasType(GetTextClipboardFormat());
}

bool SetClipboardText(System::IClipboard& clipboard, const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t size = std::strlen(text);
    // SetData takes an int, so a longer length would not survive the cast below. The size leaves
    // out the terminating zero.
    if (size > 0x7FFFFFFF)
        return false;
    return clipboard.SetData(text, static_cast<int>(size), GetTextClipboardFormat());
}

bool GetClipboardText(System::IClipboard& clipboard, std::string& text)
{
    return ReadItemText(clipboard, GetTextClipboardFormat(), text);
}

bool ClipboardHasFile(System::IClipboard& clipboard)
{
    return clipboard.HasType(GetFileClipboardFormat());
}

std::string PathToFileURL(const std::string& absolutePath)
{
    std::string url = "file://";
    for (const char c : absolutePath)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreservedPathByte(byte))
            url += c;
        else
        {
            url += '%';
            url += static_cast<char>(std::toupper(kHexDigits[byte >> 4]));
            url += static_cast<char>(std::toupper(kHexDigits[byte & 15]));
        }
    }
    return url;
}

bool SetClipboardFile(System::IClipboard& clipboard, const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    std::error_code error;
    // The error_code overload reports a failure here instead of throwing; a relative path is
    // resolved against the current directory.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return false;
    const std::string url = PathToFileURL(absolute.string());
    if (url.size() > 0x7FFFFFFF)
        return false;
    return clipboard.SetData(url.data(), static_cast<int>(url.size()), GetFileClipboardFormat());
}

bool FileURLToPath(const std::string& url, std::string& path)
{
    path.clear();
    if (url.size() < 5 || (url.compare(0, 5, "file:") != 0 && url.compare(0, 5, "FILE:") != 0))
        return false;
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
    {
        rest.erase(0, 2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return false;
        const std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return false; // another machine's file
        // Erases up to the slash but not the slash itself, which is the start of the absolute
        // path.
        rest.erase(0, slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        // A bare '?' or '#' starts a query or fragment and ends the path; PathToFileURL escapes
        // both, so file names containing them survive.
        if (rest[i] == '?' || rest[i] == '#')
            break;
        if (rest[i] != '%')
        {
            decoded += rest[i];
            continue;
        }
        // An escape needs two characters after the '%': in "/a%4" the '%' is at index 2 and the
        // size is 4, so the URL is refused.
        if (i + 2 >= rest.size())
            return false;
        const int high = CoreUtilities::HexDigitValue(rest[i + 1]);
        const int low = CoreUtilities::HexDigitValue(rest[i + 2]);
        // "%00" is refused too, because a zero byte would end the path early wherever it is used
        // as a C string.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // The caller's path is filled only once the whole URL has decoded.
    path.swap(decoded);
    return true;
}

bool GetClipboardFile(System::IClipboard& clipboard, std::string& path)
{
    path.clear();
    std::string text;
    if (!ReadItemText(clipboard, GetFileClipboardFormat(), text))
        return false;
    std::size_t start = 0;
    while (start < text.size())
    {
        // The text may be a list of URLs, one to a line. Either line-end character splits it, so
        // CR LF yields an extra empty line, which is skipped like the '#' lines.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is neither empty nor a comment decides the result: if it is not a
        // local file URL the call fails, and later lines are not tried.
        return FileURLToPath(line, path);
    }
    return false;
}

} // namespace Velmor::GUI::Private
