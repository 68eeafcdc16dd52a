#include "Velmor/Serialization/Buffers/CIncrementalDataBuffer.h"

#include "Velmor/Serialization/Documents/CIncrementalMemDataObject.h"
#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Serialization
{

CIncrementalDataBuffer::CIncrementalDataBuffer(const void* context) noexcept : TDataBufferValue(context)
{
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

bool CIncrementalDataBuffer::WriteObject(const ISerialize& source, const CIncrementalDataBuffer* parent,
                                         bool& unchanged)
{
    CIncrementalMemDataObject* parentObject = parent != nullptr ? parent->GetObject() : nullptr;
    SetNestedObject(std::make_unique<CIncrementalMemDataObject>(parentObject, false, GetNestedContext()));
    CIncrementalMemDataObject& object = *GetObject();
    const bool written = source.SerializeTo(object);
    // Only written values are compared: a nested object that left out a value its parent holds
    // has changed, and sharing the parent's record would bring the value back.
    unchanged = object.IsUnchanged() && parentObject != nullptr && object.GetCount() == parentObject->GetCount();
    return written;
}

void CIncrementalDataBuffer::SetObject(std::unique_ptr<CIncrementalMemDataObject> object)
{
    SetNestedObject(std::move(object));
}

} // namespace Velmor::Serialization
