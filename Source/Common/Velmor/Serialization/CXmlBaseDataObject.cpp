/*
 * Reads and writes named values on one tinyxml2 element. The mode decides where a value lives: in
 * an attribute, in a child element of that name, or in a child tagged by its kind that carries the
 * name in a "name" attribute. Number reads find the text through FindText and then parse it; value
 * writes turn into text first and go through WriteText, which drops the old value before adding
 * the new one. Nested objects are child elements in each mode, wrapped in a new instance with the
 * same settings.
 */
#include "Velmor/Serialization/CXmlBaseDataObject.h"

#include "Velmor/Core/ClassicLocale.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

#include <tinyxml2.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>

namespace Velmor::Serialization
{
namespace
{

// Numbers are text in the classic locale whatever the process locale is: the host owns it.
locale_t ClassicLocale()
{
    return Core::GetClassicLocale();
}

// Holds a number as NUL-terminated text; when ok is false the text is empty.
struct CNumberText
{
    // Large enough for both users: an int64 needs at most 20 characters, and a double with 20
    // digits at most 27, counting sign, point and an exponent such as e-308.
    char text[64];
    bool ok = false;
};

template <class T>
CNumberText FormatInteger(T value)
{
    CNumberText out;
    // std::to_chars writes no terminator, so one byte is held back for it.
    const auto result = std::to_chars(out.text, out.text + sizeof(out.text) - 1, value);
    out.ok = result.ec == std::errc();
    *(out.ok ? result.ptr : out.text) = '\0';
    return out;
}

// The general form with that many significant digits, as printf's %.*g.
CNumberText FormatReal(double value, int digits)
{
    CNumberText out;
    const auto result = std::to_chars(out.text, out.text + sizeof(out.text) - 1, value, std::chars_format::general, digits);
    out.ok = result.ec == std::errc();
    *(out.ok ? result.ptr : out.text) = '\0';
    return out;
}

// Accepts the space and the range from tab to carriage return, which is the classic locale's blank
// set, without asking the process locale. Empty text counts as blank.
bool IsBlank(const char* text)
{
    for (; *text != '\0'; ++text)
    {
        if (*text != ' ' && (*text < '\t' || *text > '\r'))
            return false;
    }
    return true;
}

// Leading blanks skipped, parsing up to the first character that cannot continue the number,
// 0 for text that is no number, the nearest limit beyond the range.
std::int64_t ParseInteger(const char* text)
{
    // Base 10 is fixed: " 12px" gives 12 and "0x10" gives 0.
    const long long value = strtoll_l(text, nullptr, 10, ClassicLocale());
    return static_cast<std::int64_t>(value);
}

// Keeps an out-of-range value at the nearest limit instead of wrapping: 3000000000 becomes
// 2147483647.
int ClampToInt(std::int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ParseReal(const char* text)
{
    // Also reads back the "inf" and "nan" that std::to_chars writes for such values.
    return strtod_l(text, nullptr, ClassicLocale());
}

bool IsChildNamed(const tinyxml2::XMLElement* child, int mode, const char* name)
{
    if (mode == CXmlBaseDataObject::TypedElements)
    {
        // The tag holds the kind here, so the value's name comes from the attribute; an element
        // without it does not match.
        const char* valueName = child->Attribute("name");
        return valueName != nullptr && std::strcmp(valueName, name) == 0;
    }
    return std::strcmp(child->Name(), name) == 0;
}

// The copy comes from new[], so whoever receives it must release it with delete[].
char* CopyText(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

// A null element is allowed: reads, writes and RemoveValue then return false, and RemoveAll does
// nothing.
CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode, const void* context, bool modeFlag)
    : mElement(element), mMode(mode), mContext(context), mModeFlag(modeFlag)
{
}

bool CXmlBaseDataObject::GetModeFlag() const
{
    return mModeFlag;
}

const void* CXmlBaseDataObject::GetContext() const
{
    return mContext;
}

// The first match in document order wins. In typed mode the tag is not compared, so a value
// written as one kind can be read as another.
tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (mElement == nullptr || name == nullptr)
        return nullptr;
    if (mMode != TypedElements)
        return mElement->FirstChildElement(name);
    for (tinyxml2::XMLElement* child = mElement->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        if (IsChildNamed(child, mMode, name))
            return child;
    }
    return nullptr;
}

// True means the value is present, yet text can still be null, for a child element without text.
// Callers must check both. In Attributes mode child elements are not considered.
bool CXmlBaseDataObject::FindText(const char* name, const char*& text) const
{
    text = nullptr;
    if (mElement == nullptr || name == nullptr)
        return false;
    if (mMode == Attributes)
    {
        text = mElement->Attribute(name);
        return text != nullptr;
    }
    const tinyxml2::XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    text = child->GetText();
    return true;
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    if (mElement == nullptr || name == nullptr)
        return false;
    if (mMode == Attributes && mElement->Attribute(name) != nullptr)
        return true;
    // Reached in Attributes mode too, because nested objects are child elements there as well.
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    // A present but blank value returns true and leaves the caller's value as it was, so a default
    // set beforehand survives. Otherwise any nonzero integer is true: "2" reads as true, "0" as
    // false.
    if (text != nullptr && !IsBlank(text))
        value = ParseInteger(text) != 0;
    return true;
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    // Clamping lets a value written by WriteInt64 be read as an int without wrapping.
    if (text != nullptr && !IsBlank(text))
        value = ClampToInt(ParseInteger(text));
    return true;
}

bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    if (text != nullptr && !IsBlank(text))
        value = ParseInteger(text);
    return true;
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    if (text != nullptr && !IsBlank(text))
        value = static_cast<float>(ParseReal(text));
    return true;
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    if (text != nullptr && !IsBlank(text))
        value = ParseReal(text);
    return true;
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& value) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    // The result can be ignored because HasValue has already settled presence; null text becomes
    // an empty string, not a failure.
    FindText(name, text);
    value = CopyText(text != nullptr ? text : "");
    return true;
}

