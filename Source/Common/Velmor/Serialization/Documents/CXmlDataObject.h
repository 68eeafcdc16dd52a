#pragma once

#include "Velmor/Serialization/Documents/CXmlBaseDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDocHolder.h"
#include "Velmor/System/Files/COutsideFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
        empty document and a failing stream, on a parse error, when there is no element or when
        an element has more than kMaxAttributesPerElement attributes (found before parsing, in
        one pass over the text). */
    bool Parse(const char* text, std::int64_t size = -1);
    /** Parse over the file's bytes, opened as a file from outside of that kind; false too when
        the file cannot be read or is refused (not a regular file, larger than the kind's bound). */
    bool LoadFile(const char* path, System::EOutsideFile kind = System::EOutsideFile::Preset);
    /** Why the last Parse or LoadFile failed, in words; "" after one that succeeded. */
    const char* GetLoadError() const noexcept;
    /** Writes the document indented, one element per line. */
    bool SaveFile(const char* path) const;
    /** The same into an open stream, which stays open. */
    bool SaveFile(std::FILE* file) const;
    /** Hands over a new[] copy of the document printed compact, on one line. */
    bool Print(char*& out) const;
    /** The root element's name; "" when the document has none. */
    const char* GetRootName() const;

private:
    bool ParseChecked(const char* text, std::size_t length);
    bool TakeRootAfterLoad(bool loaded);

    const char* mLoadError = "";
};

} // namespace Velmor::Serialization
