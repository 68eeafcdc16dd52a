#pragma once

namespace Velmor::Serialization
{

class IWriteDataStream;

/** Something that writes its values into a data stream. */
class ISerialize
{
public:
    /** Writes every value; answers whether the writes it cares about succeeded. */
    virtual bool SerializeTo(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() = default;
};

} // namespace Velmor::Serialization
