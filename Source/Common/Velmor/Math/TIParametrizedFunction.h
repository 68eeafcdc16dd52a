#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
/** A function of interface I built from a formula whose unknown names were left open as
    parameters: values (gain), functions of one argument (shape(x)) and of two (mix(x, y)).
    The owner sets them by name without parsing again. Setting and evaluating must not happen
    at the same time on different threads. */
template <class I>
class TIParametrizedFunction
{
public:
    /** The built function, owned by this object; null before one was set. */
    virtual I* GetFunction() const = 0;
    /** Sets every value placeholder of the name; false for a null or unknown name. */
    virtual bool SetConstantParameter(const char* name, double value) = 0;
    /** Points every one-argument placeholder of the name at one clone of function (the caller
        keeps function); false for a null or unknown name. */
    virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
    /** New iterators over the parameter names, owned by the caller; valid while this object
        lives and no parameter is added. */
    virtual Containers::IConstValueIterator<const char*>* CreateConstantNamesIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateFunctionNamesIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateBinaryFunctionNamesIterator() const = 0;
    virtual ~TIParametrizedFunction() = default;
    /** Takes ownership of the built function, releasing the previous one. */
    virtual void SetFunction(I* function) = 0;
};
} // namespace Velmor::Math
