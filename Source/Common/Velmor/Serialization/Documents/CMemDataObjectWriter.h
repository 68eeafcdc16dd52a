#pragma once

#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Serialization
{

class CMemDataObject;

/** Writes the values of a memory data object (borrowed) into another stream as they are, not
    in the object's stored form; false without an object. */
class CMemDataObjectWriter final : public ISerialize
{
public:
    explicit CMemDataObjectWriter(const CMemDataObject* object) noexcept : mObject(object) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const CMemDataObject* mObject;
};

} // namespace Velmor::Serialization
