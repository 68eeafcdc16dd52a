/*
 * Turns a frequency and a gain in dB into second-order shelf coefficients, with one design for
 * both directions chosen by mHigh. Values and increments enter mRamp as an angular frequency and a
 * fourth-root gain, and Design reads the ramp's present state to fill mCoefficients. Blocks are
 * run by the mono loop when it accepts them, otherwise by the frame loop.
 */
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

const CParamInfos& ShelfParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(2);
        infos[0] = CParamInfo(EParamType::Real, "Frequency", "Hz", nullptr, Detail::MakeFrequencyText(), 10.0, 22000.0,
                              500.0, new CLogPositionMapper(EParamType::Real, 10.0, 22000.0));
        infos[1] =
            CParamInfo(EParamType::Real, "Gain", "dB", nullptr, Detail::MakeNumberText("%+.1f"), -40.0, 40.0, 0.0);
        return infos;
    }();
    return table;
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

CShelfFilter::CShelfFilter(const CConfig& config, bool high) : CBiquadFilter(config), mHigh(high)
{
    ShareInputParamsInfo(ShelfParams());
}

void CShelfFilter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    // The inverse sample rate is needed below, so values that come before a rate is set are
    // ignored.
    if (mSampleRate == 0.0 || values.GetCount() < 2)
        return;
    mRamp.Set(0, kW0, values.GetValue(0) * kTwoPi * mInverseSampleRate);
    // A quarter of the dB gives u, the fourth root of the shelf's gain: 40 dB makes u about 3.162,
    // a = 10 and a shelf gain of a² = 100. Keeping u spares Design a square root.
    mRamp.Set(0, kU, FunctionsLibrary::FromdB(values.GetValue(1) * 0.25));
    Design();
}

void CShelfFilter::OnProcess(const CProcessContext& context) noexcept
{
    RunFrames(*this, context, [&] {
        if (!RunMonoBlock(*this, context))
            mFrames.ProcessBlock(*this, context);
    });
}

void CShelfFilter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    if (slot < 1 || slot > 2 || increments.GetCount() < 2)
        return;
    mRamp.Set(slot, kW0, increments.GetValue(0) * kTwoPi * mInverseSampleRate);
    // Uses the same quarter scale as the value; a step in dB becomes a factor on u.
    mRamp.Set(slot, kU, mIncrementGain(increments.GetValue(1) * 0.25));
}

void CShelfFilter::Design() noexcept
{
    const double u = mRamp[kU];
    const double a = u * u;
    // Capped here and not in the ramp, which thus keeps stepping from its true value. At 32000 Hz
    // a setting of 22000 Hz gives about 4.32, past pi.
    const double w0 = std::min(mRamp[kW0], kMaxAngularFrequency);
    mSinCos.At(w0);
    const double cw = mSinCos.cos;
    // This is 2·sqrt(a)·alpha of the usual shelf formulas for a Q of 1/sqrt(2).
    const double k = u * std::numbers::sqrt2 * mSinCos.sin;
    Algorithm::TBiquadCoefficients<double>& c = mCoefficients;
    if (mHigh)
    {
        const double a0 = (a + 1.0) - (a - 1.0) * cw + k;
        c.b0 = a * ((a + 1.0) + (a - 1.0) * cw + k) / a0;
        c.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw) / a0;
        c.b2 = a * ((a + 1.0) + (a - 1.0) * cw - k) / a0;
        // Both feedback terms are stored with their sign flipped against a denominator 1 + a1·z^-1
        // + a2·z^-2. At 0 dB they equal −b1 and −b2 while b0 is 1, so the signal passes unchanged.
        c.a1 = -2.0 * ((a - 1.0) - (a + 1.0) * cw) / a0;
        c.a2 = (k - ((a + 1.0) - (a - 1.0) * cw)) / a0;
    }
    else
    {
        const double a0 = (a + 1.0) + (a - 1.0) * cw + k;
        c.b0 = a * ((a + 1.0) - (a - 1.0) * cw + k) / a0;
        c.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw) / a0;
        c.b2 = a * ((a + 1.0) - (a - 1.0) * cw - k) / a0;
        c.a1 = 2.0 * ((a - 1.0) + (a + 1.0) * cw) / a0;
        c.a2 = (k - ((a + 1.0) + (a - 1.0) * cw)) / a0;
    }
    // Marks the new set; any other path that rewrites mCoefficients needs this too.
    mCoefficientsChanged = true;
}

const IConstFilterProductInfo& CHighShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "High Shelf Filter", "1.0", Detail::kRightsNotice);
    return info;
}

const IConstFilterProductInfo& CLowShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Low Shelf Filter", "1.0", Detail::kRightsNotice);
    return info;
}

} // namespace Velmor::Audio::DSP::Filters
