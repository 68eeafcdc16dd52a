#pragma once

#include "Velmor/Serialization/ITypeSerializable.h"

namespace Velmor::Math
{
/** A value that stores itself and is re-created by its class identifier; a formula constant may
    compute it anew on every call. GetValue allocates nothing and takes no lock. */
class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
    static constexpr const char* InterfaceName = "Math::IConstant";

    virtual double GetValue() const = 0;
    /** A new, independent copy that the caller owns. */
    virtual IConstant* Clone() const = 0;
};
} // namespace Velmor::Math
