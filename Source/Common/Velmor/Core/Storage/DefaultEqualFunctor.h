#pragma once

namespace Velmor::Core
{

/** Plain equality, used by TValue for plain types. The first argument is the new value, the
    second the stored one. */
template <class T>
struct DefaultEqualFunctor
{
    bool operator()(const T& newValue, const T& storedValue) const noexcept { return newValue == storedValue; }
};

// Floating point: unordered pairs count as equal, so a NaN never replaces a stored number.
template <>
struct DefaultEqualFunctor<double>
{
    bool operator()(double newValue, double storedValue) const noexcept
    {
        return !(newValue < storedValue) && !(newValue > storedValue);
    }
};

template <>
struct DefaultEqualFunctor<float>
{
    bool operator()(float newValue, float storedValue) const noexcept
    {
        return !(newValue < storedValue) && !(newValue > storedValue);
    }
};

} // namespace Velmor::Core
