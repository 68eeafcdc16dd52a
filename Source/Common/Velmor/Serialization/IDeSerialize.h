#pragma once

namespace Velmor::Serialization
{

class IReadDataStream;

/** Something that reads its values back from a data stream. */
class IDeSerialize
{
public:
    /** Reads what it knows; a value absent from the stream keeps its current state. */
    [[nodiscard]] virtual bool DeSerializeFrom(const IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() = default;
};

} // namespace Velmor::Serialization
