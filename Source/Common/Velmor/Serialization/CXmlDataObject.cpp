/*
 * Keeps mElement, the node the stream works on, in step with the document that owns it. The
 * constructors build a declaration and a root element; Parse and LoadFile empty the document, drop
 * the old root and let TakeRootAfterLoad pick the new one. Copying goes through text: Print on the
 * source, then Parse here.
 */
#include "Velmor/Serialization/CXmlDataObject.h"

#include <tinyxml2.h>

#include <cstring>

namespace Velmor::Serialization
{

CXmlDataObject::CXmlDataObject(const char* rootName, int mode)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, mode, nullptr, false)
{
    mDocument->InsertEndChild(mDocument->NewDeclaration());
    mElement = mDocument->NewElement(rootName != nullptr ? rootName : "Root");
    mDocument->InsertEndChild(mElement);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, other.GetMode(), other.GetContext(), other.GetModeFlag())
{
    mDocument->InsertEndChild(mDocument->NewDeclaration());
    mElement = mDocument->NewElement("Root");
    mDocument->InsertEndChild(mElement);
    char* text = nullptr;
    other.Print(text);
    Parse(text);
    // Print allocated the text with new[], and tinyxml2 parses from its own copy, so the text can
    // go now.
    delete[] text;
}

bool CXmlDataObject::TakeRootAfterLoad(bool loaded)
{
    // FirstChildElement passes over the declaration and comments. A load that succeeds but finds
    // no element gives null and so counts as failed.
    mElement = loaded ? mDocument->FirstChildElement() : nullptr;
    return mElement != nullptr;
}

bool CXmlDataObject::Parse(const char* text, std::int64_t size)
{
    mDocument->Clear();
    // Clear deletes the nodes, so the old pointer would dangle after the early return below.
    mElement = nullptr;
    if (text == nullptr)
        return false;
    const std::size_t length = size < 0 ? std::strlen(text) : static_cast<std::size_t>(size);
    return TakeRootAfterLoad(mDocument->Parse(text, length) == tinyxml2::XML_SUCCESS);
}

bool CXmlDataObject::LoadFile(const char* path)
{
    mDocument->Clear();
    mElement = nullptr;
    if (path == nullptr)
        return false;
    return TakeRootAfterLoad(mDocument->LoadFile(path) == tinyxml2::XML_SUCCESS);
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    return path != nullptr && mDocument->SaveFile(path, false) == tinyxml2::XML_SUCCESS;
}

bool CXmlDataObject::Print(char*& out) const
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    mDocument->Print(&printer);
    const int size = printer.CStrSize(); // includes the terminating NUL
    out = new char[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(out, printer.CStr(), static_cast<std::size_t>(size));
    else
        out[0] = '\0';
    return true;
}

} // namespace Velmor::Serialization
