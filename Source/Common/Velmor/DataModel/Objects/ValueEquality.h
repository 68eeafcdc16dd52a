#pragma once

#include <cstring>

namespace Velmor::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Velmor::Math

namespace Velmor::DataModel::Objects
{

// The rules that decide whether a write to a model object is a change. The first argument is
// the new value, the second the stored one.

/** Equal unless one number is strictly less or greater than the other: a NaN on either side
    counts as equal, so it never replaces a stored number. */
struct ParamFloatEquals
{
    bool operator()(double newValue, double storedValue) const noexcept
    {
        return !(newValue < storedValue) && !(newValue > storedValue);
    }
};

/** Same bytes; null equals only null. */
struct StringEquals
{
    bool operator()(const char* newValue, const char* storedValue) const noexcept
    {
        if (newValue == nullptr || storedValue == nullptr)
            return newValue == storedValue;
        return std::strcmp(newValue, storedValue) == 0;
    }
};

/** Functions are equal only when they are the same object: comparing what two functions
    compute is not decidable, so any other write counts as a change. */
struct MathFunctionEquals
{
    bool operator()(const Math::IFunction& newValue, const Math::IFunction& storedValue) const noexcept
    {
        return &newValue == &storedValue;
    }
};

struct MathBinaryFunctionEquals
{
    bool operator()(const Math::IBinaryFunction& newValue, const Math::IBinaryFunction& storedValue) const noexcept
    {
        return &newValue == &storedValue;
    }
};

/** The stored property value decides, by its own IsEqual. */
struct DynamicPropertyValueEquals
{
    template <class TPropertyValue>
    bool operator()(const TPropertyValue& newValue, const TPropertyValue& storedValue) const
    {
        return storedValue.IsEqual(newValue);
    }
};

} // namespace Velmor::DataModel::Objects
