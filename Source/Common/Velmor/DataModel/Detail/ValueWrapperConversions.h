#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Velmor::DataModel::Detail
{

/** An owner's value as a parameter value: booleans read 1 or 0, enumerations as unsigned
    32-bit numbers, numbers widened exactly. */
template <class T>
double ToParamValue(T value) noexcept
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? 1.0 : 0.0;
    else if constexpr (std::is_enum_v<T>)
        return static_cast<double>(static_cast<std::uint32_t>(value));
    else
        return static_cast<double>(value);
}

/** A parameter value truncated toward zero to a 32-bit integer, saturating outside its range;
    false for a NaN, which writes nothing (as parameters ignore a NaN). */
inline bool ToInt32(double value, int& result) noexcept
{
    if (std::isnan(value))
        return false;
    constexpr double kMin = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    if (value <= kMin)
        result = std::numeric_limits<int>::min();
    else if (value >= kMax)
        result = std::numeric_limits<int>::max();
    else
        result = static_cast<int>(value);
    return true;
}

/** A parameter value as what an owner's setter takes; false when nothing is to be written.
    A boolean is true exactly when the value is not 0 (a NaN writes false). */
template <class TSet>
bool FromParamValue(double value, TSet& result) noexcept
{
    if constexpr (std::is_same_v<TSet, bool>)
    {
        result = !std::isnan(value) && value != 0.0;
        return true;
    }
    else if constexpr (std::is_same_v<TSet, int>)
    {
        return ToInt32(value, result);
    }
    else
    {
        result = static_cast<TSet>(value);
        return true;
    }
}

} // namespace Velmor::DataModel::Detail
