#pragma once

#include "Velmor/Serialization/ITypeSerializable.h"

namespace Velmor::Math
{
/** A function of two variables, z = f(x, y): the surfaces of the data model. Evaluation is const,
    allocates nothing and takes no lock. */
class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
    static constexpr const char* InterfaceName = "Math::IBinaryFunction";

    virtual double Evaluate(double x, double y) const = 0;
    /** A new, independent copy that the caller owns. */
    virtual IBinaryFunction* Clone() const = 0;
};
} // namespace Velmor::Math
