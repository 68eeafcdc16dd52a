#pragma once

#include "Velmor/Serialization/Buffers/TDataBufferValue.h"

#include <memory>

namespace Velmor::Serialization
{

class CIncrementalMemDataObject;
class ISerialize;

/** One typed value of an undo snapshot, with the kinds and strict reads of CDataBuffer. Values
    are shared between snapshots once written, so the snapshot writes each into a fresh buffer.
    A nested object is an incremental object over the previous snapshot's nested object. Owned
    by its shared record. */
class CIncrementalDataBuffer final : public TDataBufferValue<CIncrementalMemDataObject>
{
public:
    explicit CIncrementalDataBuffer(const void* context) noexcept;
    ~CIncrementalDataBuffer();

    /** Builds a nested object over the parent buffer's nested object (when it holds one) and
        runs the source on it; unchanged tells whether it wrote as many values as the parent's
        object holds, each equal to the parent's. Answers the source's result. */
    bool WriteObject(const ISerialize& source, const CIncrementalDataBuffer* parent, bool& unchanged);
    /** Holds a nested object made elsewhere (the differences between two snapshots). */
    void SetObject(std::unique_ptr<CIncrementalMemDataObject> object);

    using TDataBufferValue::Equals;
    /** Same kind and size, and the same bytes (or both without data); nested objects only as
        the same object. */
    bool Equals(const CIncrementalDataBuffer& other) const { return HasSameValue(other); }
};

} // namespace Velmor::Serialization
