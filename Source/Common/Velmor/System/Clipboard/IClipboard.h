#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <memory>

namespace Velmor::System
{

/** A clipboard: an ordered list of items, each a byte string under a type name, and a
    count that changes with every change of the contents. Type names are compared byte
    for byte and are given back exactly as SetData received them. Implementations are
    thread-safe. */
class IClipboard
{
public:
    virtual ~IClipboard() = default;

    /** Removes every item. False when the clipboard is not available. */
    virtual bool Clear() = 0;
    /** Stores a copy of the bytes under the type, replacing that type's earlier bytes;
        a type not yet present is appended after the others. False for a null type, null
        data with a non-zero size, a negative size, or an unavailable clipboard. */
    virtual bool SetData(const void* data, int size, const char* typeName) = 0;
    virtual bool HasType(const char* typeName) = 0;
    /** -1 when the clipboard is not available. */
    virtual int GetChangeCount() = 0;
    /** Null for a null or absent type or an unavailable clipboard. */
    virtual std::unique_ptr<IClipboardData> GetData(const char* typeName) = 0;
    /** The type names in clipboard order, as they were when it was made; null when the
        clipboard is not available. */
    virtual std::unique_ptr<Containers::IConstValueIterator<const char*>> CreateTypesIterator() = 0;
};

} // namespace Velmor::System
