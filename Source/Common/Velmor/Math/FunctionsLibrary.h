#pragma once

#include <cmath>
#include <cstdint>

namespace Velmor::Math
{
/** The elementary functions of the library, as plain pure functions of doubles. TFunction and
    TBinaryFunction wrap each one as a function object; the DSP calls some of them directly.
    Nothing checks its argument: logarithms of 0 give minus infinity, division by 0 and the
    like follow IEEE arithmetic. Comparisons and logical functions give exactly 1 or 0. */
class FunctionsLibrary
{
public:
    // One variable.
    static double Identity(double x) noexcept { return x; }
    static double Negate(double x) noexcept { return -x; }
    static double Square(double x) noexcept { return x * x; }
    /** Negative x gives 0; NaN stays NaN. */
    static double SquareRoot(double x) noexcept { return x < 0.0 ? 0.0 : std::sqrt(x); }
    static double SignedSquare(double x) noexcept { return Sign(x) * x * x; }
    static double SignedSquareRoot(double x) noexcept
    {
        const double sign = Sign(x);
        return sign * std::sqrt(sign * x);
    }
    /** Maps 0, 0.5 and 1 to themselves; the inverse of NormSymSquareRoot on [0, 1]. */
    static double NormSymSquare(double x) noexcept
    {
        const double d = x - 0.5;
        return 0.5 + 2.0 * Sign(d) * d * d;
    }
    static double NormSymSquareRoot(double x) noexcept
    {
        const double d = (x - 0.5) * 0.5;
        const double sign = Sign(d);
        return 0.5 + sign * std::sqrt(sign * d);
    }
    static double Exp(double x) noexcept { return std::exp(x); }
    static double Log(double x) noexcept { return std::log(x); }
    // Normalized pairs: each exponential maps 0 to 0 and 1 to 1, its logarithm is its inverse.
    static double NormExp(double x) noexcept { return std::exp(x * 0.6931471805599453) - 1.0; }
    static double NormLog(double x) noexcept { return std::log(x + 1.0) * 1.4426950408889634; }
    static double NormExp1(double x) noexcept { return (std::exp(x * 2.3978952727983707) - 1.0) * 0.1; }
    static double NormLog1(double x) noexcept { return std::log(x * 10.0 + 1.0) * 0.4170323914242463; }
    static double NormExp2(double x) noexcept { return (std::exp(x * 4.61512051684126) - 1.0) * 0.01; }
    static double NormLog2(double x) noexcept { return std::log(x * 100.0 + 1.0) * 0.21667906533553166; }
    static double NormExp3(double x) noexcept { return (std::exp(x * 6.90875477931522) - 1.0) * 0.001; }
    static double NormLog3(double x) noexcept { return std::log(x * 1000.0 + 1.0) * 0.1447438839476537; }
    static double TodB(double x) noexcept { return 20.0 * std::log10(x); }
    static double FromdB(double x) noexcept { return std::pow(10.0, x * 0.05); }
    /** 1 for 0, else 0 (NaN gives 0). */
    static double Not(double x) noexcept { return x == 0.0 ? 1.0 : 0.0; }
    static double Cos(double x) noexcept { return std::cos(x); }
    static double Sin(double x) noexcept { return std::sin(x); }
    static double Tan(double x) noexcept { return std::tan(x); }
    static double Cosh(double x) noexcept { return std::cosh(x); }
    static double Sinh(double x) noexcept { return std::sinh(x); }
    static double Tanh(double x) noexcept { return std::tanh(x); }
    static double Floor(double x) noexcept { return std::floor(x); }
    static double Ceil(double x) noexcept { return std::ceil(x); }
    /** Halves go away from zero, through a 32-bit integer: beyond its range the result
        saturates at its limits, and NaN stays NaN. */
    static double Round(double x) noexcept
    {
        if (std::isnan(x))
            return x;
        return static_cast<double>(TruncateToInt32(x > 0.0 ? x + 0.5 : x - 0.5));
    }
    static double Abs(double x) noexcept { return std::fabs(x); }

