#pragma once

namespace Velmor::Serialization
{

class IReadDataHolder;

/** Reads one value back from the holder it was written to. */
class IValueDeSerialize
{
public:
    static constexpr const char* InterfaceId = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
    static constexpr const char* InterfaceName = "Serialization::IValueDeSerialize";

    /** Whether a value was taken; a value the holder lacks counts as taken only on a partial
        stream (its mode flag set). */
    [[nodiscard]] virtual bool DeSerializeValue(const IReadDataHolder& holder) = 0;
    virtual ~IValueDeSerialize() = default;
};

} // namespace Velmor::Serialization
