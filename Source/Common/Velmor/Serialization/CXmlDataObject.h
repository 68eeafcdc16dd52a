#pragma once

#include "Velmor/Serialization/CXmlBaseDataObject.h"
#include "Velmor/Serialization/CXmlDocHolder.h"

#include <cstdint>

namespace Velmor::Serialization
{

/** An XML document with a stream over its root element: the plug-in state, presets, settings
    and clipboard text are written and read through it. Any root name is accepted on reading.
    The mode flag is false unless copied from a stream that has it. */
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    /** A document holding the XML declaration and an empty root element of that name. */
    CXmlDataObject(const char* rootName, int mode = Attributes);
    /** A copy of the other's document, mode, context and mode flag. */
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;

    /** Replaces the document by the parsed text (size -1: up to the NUL). False, leaving an
        empty document and a failing stream, on a parse error or when there is no element. */
    bool Parse(const char* text, std::int64_t size = -1);
    bool LoadFile(const char* path);
    /** Writes the document indented, one element per line. */
    bool SaveFile(const char* path) const;
    /** Hands over a new[] copy of the document printed compact, on one line. */
    bool Print(char*& out) const;
    /** The root element's name; "" when the document has none. */
    const char* GetRootName() const;

private:
    bool TakeRootAfterLoad(bool loaded);
};

} // namespace Velmor::Serialization