    // Two variables.
    static double Average(double x, double y) noexcept { return (x + y) * 0.5; }
    /** y also when either is NaN. */
    static double Max(double x, double y) noexcept { return x > y ? x : y; }
    static double Min(double x, double y) noexcept { return x < y ? x : y; }
    static double Sum(double x, double y) noexcept { return x + y; }
    static double Difference(double x, double y) noexcept { return x - y; }
    static double Product(double x, double y) noexcept { return x * y; }
    /** pow of the C library; squares and cubes, frequent in curves, are multiplied out. */
    static double Power(double x, double y) noexcept
    {
        if (y == 2.0)
            return x * x;
        if (y == 3.0)
            return x * x * x;
        return std::pow(x, y);
    }
    static double Division(double x, double y) noexcept { return x / y; }
    /** The length of the vector (x, y), not a remainder. */
    static double Module(double x, double y) noexcept { return std::sqrt(x * x + y * y); }
    static double Distance(double x, double y) noexcept { return std::fabs(x - y); }
    static double Equality(double x, double y) noexcept { return x == y ? 1.0 : 0.0; }
    /** NaN gives 1. */
    static double NotEqual(double x, double y) noexcept { return x != y ? 1.0 : 0.0; }
    static double LowerThan(double x, double y) noexcept { return x < y ? 1.0 : 0.0; }
    static double LowerThanEqual(double x, double y) noexcept { return x <= y ? 1.0 : 0.0; }
    static double GreaterThan(double x, double y) noexcept { return x > y ? 1.0 : 0.0; }
    static double GreaterThanEqual(double x, double y) noexcept { return x >= y ? 1.0 : 0.0; }
    /** NaN counts as false. */
    static double And(double x, double y) noexcept { return IsTrue(x) && IsTrue(y) ? 1.0 : 0.0; }
    static double Or(double x, double y) noexcept { return IsTrue(x) || IsTrue(y) ? 1.0 : 0.0; }
    /** The remainder with the sign of x. */
    static double Modulo(double x, double y) noexcept { return std::fmod(x, y); }
    static double X(double x, double) noexcept { return x; }
    static double Y(double, double y) noexcept { return y; }
    /** 1 when the integer part of x has a bit in common with the mask 2 * (integer part of y):
        y = 1 tests bit 1, y = 3 bits 1 and 2, y = 0 nothing. Integer parts saturate at the
        limits of 64 and 32 bits; NaN counts as 0. */
    static double BitValue(double x, double y) noexcept
    {
        const std::int64_t value = TruncateToInt64(x);
        const std::int64_t mask = 2 * static_cast<std::int64_t>(TruncateToInt32(y));
        return (value & mask) != 0 ? 1.0 : 0.0;
    }

private:
    static double Sign(double u) noexcept { return u >= 0.0 ? 1.0 : -1.0; }
    static bool IsTrue(double u) noexcept { return u != 0.0 && !std::isnan(u); }
    // Conversions outside the integer's range are undefined in C++; saturate instead.
    static std::int32_t TruncateToInt32(double u) noexcept
    {
        if (std::isnan(u))
            return 0;
        if (u >= 2147483647.0)
            return INT32_MAX;
        if (u <= -2147483648.0)
            return INT32_MIN;
        return static_cast<std::int32_t>(u);
    }
    static std::int64_t TruncateToInt64(double u) noexcept
    {
        if (std::isnan(u))
            return 0;
        if (u >= 9223372036854775807.0)
            return INT64_MAX;
        if (u <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<std::int64_t>(u);
    }
};

/** A value of [min, max] as a position in [0, 1]; value - min when the range is empty or NaN. */
inline double Normalize(double value, double min, double max) noexcept
{
    const double range = max - min;
    if (range > 0.0 || range < 0.0)
        return (value - min) / range;
    return value - min;
}

/** The inverse of Normalize: a position in [0, 1] as a value of [min, max]. */
inline double Denormalize(double value, double min, double max) noexcept
{
    return value * (max - min) + min;
}
} // namespace Velmor::Math