bool CXmlBaseDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text);
    if (text == nullptr)
        text = "";
    if (!CoreUtilities::IsValidBase64(text))
        return false;
    std::uint64_t decodedSize = 0;
    std::uint8_t* decoded = CoreUtilities::DecodeBase64(text, decodedSize);
    if (decoded == nullptr)
        return false;
    // The caller takes over the decoded buffer and must release it with delete[]. Both outputs are
    // set only here, so a failure leaves them unchanged.
    data = decoded;
    size = decodedSize;
    return true;
}

bool CXmlBaseDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    void* decoded = nullptr;
    std::uint64_t decodedSize = 0;
    if (!ReadBinary(name, decoded, decodedSize))
        return false;
    if (decodedSize > std::uint64_t(INT_MAX))
    {
        // The caller never sees this buffer, so it has to be released before failing.
        delete[] static_cast<std::uint8_t*>(decoded);
        return false;
    }
    data = decoded;
    size = static_cast<int>(decodedSize);
    return true;
}

// Works in two steps: a null buffer asks for the size, then a second call fills the buffer. On
// entry size is the capacity, on success the number of bytes written. For "AQID", which decodes to
// 3 bytes, a capacity of 2 returns false with size set to 3. A missing or invalid value also
// returns false but leaves size alone.
bool CXmlBaseDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text);
    if (text == nullptr)
        text = ""; // an element without text holds an empty block
    if (!CoreUtilities::IsValidBase64(text))
        return false;
    const std::uint64_t needed = CoreUtilities::GetDecodedBase64Length(text, std::strlen(text));
    if (buffer == nullptr)
    {
        size = needed;
        return true;
    }
    if (size < needed)
    {
        size = needed;
        return false;
    }
    size = CoreUtilities::DecodeBase64Into(buffer, text);
    return true;
}

