/*
 * Puts serializable objects on a platform clipboard as XML text under composed type names, and
 * finds them again by walking those names. Both copy calls end in CopyAs, which builds a document,
 * prints it and stores the bytes under the name WrapClipboardText makes. Queries and reads share
 * WalkTypes, which splits each name into data type and suffix and lets a callback end the walk.
 * Only a typed copy stores a class identifier, so CreateObjectFromClipboard gets nothing from an
 * item written by plain Copy.
 */
#include "Velmor/Serialization/CObjectClipboard.h"

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/ITypeSerializable.h"
#include "Velmor/System/Clipboard/IClipboard.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Velmor::Serialization
{
namespace
{

constexpr std::string_view TypePrefix = "_TarnwickAudio_-[";
constexpr std::string_view TypeSeparator = "]-";

// Both views point into the text given to SplitTypeName, so they are valid only while that text
// lives.
struct CTypeName
{
    std::string_view dataType;
    std::string_view suffix;
};

// Splits a clipboard type name of ours at the first separator after the prefix; false for
// the types of other applications.
bool SplitTypeName(const char* typeName, CTypeName& out)
{
    if (typeName == nullptr)
        return false;
    const std::string_view text(typeName);
    if (text.substr(0, TypePrefix.size()) != TypePrefix)
        return false;
    // For "_TarnwickAudio_-[Preset]-Reverb" the prefix takes 17 characters, the separator is found
    // at 23 and the suffix starts at 25, giving "Preset" and "Reverb". A data type must not hold
    // "]-" itself, since the first one ends it; a suffix may.
    const std::size_t separator = text.find(TypeSeparator, TypePrefix.size());
    if (separator == std::string_view::npos)
        return false;
    out.dataType = text.substr(TypePrefix.size(), separator - TypePrefix.size());
    out.suffix = text.substr(separator + TypeSeparator.size());
    return true;
}

// A null filter accepts any data type, while "" accepts just an item stored with an empty one.
bool HasDataType(const CTypeName& type, const char* dataType)
{
    return dataType == nullptr || type.dataType == dataType;
}

bool IsClassFor(std::string_view classId, const char* interfaceId)
{
    // A string_view does not promise a terminating NUL, so the lookup gets its own copy.
    return Runtime::IsObjectFactoryRegistered(std::string(classId).c_str(), interfaceId);
}

bool Matches(const CTypeName& type, const char* name, const char* dataType)
{
    if (!HasDataType(type, dataType))
        return false;
    // The plain comparison runs first, so the factory registry is asked only when the names
    // differ. A caller can thus search by exact name or by an interface the named class is
    // registered for.
    return name == nullptr || type.suffix == name || IsClassFor(type.suffix, name);
}

// Calls visit with each type name on the clipboard, in order, until it answers true.
template <class Visit>
void WalkTypes(System::IClipboard& clipboard, Visit&& visit)
{
    auto types = clipboard.CreateTypesIterator();
    if (!types)
        return;
    for (types->First(); !types->IsDone(); types->Next())
    {
        const char* typeName = types->GetValue();
        CTypeName type;
        if (SplitTypeName(typeName, type) && visit(typeName, type))
            return;
    }
}

// Parses the item of that type into document. The data may come from anywhere: the text ends
// at its first NUL or at the end of the data, whichever comes first.
bool LoadItem(System::IClipboard& clipboard, const char* typeName, CXmlDataObject& document)
{
    const std::unique_ptr<System::IClipboardData> data = clipboard.GetData(typeName);
    if (!data || data->GetBytes() == nullptr || data->GetSize() <= 0)
        return false;
    const char* bytes = static_cast<const char*>(data->GetBytes());
    const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(data->GetSize()));
    // Text "abc" stored with its NUL has size 4 and gives length 3; without a NUL it has size 3
    // and also gives 3. Data that starts with a NUL gives 0 and is refused.
    const std::int64_t length = nul != nullptr ? static_cast<const char*>(nul) - bytes : data->GetSize();
    return length > 0 && document.Parse(bytes, length);
}

} // namespace

CObjectClipboard::CObjectClipboard(System::IClipboard& clipboard) : mClipboard(clipboard)
{
}

// Null arguments count as empty text: two nulls give "_TarnwickAudio_-[]-", which SplitTypeName
// still accepts.
void CObjectClipboard::WrapClipboardText(const char* payload, const char* dataType, Core::CCharString& out)
{
    std::string text(TypePrefix);
    text += dataType != nullptr ? dataType : "";
    text += TypeSeparator;
    text += payload != nullptr ? payload : "";
    out = text.c_str();
}

bool CObjectClipboard::Clear()
{
    return mClipboard.Clear();
}

