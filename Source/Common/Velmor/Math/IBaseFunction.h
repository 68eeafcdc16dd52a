#pragma once

namespace Velmor::Math
{
/** Something evaluated at one point: y = f(x). Evaluation is const, allocates nothing and takes
    no lock, so it may run on any thread that holds the object. */
class IBaseFunction
{
public:
    virtual double Evaluate(double x) const = 0;
    virtual ~IBaseFunction() = default;
};
} // namespace Velmor::Math
