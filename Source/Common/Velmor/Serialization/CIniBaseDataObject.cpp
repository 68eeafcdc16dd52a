/*
 * Presents one section of an INI document as a stream of named values. A plain value is a key in
 * the section, and a nested object is a section of its own whose path is joined with "/", so a
 * tree of objects becomes a flat list of sections. Reads find the key, undo the XML escaping where
 * the value is text and parse it; writes format the value, remove whatever the name stood for and
 * set the key. Nested reads and writes run on a temporary stream over the same borrowed document,
 * which must outlive the streams made on it.
 */
#include "Velmor/Serialization/CIniBaseDataObject.h"

#include "Velmor/Core/ClassicLocale.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/CIniDocument.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace Velmor::Serialization
{
namespace
{

// Lets the texts held below be freed with delete[] on every return path.
struct CDeleteArray
{
    void operator()(char* text) const { delete[] text; }
};
using CText = std::unique_ptr<char[], CDeleteArray>;

char* CopyText(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// A fixed set of characters, because std::isspace depends on the process locale and must not be
// given a negative char.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Folds only the letters A to Z; other bytes must match exactly.
bool EqualNoCase(char a, char b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// section is the subtree's root itself or lies below it ("root/...").
bool IsInSectionTree(const char* section, const std::string& root)
{
    if (root.empty())
        return true; // an unnamed root section holds the whole document
    std::size_t i = 0;
    for (; i < root.size(); ++i)
        if (section[i] == '\0' || !EqualNoCase(section[i], root[i]))
            return false;
    // The match must end at a path boundary: root "a/b" takes in "A/B" and "a/b/c", but not
    // "a/bc".
    return section[i] == '\0' || section[i] == '/';
}

// Numbers are written and read in the classic locale whatever the process locale is.
template <class T>
bool FormatInteger(T value, char (&out)[32])
{
    // One byte is held back because to_chars writes no terminator. The longest 64-bit value,
    // "-9223372036854775808", has 20 characters and fits.
    const auto result = std::to_chars(out, out + sizeof out - 1, value);
    if (result.ec != std::errc())
        return false;
    *result.ptr = '\0';
    return true;
}

// digits counts significant digits, as with %g in printf. Even 20 of them with sign, point and a
// three-digit exponent come to 27 characters, within the buffer.
bool FormatFloating(double value, int digits, char (&out)[32])
{
    const auto result = std::to_chars(out, out + sizeof out - 1, value, std::chars_format::general, digits);
    if (result.ec != std::errc())
        return false;
    *result.ptr = '\0';
    return true;
}

// Leading blanks are skipped and parsing stops at the first character that cannot go on;
// text that does not begin with a number gives 0, an integer out of range the nearest limit.
// Blank text leaves the value as it is.
template <class T>
void ParseInteger(const char* text, T& value)
{
    while (IsBlank(*text))
        ++text;
    if (*text == '\0')
        return;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    // Looks at the character after an optional sign, so "-" or "-x" gives 0 just as "x" does.
    if (*text < '0' || *text > '9')
    {
        value = 0;
        return;
    }
    // Parse the magnitude as unsigned so that the lowest value of T parses too.
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), magnitude);
    // For int, "3000000000" is above this limit and becomes 2147483647. The negative side reaches
    // one further, which is why 1 is added there; in unsigned long long that sum cannot overflow.
    const unsigned long long maxMagnitude = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    if (magnitude == 0)
        value = 0;
    else if (negative)
    {
        if (result.ec == std::errc::result_out_of_range || magnitude > maxMagnitude + 1)
            value = std::numeric_limits<T>::min();
        else
            value = static_cast<T>(-static_cast<long long>(magnitude - 1) - 1);
    }
    else if (result.ec == std::errc::result_out_of_range || magnitude > maxMagnitude)
        value = std::numeric_limits<T>::max();
    else
        value = static_cast<T>(magnitude);
}

void ParseDouble(const char* text, double& value)
{
    const char* first = text;
    while (IsBlank(*first))
        ++first;
    if (*first == '\0')
        return;
    // Overflow gives an infinity, underflow 0 or a subnormal, no number at all 0.
    value = Core::StringToDoubleClassic(first, nullptr);
}

} // namespace

// A parent "a" with name "b" gives section "a/b"; without a parent it is just "b". Initialisers
// run in declaration order, so the class must declare mValueName and mParentSection before
// mSection.
CIniBaseDataObject::CIniBaseDataObject(const char* parentSection, const char* valueName, CIniDocument& document)
    : mValueName(valueName != nullptr ? valueName : "")
    , mParentSection(parentSection != nullptr ? parentSection : "")
    , mSection(mParentSection.empty() ? mValueName : mParentSection + "/" + mValueName)
    , mDocument(document)
{
}

CIniBaseDataObject::~CIniBaseDataObject() = default;

// Must build the same path as the constructor, because ReadObject and WriteObject address the
// section through this and then open a stream that joins it again.
std::string CIniBaseDataObject::NestedSection(const char* name) const
{
    return mSection.empty() ? std::string(name) : mSection + "/" + name;
}

// The text found stays the document's property and callers do not free it. Null means the key is
// absent, while a key without a value is still found.
const char* CIniBaseDataObject::FindKey(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    return mDocument.GetValue(mSection.c_str(), name, nullptr);
}

char* CIniBaseDataObject::ReadText(const char* name) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return nullptr;
    // Null is reserved for a missing key, so an unescape that yields nothing becomes an empty
    // text. The caller frees the result with delete[].
    char* text = CoreUtilities::UnescapeXMLText(raw);
    return text != nullptr ? text : CopyText("");
}

