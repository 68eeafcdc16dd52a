#pragma once

#include "Velmor/Math/IBaseFunction.h"

#include <cmath>

namespace Velmor::Audio::DSP::Filters
{

/** The shape of the impulse-response fades: x raised to an exponent (4 by default). */
class CMixFunction final : public Math::IBaseFunction
{
public:
    CMixFunction() = default;
    explicit CMixFunction(double exponent) noexcept : mExponent(exponent) {}

    double Evaluate(double x) const override { return std::pow(x, mExponent); }
    double GetExponent() const noexcept { return mExponent; }
    void SetExponent(double exponent) noexcept { mExponent = exponent; }

private:
    double mExponent = 4.0;
};

} // namespace Velmor::Audio::DSP::Filters
