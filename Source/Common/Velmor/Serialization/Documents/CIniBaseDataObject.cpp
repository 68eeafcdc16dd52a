/*
 * Maps a tree of named values onto the flat sections of an INI document: plain values are keys of
 * the stream's section, and a nested object gets a section whose name is the path to it, joined
 * with slashes. Nested streams are short-lived objects that work on the same document by
 * reference, so the document must outlive them. Numbers, text and binary data are all stored as
 * text, the last as Base64. Writes first remove what the name held, as key or as section tree, so
 * one name never keeps both forms.
 */
#include "Velmor/Serialization/Documents/CIniBaseDataObject.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/Documents/CIniDocument.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/TextValues.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Velmor::Serialization
{
namespace
{

using CText = std::unique_ptr<char[]>;

// Folds only the letters A to Z, so the result does not depend on the locale.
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
    // After the common prefix the name must end or go on with a slash. For the root "fx", "FX" and
    // "fx/eq" belong to the tree, but "fx2" does not.
    std::size_t i = 0;
    for (; i < root.size(); ++i)
        if (section[i] == '\0' || !EqualNoCase(section[i], root[i]))
            return false;
    return section[i] == '\0' || section[i] == '/';
}

// A found key's text read as a number; a missing key reads nothing.
template <class T>
bool ParseFound(const char* raw, T& value)
{
    if (raw == nullptr)
        return false;
    // The answer of this function tells only that the key exists.
    ParseNumberText(raw, value);
    return true;
}

} // namespace

// Parent "a" and value name "b" give the section "a/b"; without a parent the section is just "b".
// Both parts are kept as well, because RemoveAll also deletes the key b in section a.
CIniBaseDataObject::CIniBaseDataObject(const char* parentSection, const char* valueName, CIniDocument& document)
    : mValueName(valueName != nullptr ? valueName : ""),
      mParentSection(parentSection != nullptr ? parentSection : ""),
      mSection(mParentSection.empty() ? mValueName : mParentSection + "/" + mValueName),
      mDocument(document)
{
}

CIniBaseDataObject::~CIniBaseDataObject() = default;

std::string CIniBaseDataObject::NestedSection(const char* name) const
{
    return mSection.empty() ? std::string(name) : mSection + "/" + name;
}

const char* CIniBaseDataObject::FindKey(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The null default tells a missing key from one whose text is empty.
    return mDocument.GetValue(mSection.c_str(), name, nullptr);
}

// Returns a new[] buffer that the caller must free, or null when the key is missing.
char* CIniBaseDataObject::ReadText(const char* name) const
{
    const char* raw = FindKey(name);
    if (raw == nullptr)
        return nullptr;
    char* text = CoreUtilities::UnescapeXMLText(raw);
    // Null is reserved for a missing key, so a null from the unescaping is replaced by an
    // allocated buffer.
    return text != nullptr ? text : Core::NewCharBuffer("");
}

bool CIniBaseDataObject::SetKey(const char* name, const char* text)
{
    return mDocument.SetValue(mSection.c_str(), name, text) >= 0;
}

// Deleting a section does not reach those below it, as they are related by name only; each one has
// to be found and deleted by itself.
void CIniBaseDataObject::RemoveSectionTree(const std::string& section)
{
    CIniDocument::TNamesDepend sections;
    mDocument.GetAllSections(sections);
    // The names are copied before the first deletion, because the entries hold bare pointers that
    // a deletion may invalidate.
    std::vector<std::string> doomed;
    for (const auto& entry : sections)
        if (IsInSectionTree(entry.pItem, section))
            doomed.emplace_back(entry.pItem);
    for (const std::string& name : doomed)
        mDocument.Delete(name.c_str(), nullptr);
}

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
    return ParseFound(FindKey(name), value);
}

bool CIniBaseDataObject::ReadInt(const char* name, int& value) const
{
    return ParseFound(FindKey(name), value);
}

bool CIniBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    return ParseFound(FindKey(name), value);
}

bool CIniBaseDataObject::ReadFloat(const char* name, float& value) const
{
    return ParseFound(FindKey(name), value);
}

bool CIniBaseDataObject::ReadDouble(const char* name, double& value) const
{
    return ParseFound(FindKey(name), value);
}

bool CIniBaseDataObject::ReadString(const char* name, char*& value) const
{
    // The buffer passes to the caller; value becomes null when the key is missing.
    value = ReadText(name);
    return value != nullptr;
}

bool CIniBaseDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    // The Base64 text is only an intermediate step and is freed on return, whether or not decoding
    // succeeds.
    CText text(ReadText(name));
    return text && DecodeBase64Text(text.get(), data, size);
}

bool CIniBaseDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    CText text(ReadText(name));
    return text && DecodeBase64Text(text.get(), data, size);
}

bool CIniBaseDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    CText text(ReadText(name));
    return text && DecodeBase64TextInto(text.get(), buffer, size);
}