bool CIniBaseDataObject::SetKey(const char* name, const char* text)
{
    return mDocument.SetValue(mSection.c_str(), name, text) >= 0;
}

// Gathers the names first and copies them into strings of its own, so the deletions do not disturb
// the list being walked or the names still to come.
void CIniBaseDataObject::RemoveSectionTree(const std::string& section)
{
    CIniDocument::TNamesDepend sections;
    mDocument.GetAllSections(sections);
    std::vector<std::string> doomed;
    for (const auto& entry : sections)
        if (IsInSectionTree(entry.pItem, section))
            doomed.emplace_back(entry.pItem);
    for (const std::string& name : doomed)
        mDocument.Delete(name.c_str(), nullptr);
}

// An INI stream counts as complete, so a reader such as CDataBuffer::DeSerializeFrom fails on a
// missing "type" instead of keeping its current kind.
bool CIniBaseDataObject::GetModeFlag() const
{
    return false;
}

const void* CIniBaseDataObject::GetContext() const
{
    return nullptr;
}

bool CIniBaseDataObject::ReadBool(const char* name, bool& value) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return false;
    // A boolean is read as a number: any number but 0 is true, text that is no number false.
    long long number = value ? 1 : 0;
    ParseInteger(raw, number);
    value = number != 0;
    return true;
}

// A blank key succeeds and leaves value alone, so the caller's default survives; only a missing
// key returns false.
bool CIniBaseDataObject::ReadInt(const char* name, int& value) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return false;
    ParseInteger(raw, value);
    return true;
}

bool CIniBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return false;
    ParseInteger(raw, value);
    return true;
}

bool CIniBaseDataObject::ReadFloat(const char* name, float& value) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return false;
    // Parsed as double and seeded with the current value, which blank text therefore preserves.
    double number = value;
    ParseDouble(raw, number);
    value = static_cast<float>(number);
    return true;
}

bool CIniBaseDataObject::ReadDouble(const char* name, double& value) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return false;
    ParseDouble(raw, value);
    return true;
}

bool CIniBaseDataObject::ReadString(const char* name, char*& value) const
{
    // On a missing key value becomes null, so a default held there by the caller is overwritten.
    value = ReadText(name);
    return value != nullptr;
}

// Text that is not Base64 (a hand-edited file) fails the read instead of handing over
// nothing as if it had succeeded.
bool CIniBaseDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    CText text(ReadText(name));
    if (!text || !CoreUtilities::IsValidBase64(text.get()))
        return false;
    int decodedSize = 0;
    std::uint8_t* decoded = CoreUtilities::DecodeBase64(text.get(), decodedSize);
    if (decoded == nullptr)
        return false;
    // The outputs are set only once decoding has succeeded; on failure they keep what the caller
    // put there.
    data = decoded;
    size = decodedSize;
    return true;
}

bool CIniBaseDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    CText text(ReadText(name));
    if (!text || !CoreUtilities::IsValidBase64(text.get()))
        return false;
    std::uint64_t decodedSize = 0;
    std::uint8_t* decoded = CoreUtilities::DecodeBase64(text.get(), decodedSize);
    if (decoded == nullptr)
        return false;
    data = decoded;
    size = decodedSize;
    return true;
}

