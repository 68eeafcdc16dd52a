#pragma once

#include "Velmor/Math/IBaseFunction.h"
#include "Velmor/Serialization/ITypeSerializable.h"

namespace Velmor::Math
{
/** A function of one variable that stores itself and is re-created by its class identifier:
    the curves of the data model. */
class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
    static constexpr const char* InterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
    static constexpr const char* InterfaceName = "Math::IFunction";

    /** A new, independent copy that the caller owns. */
    virtual IFunction* Clone() const = 0;
};
} // namespace Velmor::Math