// The clipboard is touched only by the last call, so a failure while building or printing leaves
// its contents as they were. A null classId leaves "DataType" out of the document.
bool CObjectClipboard::CopyAs(const ISerialize& object, const char* classId, const char* suffix, const char* dataType)
{
    CXmlDataObject document("ClipboardData");
    document.SetContext(mContext);
    if (classId != nullptr && !document.WriteString("DataType", classId))
        return false;
    if (!document.WriteObject("Data", object))
        return false;
    char* printed = nullptr;
    if (!document.Print(printed) || printed == nullptr)
    {
        delete[] printed;
        return false;
    }
    const std::unique_ptr<char[]> text(printed);
    const std::size_t length = std::strlen(text.get());
    // The size is passed as an int and counts the NUL, so the longest text accepted is INT_MAX - 1
    // characters.
    if (length >= static_cast<std::size_t>(INT_MAX))
        return false;

    Core::CCharString typeName;
    WrapClipboardText(suffix, dataType, typeName);
    // The terminating NUL is part of the stored bytes.
    return mClipboard.SetData(text.get(), static_cast<int>(length + 1), typeName.GetString());
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* name, const char* dataType)
{
    return CopyAs(object, nullptr, name, dataType);
}

bool CObjectClipboard::CopyTyped(const ITypeSerializable& object, const char* name, const char* dataType)
{
    const char* classId = object.GetTypeId();
    if (classId == nullptr)
        return false; // nothing to re-create it from
    // With no name given, the class identifier becomes the suffix, which lets Matches find the
    // item through the factory registry.
    return CopyAs(object, classId, name != nullptr ? name : classId, dataType);
}

bool CObjectClipboard::HasObject(const char* name, const char* dataType) const
{
    bool found = false;
    WalkTypes(mClipboard, [&](const char*, const CTypeName& type) {
        // Overwritten at each visit; since true ends the walk, the last value is the answer.
        found = Matches(type, name, dataType);
        return found;
    });
    return found;
}

bool CObjectClipboard::Paste(IDeSerialize& target, const char* name, const char* dataType) const
{
    bool pasted = false;
    WalkTypes(mClipboard, [&](const char* typeName, const CTypeName& type) {
        if (!Matches(type, name, dataType))
            return false;
        CXmlDataObject document("Root");
        document.SetContext(mContext);
        // When the item does not load, target is left untouched, and later matches are not tried.
        pasted = LoadItem(mClipboard, typeName, document) && document.ReadObject("Data", target);
        return true; // the first match decides
    });
    return pasted;
}

bool CObjectClipboard::ReadStoredClassId(const char* typeName, Core::CCharString& classId) const
{
    CXmlDataObject document("Root");
    document.SetContext(mContext);
    char* text = nullptr;
    if (!LoadItem(mClipboard, typeName, document) || !document.ReadString("DataType", text) || text == nullptr)
        return false;
    // The text buffer is handed over with the adopt flag, so it must not be deleted here.
    classId = Core::CCharString(text, /*adopt*/ true);
    return !classId.IsEmpty();
}

bool CObjectClipboard::HasCompatibleObject(const char* interfaceId, const char* dataType) const
{
    if (interfaceId == nullptr)
        return false;
    bool compatible = false;
    WalkTypes(mClipboard, [&](const char* typeName, const CTypeName& type) {
        if (!HasDataType(type, dataType) || type.suffix.empty())
            return false;
        // A suffix that is itself a registered class settles the question without parsing the
        // item.
        if (IsClassFor(type.suffix, interfaceId))
        {
            compatible = true;
            return true;
        }
        if (type.suffix != interfaceId)
            return false;
        // Named after the interface itself: the stored class decides, and ends the walk.
        Core::CCharString classId;
        compatible = ReadStoredClassId(typeName, classId) && Runtime::IsObjectFactoryRegistered(classId, interfaceId);
        return true;
    });
    return compatible;
}

// Only the stored class identifier is read here; the "Data" part is left for Paste. The first
// matching item ends the walk even when it yields no object, and the result is then null.
void* CObjectClipboard::CreateObjectFromClipboard(const char* interfaceId, const char* dataType) const
{
    if (interfaceId == nullptr)
        return nullptr;
    void* object = nullptr;
    WalkTypes(mClipboard, [&](const char* typeName, const CTypeName& type) {
        if (!HasDataType(type, dataType) || (type.suffix != interfaceId && !IsClassFor(type.suffix, interfaceId)))
            return false;
        Core::CCharString classId;
        if (ReadStoredClassId(typeName, classId))
            object = Runtime::CreateObject(classId, interfaceId);
        return true;
    });
    return object;
}

} // namespace Velmor::Serialization
