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

    // Declared again so that calls through IFunction use its own table slot rather than
    // reaching the virtual base: curves are evaluated per pixel and per sample.
    double Evaluate(double x) const override = 0;
    /** A new, independent copy that the caller owns. */
    virtual IFunction* Clone() const = 0;
};
} // namespace Velmor::Math
