#pragma once

namespace Velmor::Serialization
{

class IWriteDataHolder;

/** Writes one value whose name and place the caller chose (the holder). */
class IValueSerialize
{
public:
    static constexpr const char* InterfaceId = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
    static constexpr const char* InterfaceName = "Serialization::IValueSerialize";

    /** Answers the holder's write result. */
    virtual bool SerializeValue(IWriteDataHolder& holder) const = 0;
    virtual ~IValueSerialize() = default;
};

} // namespace Velmor::Serialization