bool CIniBaseDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    if (name == nullptr)
        return false;
    const std::string nested = NestedSection(name);
    // A plain key of that name is no object: it is neither read nor dropped.
    if (mDocument.GetSection(nested.c_str()) == nullptr)
        return false;
    // The nested stream builds the same section path as NestedSection did above, so it reads
    // exactly the section that was checked.
    CIniBaseDataObject stream(mSection.c_str(), name, mDocument);
    return target.DeSerializeFrom(stream);
}

bool CIniBaseDataObject::HasValue(const char* name) const
{
    if (name == nullptr)
        return false;
    // A name counts as present in either form, as a plain key or as a nested object's section.
    return FindKey(name) != nullptr || mDocument.GetSection(NestedSection(name).c_str()) != nullptr;
}

// Stored as a digit because ReadBool takes the text through the number parser.
bool CIniBaseDataObject::WriteBool(const char* name, bool value)
{
    return WriteString(name, value ? "1" : "0");
}

bool CIniBaseDataObject::WriteInt(const char* name, int value)
{
    char text[kNumberTextSize];
    return FormatNumberText(value, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteInt64(const char* name, std::int64_t value)
{
    char text[kNumberTextSize];
    return FormatNumberText(value, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteFloat(const char* name, float value)
{
    char text[kNumberTextSize];
    return FormatNumberText(static_cast<double>(value), 11, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteDouble(const char* name, double value)
{
    char text[kNumberTextSize];
    return FormatNumberText(value, 20, text) && WriteString(name, text);
}

bool CIniBaseDataObject::WriteString(const char* name, const char* value)
{
    if (name == nullptr)
        return false;
    // Also removes the sections of an object written earlier under this name, which would
    // otherwise still be found by ReadObject.
    RemoveValue(name);
    CText escaped(CoreUtilities::EscapeXMLText(value));
    if (!escaped)
        return SetKey(name, "");
    // The INI format trims blanks around a value; spaces at either end are kept as
    // character references so that the text reads back whole from a file.
    std::string text(escaped.get());
    // The end goes first: a text of one space becomes a single reference, and the test of the
    // front then sees an ampersand. For " a " both ends are replaced. Further spaces next to a
    // replaced one are no longer at the edge and can stay.
    if (text.back() == ' ')
        text.replace(text.size() - 1, 1, "&#x20;");
    if (text.front() == ' ')
        text.replace(0, 1, "&#x20;");
    return SetKey(name, text.c_str());
}

// Null data is accepted only with size 0. The old value is removed before encoding, so a failure
// after that leaves the name without a value.
bool CIniBaseDataObject::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    if (name == nullptr || (data == nullptr && size > 0))
        return false;
    RemoveValue(name);
    CText text(CoreUtilities::EncodeBase64(data, size));
    return text && SetKey(name, text.get());
}

bool CIniBaseDataObject::WriteObject(const char* name, const ISerialize& source)
{
    if (name == nullptr)
        return false;
    // Without this, keys and subsections of an earlier object that the source no longer writes
    // would mix with the new ones.
    RemoveValue(name);
    // The parent's section first, so that a saved file lists parents before children.
    if (mDocument.SetValue(mSection.c_str(), nullptr, nullptr) < 0 ||
        mDocument.SetValue(NestedSection(name).c_str(), nullptr, nullptr) < 0)
        return false;
    const std::string nested = NestedSection(name);
    CIniBaseDataObject stream(mSection.c_str(), name, mDocument);
    // The source may call WriteObject on this stream in turn, which creates the deeper sections in
    // the same document.
    const bool written = source.SerializeTo(stream);
    // An object that wrote nothing leaves no section, so that reading it answers false.
    // Empty children have already removed themselves, so any section below it holds data.
    if (IsEmptySection(nested))
        mDocument.Delete(nested.c_str(), nullptr);
    // The source's own result, also when its empty section has just been deleted.
    return written;
}

// Empty means no keys in the section and no other section below it.
bool CIniBaseDataObject::IsEmptySection(const std::string& section) const
{
    if (mDocument.GetSectionSize(section.c_str()) > 0)
        return false;
    CIniDocument::TNamesDepend sections;
    mDocument.GetAllSections(sections);
    // The tree test also matches the section itself, so the length comparison rules it out: for
    // "a/b" the entry "a/b" is passed over, while "a/b/c" makes it not empty.
    for (const auto& entry : sections)
        if (IsInSectionTree(entry.pItem, section) && section.size() != std::strlen(entry.pItem))
            return false;
    return true;
}

bool CIniBaseDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return false;
    // The name may stand for a key or an object, so both forms are cleared; neither has to exist.
    mDocument.Delete(mSection.c_str(), name);
    RemoveSectionTree(NestedSection(name));
    return true;
}

// Removes this stream's own section too, not just its contents. If the section name is empty, the
// tree is the whole document, and every section goes.
void CIniBaseDataObject::RemoveAll()
{
    mDocument.Delete(mParentSection.c_str(), mValueName.c_str());
    RemoveSectionTree(mSection);
}

} // namespace Velmor::Serialization