bool CIniBaseDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    CText text(ReadText(name));
    if (!text || !CoreUtilities::IsValidBase64(text.get()))
        return false;
    // The length is worked out from the text alone, so asking for the size with a null buffer
    // decodes nothing.
    const std::uint64_t needed = CoreUtilities::GetDecodedBase64Length(text.get(), std::strlen(text.get()));
    if (buffer == nullptr)
    {
        size = needed;
        return true;
    }
    // Size is the capacity on the way in. When it is too small the needed length is returned in it
    // and the buffer is not touched.
    if (size < needed)
    {
        size = needed;
        return false;
    }
    size = needed == 0 ? 0 : CoreUtilities::DecodeBase64Into(buffer, text.get());
    return true;
}

bool CIniBaseDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    if (name == nullptr)
        return false;
    const std::string nested = NestedSection(name);
    // A plain key of that name is no object: it is neither read nor dropped.
    if (mDocument.GetSection(nested.c_str()) == nullptr)
        return false;
    // The stream lives only for this call but works on the same document, in the section just
    // found.
    CIniBaseDataObject stream(mSection.c_str(), name, mDocument);
    return target.DeSerializeFrom(stream);
}

// A name can stand for a key or for a nested section, so both are looked up.
bool CIniBaseDataObject::HasValue(const char* name) const
{
    if (name == nullptr)
        return false;
    return FindKey(name) != nullptr || mDocument.GetSection(NestedSection(name).c_str()) != nullptr;
}

bool CIniBaseDataObject::WriteBool(const char* name, bool value)
{
    // The number writers also end in WriteString, so a number or flag written over a former object
    // removes that object's sections as well.
    return WriteString(name, value ? "1" : "0");
}

bool CIniBaseDataObject::WriteInt(const char* name, int value)
{
    char text[32];
    return FormatInteger(value, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteInt64(const char* name, std::int64_t value)
{
    char text[32];
    return FormatInteger(value, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteFloat(const char* name, float value)
{
    char text[32];
    // Nine significant digits are enough to restore a float and 11 are written: 0.1f becomes
    // "0.10000000149". A double needs 17 and gets 20.
    return FormatFloating(static_cast<double>(value), 11, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteDouble(const char* name, double value)
{
    char text[32];
    return FormatFloating(value, 20, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteString(const char* name, const char* value)
{
    if (name == nullptr)
        return false;
    // Without this, a name that held an object would end up as both a key and a section, and
    // HasValue and ReadObject would still find the old one.
    RemoveValue(name);
    CText escaped(CoreUtilities::EscapeXMLText(value));
    if (!escaped)
        return SetKey(name, "");
    // The INI format trims blanks around a value; spaces at either end are kept as
    // character references so that the text reads back whole from a file.
    std::string text(escaped.get());
    // The end is handled before the start so that a lone space is replaced once: " " becomes
    // "&#x20;", whose first character is no longer a space.
    if (text.back() == ' ')
        text.replace(text.size() - 1, 1, "&#x20;");
    if (text.front() == ' ')
        text.replace(0, 1, "&#x20;");
    return SetKey(name, text.c_str());
}

bool CIniBaseDataObject::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    // Null data is accepted for an empty block only; the test comes before RemoveValue, so a
    // refused call keeps the old value.
    if (name == nullptr || (data == nullptr && size > 0))
        return false;
    RemoveValue(name);
    CText text(CoreUtilities::EncodeBase64(data, size));
    // Set directly because the Base64 alphabet has neither blanks nor characters that XML escaping
    // would change.
    return text && SetKey(name, text.get());
}

bool CIniBaseDataObject::WriteObject(const char* name, const ISerialize& source)
{
    if (name == nullptr)
        return false;
    // Removes the old subtree first, so values that the source no longer writes do not linger from
    // an earlier object of this name.
    RemoveValue(name);
    // The parent's section first, so that a saved file lists parents before children.
    if (mDocument.SetValue(mSection.c_str(), nullptr, nullptr) < 0 ||
        mDocument.SetValue(NestedSection(name).c_str(), nullptr, nullptr) < 0)
        return false;
    CIniBaseDataObject stream(mSection.c_str(), name, mDocument);
    return source.SerializeTo(stream);
}

// Drops both forms a name can take, the key and the section with everything below it. The result
// is true even if neither existed; only a null name fails.
bool CIniBaseDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return false;
    mDocument.Delete(mSection.c_str(), name);
    RemoveSectionTree(NestedSection(name));
    return true;
}

// Clears what this stream stands for, including a plain key of its name in the parent section. For
// an unnamed root the path is empty, which makes the second step delete every section of the
// document.
void CIniBaseDataObject::RemoveAll()
{
    mDocument.Delete(mParentSection.c_str(), mValueName.c_str());
    RemoveSectionTree(mSection);
}

} // namespace Velmor::Serialization
