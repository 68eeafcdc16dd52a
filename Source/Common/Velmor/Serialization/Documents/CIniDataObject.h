#pragma once

#include "Velmor/Serialization/Documents/CIniBaseDataObject.h"

#include <memory>

namespace Velmor::Serialization
{

namespace Detail
{
// Built before the stream base, which borrows the document, and torn down after it.
struct CIniDocumentHolder
{
    CIniDocumentHolder();
    ~CIniDocumentHolder();
    std::unique_ptr<CIniDocument> mHeldDocument;
};
} // namespace Detail

/** An INI document together with the stream over its root section, whose name is given at
    construction: a root object "Settings" writes its values into [Settings] and a nested
    object "window" into [Settings/window]. Not thread-safe. */
class CIniDataObject final : private Detail::CIniDocumentHolder, public CIniBaseDataObject
{
public:
    explicit CIniDataObject(const char* rootName);
    ~CIniDataObject() override;

    /** Replaces the root object's sections with those of the file and adds the file's other
        sections. A file that cannot be read or is no well-formed INI text gives false and
        leaves the document as it was. */
    bool LoadFile(const char* path);
    /** Writes the whole document; false when the file cannot be created or fully written. */
    bool SaveFile(const char* path) const;
};

} // namespace Velmor::Serialization
