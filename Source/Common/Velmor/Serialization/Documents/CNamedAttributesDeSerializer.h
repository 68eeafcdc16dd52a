#pragma once

#include "Velmor/Serialization/IDeSerialize.h"

namespace Velmor::Containers
{
class INamedAttributes;
}

namespace Velmor::Serialization
{
/** Reads a set written by CNamedAttributesSerializer into the target, replacing its entries.
    A read that fails leaves the target as it was. On a partial stream (mode flag set) the stored
    items update the target's current entries in name order. The target must outlive the reader. */
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Containers::INamedAttributes& target);
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    Containers::INamedAttributes& mTarget;
};
} // namespace Velmor::Serialization
