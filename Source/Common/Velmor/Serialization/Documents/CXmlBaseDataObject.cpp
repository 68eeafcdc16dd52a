/*
 * Maps named values onto one XML element and its children, in the layout that mMode picks. Scalar,
 * string and binary reads get the raw text from FindText and then parse, copy or decode it; the
 * matching writes turn the value into text and hand it to WriteText, which replaces what the name
 * held before. A nested object gets a second stream of the same mode, context and flag over a
 * child element, so the calls recurse down the tree.
 */
#include "Velmor/Serialization/Documents/CXmlBaseDataObject.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/TextValues.h"

#include <tinyxml2.h>

#include <cstring>
#include <memory>

namespace Velmor::Serialization
{
namespace
{

bool IsChildNamed(const tinyxml2::XMLElement* child, int mode, const char* name)
{
    if (mode == CXmlBaseDataObject::TypedElements)
    {
        const char* valueName = child->Attribute("name");
        return valueName != nullptr && std::strcmp(valueName, name) == 0;
    }
    return std::strcmp(child->Name(), name) == 0;
}

} // namespace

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

tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (mElement == nullptr || name == nullptr)
        return nullptr;
    if (mMode != TypedElements)
        return mElement->FirstChildElement(name);
    // The tag, which names the kind, is not compared, so a value written as INTEGER is also found
    // by ReadDouble.
    for (tinyxml2::XMLElement* child = mElement->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (IsChildNamed(child, mMode, name))
            return child;
    }
    return nullptr;
}

// Counts the new child, mElement and its ancestor elements; the walk ends at the document node,
// which is no element. Under the root the child has depth 2; under an element at depth 98 it would
// have 99 and is refused.
bool CXmlBaseDataObject::CanNestChild() const
{
    int depth = 1; // the child
    for (const tinyxml2::XMLNode* node = mElement; node != nullptr && node->ToElement() != nullptr;
         node = node->Parent())
        ++depth;
    return depth <= kMaxElementDepth;
}

// With 4096 attributes present a new name is refused, while one already there passes. The caller
// must have checked that mElement is not null.
bool CXmlBaseDataObject::CanAddAttribute(const char* name) const
{
    if (mElement->FindAttribute(name) != nullptr)
        return true; // replaced, not added
    int count = 0;
    for (const tinyxml2::XMLAttribute* a = mElement->FirstAttribute(); a != nullptr; a = a->Next())
        ++count;
    return count < kMaxAttributesPerElement;
}

// In Attributes mode child elements are not searched, so a nested object of that name is not found
// here, though HasValue reports it.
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
    return FindChild(name) != nullptr;
}

// True as soon as the value exists: the result of parsing is not passed on. The other number reads
// work the same way.
bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    ParseNumberText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    ParseNumberText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    ParseNumberText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    ParseNumberText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
    const char* text = nullptr;
    if (!FindText(name, text))
        return false;
    ParseNumberText(text, value);
    return true;
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& value) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text);
    // Overwrites the pointer in value without freeing what it held. An element without text, or in
    // Attributes mode a name held only by a nested object, gives an empty string.
    value = Core::NewCharBuffer(text != nullptr ? text : "");
    return true;
}

bool CXmlBaseDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text);
    return DecodeBase64Text(text, data, size);
}

bool CXmlBaseDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text);
    return DecodeBase64Text(text, data, size);
}

bool CXmlBaseDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    if (!HasValue(name))
        return false;
    const char* text = nullptr;
    FindText(name, text); // an element without text holds an empty block
    return DecodeBase64TextInto(text, buffer, size);
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    tinyxml2::XMLElement* child = FindChild(name);
    if (child == nullptr)
        return false;
    // Lives only for this call, so the target must not keep a reference to it.
    const CXmlBaseDataObject nested(child, mMode, mContext, mModeFlag);
    return target.DeSerializeFrom(nested);
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* kind, const char* text)
{
    if (mElement == nullptr || name == nullptr)
        return false;
    // Checked before RemoveValue, so that this refusal leaves a nested object of that name in
    // place.
    if (mMode == Attributes && !CanAddAttribute(name))
        return false;
    // Without this the element modes would hold two children of one name, and FindChild would go
    // on returning the older one.
    RemoveValue(name);
    if (mMode == Attributes)
    {
        mElement->SetAttribute(name, text);
        return true;
    }
    if (!CanNestChild())
        return false;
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
    char number[kNumberTextSize];
    return FormatNumberText(value, number) && WriteText(name, "INTEGER", number);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, std::int64_t value)
{
    char number[kNumberTextSize];
    return FormatNumberText(value, number) && WriteText(name, "INTEGER64", number);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, float value)
{
    char number[kNumberTextSize];
    // Nine significant digits are enough to tell any two floats apart, so 11 lose nothing: 0.1f is
    // written as 0.10000000149.
    return FormatNumberText(static_cast<double>(value), 11, number) && WriteText(name, "FLOAT", number);
}

bool CXmlBaseDataObject::WriteDouble(const char* name, double value)
{
    char number[kNumberTextSize];
    return FormatNumberText(value, 20, number) && WriteText(name, "DOUBLE", number);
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
    if (mElement == nullptr || name == nullptr || !CanNestChild())
        return false;
    RemoveValue(name);
    tinyxml2::XMLElement* child = mElement->GetDocument()->NewElement(mMode == TypedElements ? "OBJECT" : name);
    if (mMode == TypedElements)
        child->SetAttribute("name", name);
    // Linked into the tree before the source writes: nested finds its depth by walking up the
    // parents, and an unlinked child would count as a root. If the source fails, the child stays
    // with what was written so far.
    mElement->InsertEndChild(child);
    CXmlBaseDataObject nested(child, mMode, mContext, mModeFlag);
    return source.SerializeTo(nested);
}

// True also when nothing had that name. In Attributes mode an attribute and a child element can
// share the name, and both go.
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
    if (mMode == Attributes)
    {
        // Starts again from the first attribute each time, since a deleted one cannot lead to its
        // next.
        while (const tinyxml2::XMLAttribute* attribute = mElement->FirstAttribute())
            mElement->DeleteAttribute(attribute->Name());
    }
    // In the other modes the element's own attributes stay; with TypedElements that keeps the
    // "name" by which its parent finds it.
    mElement->DeleteChildren();
}

} // namespace Velmor::Serialization