// Looks for a child element in each mode, and once it is found the result is whatever target
// returns.
bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    tinyxml2::XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    const CXmlBaseDataObject nested(child, mMode, mContext, mModeFlag);
    return target.DeSerializeFrom(nested);
}

// WriteInt("Count", 5) gives the attribute Count="5", an element Count with text 5, or an element
// INTEGER with name="Count" and text 5, depending on the mode. The kind matters only in the last
// case.
bool CXmlBaseDataObject::WriteText(const char* name, const char* kind, const char* text)
{
    if (mElement == nullptr || name == nullptr)
        return false;
    // Removing first prevents duplicates, and in the element modes moves a rewritten value to the
    // end. The old value is freed before the new text is copied, so text must not point into it.
    RemoveValue(name);
    if (mMode == Attributes)
    {
        mElement->SetAttribute(name, text);
        return true;
    }
    tinyxml2::XMLElement* child = mElement->GetDocument()->NewElement(mMode == TypedElements ? kind : name);
    if (mMode == TypedElements)
        child->SetAttribute("name", name);
    child->SetText(text);
    mElement->InsertEndChild(child);
    return true;
}

bool CXmlBaseDataObject::WriteBool(const char* name, bool value)
{
    return WriteText(name, "BOOL", value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteInt(const char* name, int value)
{
    const CNumberText number = FormatInteger(value);
    return number.ok && WriteText(name, "INTEGER", number.text);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, std::int64_t value)
{
    const CNumberText number = FormatInteger(value);
    return number.ok && WriteText(name, "INTEGER64", number.text);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, float value)
{
    // Eleven digits are more than the nine a float needs to come back unchanged; 0.1f is written
    // as 0.10000000149.
    const CNumberText number = FormatReal(static_cast<double>(value), 11);
    return number.ok && WriteText(name, "FLOAT", number.text);
}

bool CXmlBaseDataObject::WriteDouble(const char* name, double value)
{
    const CNumberText number = FormatReal(value, 20);
    return number.ok && WriteText(name, "DOUBLE", number.text);
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* value)
{
    return WriteText(name, "STRING", value != nullptr ? value : "");
}

bool CXmlBaseDataObject::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    // A null pointer is accepted only for an empty block.
    if (data == nullptr && size != 0)
        return false;
    std::unique_ptr<char[]> text(CoreUtilities::EncodeBase64(data, size));
    return WriteText(name, "DATA", text.get());
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& source)
{
    if (mElement == nullptr || name == nullptr)
        return false;
    RemoveValue(name);
    tinyxml2::XMLElement* child = mElement->GetDocument()->NewElement(mMode == TypedElements ? "OBJECT" : name);
    if (mMode == TypedElements)
        child->SetAttribute("name", name);
    // The child is attached before the source writes into it, so when SerializeTo fails the old
    // value is gone and the partly written child stays.
    mElement->InsertEndChild(child);
    CXmlBaseDataObject nested(child, mMode, mContext, mModeFlag);
    return source.SerializeTo(nested);
}

// True means the request was valid, not that something was removed. In Attributes mode both an
// attribute and a child of that name go, so a plain value and an object cannot share a name after
// a write.
bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    if (mElement == nullptr || name == nullptr)
        return false;
    if (mMode == Attributes)
        mElement->DeleteAttribute(name);
    if (tinyxml2::XMLElement* child = FindChild(name))
        mElement->DeleteChild(child);
    return true;
}

void CXmlBaseDataObject::RemoveAll()
{
    if (mElement == nullptr)
        return;
    // In the other modes the element's own attributes stay; in typed mode one of them holds the
    // name its parent finds it by.
    if (mMode == Attributes)
    {
        // Deleting frees the attribute, so each pass fetches the first one again instead of
        // stepping on from it.
        while (const tinyxml2::XMLAttribute* attribute = mElement->FirstAttribute())
            mElement->DeleteAttribute(attribute->Name());
    }
    mElement->DeleteChildren();
}

} // namespace Velmor::Serialization
