#pragma once

#include "Velmor/Containers/IConstNamedAttributes.h"

#include <cstdint>
#include <string>

namespace Velmor::AppEngine
{

/** The line a running markup reader is at. */
class IMarkupReaderPosition
{
public:
    virtual int GetLineNumber() const = 0;

protected:
    ~IMarkupReaderPosition() = default;
};

/** What a markup reader hands the elements and messages it reads to (the skin parser), with the
    limits it reads within. The reader only detects a limit passed; the target words and logs it. */
class IMarkupReaderTarget
{
public:
    /** The longest attribute value, in UTF-8 bytes, the reader hands on. */
    virtual std::int64_t GetMaxAttributeBytes() const = 0;
    /** The most bytes the reader reads without reaching an element's begin or end or a comment. */
    virtual std::int64_t GetMaxMarkupBytes() const = 0;
    /** True once the parse has stopped: the reader hands nothing more on and reads no further. */
    virtual bool IsStopped() const = 0;
    /** The reader now running (null: none), asked for the line of each message; answers the one
        it replaces, which a reader of an included file puts back when it ends. */
    virtual IMarkupReaderPosition* SetReaderPosition(IMarkupReaderPosition* position) = 0;

    virtual void ReaderElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes) = 0;
    virtual void ReaderElementEnd(const char* name) = 0;
    /** What the XML library reports: kind 0 an error, 1 a warning; prefix goes before the line. */
    virtual void ReaderMessage(int kind, const char* prefix, int line, const char* message) = 0;
    /** Stops the parse: the value of the element's attribute is longer than the limit. */
    virtual void StopAtLongValue(const char* element, const char* attribute) = 0;
    /** Stops the parse: more markup than the limit without an element. */
    virtual void StopAtMarkupWithoutElement() = 0;
    /** The reader itself failed (its library did not start, out of memory); cause in words. */
    virtual void ReaderFailed(const char* cause) = 0;
    /** Reads the named file whole for the reader, under the target's rules for files from outside
        (a regular file within the markup bound, never a pipe or a device); a refusal is logged,
        and answers false. */
    virtual bool ReadMarkupFile(const char* path, std::string& text) = 0;

protected:
    ~IMarkupReaderTarget() = default;
};

/** A markup reader: reads a file (path) or a text (xml) into the target; false when the reader
    itself failed. */
using ReadMarkupFunction = bool (*)(IMarkupReaderTarget& target, const char* path, const char* xml);

} // namespace Velmor::AppEngine
