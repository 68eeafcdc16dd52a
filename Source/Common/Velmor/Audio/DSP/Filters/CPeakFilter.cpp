/*
 * Turns frequency, bandwidth and gain into the coefficients of one biquad section.
 * OnInputParamsChange loads slot 0 of the ramp and designs at once; within a block,
 * SetParamsIncrements fills slots 1 and 2, StepParams moves the ramp and UpdateControl designs
 * again. Values and increments are read by position, so their order must stay that of PeakParams.
 */
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"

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

const CParamInfos& PeakParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(3);
        infos[0] = CParamInfo(EParamType::Real, "Frequency", "Hz", nullptr, Detail::MakeFrequencyText(), 20.0, 22000.0,
                              650.0, new CLogPositionMapper(EParamType::Real, 20.0, 22000.0));
        infos[1] = CParamInfo(EParamType::Real, "Bandwidth", "Oct", nullptr, Detail::MakeFrequencyText(), 0.01, 5.0,
                              1.0, new CLogPositionMapper(EParamType::Real, 0.01, 5.0));
        infos[2] =
            CParamInfo(EParamType::Real, "Gain", "dB", nullptr, Detail::MakeNumberText("%+.1f"), -40.0, 40.0, 0.0);
        return infos;
    }();
    return table;
}

constexpr double kPeakTwoPi = 2.0 * std::numbers::pi;

} // namespace

CPeakFilter::CPeakFilter(const CConfig& config) : CBiquadFilter(config)
{
    ShareInputParamsInfo(PeakParams());
}

const IConstFilterProductInfo& CPeakFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Peak Filter", "1.0", Detail::kRightsNotice);
    return info;
}

void CPeakFilter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate == 0.0 || values.GetCount() < 3)
        return;
    mRamp.Set(0, kW0, values.GetValue(0) * kPeakTwoPi * mInverseSampleRate);
    mRamp.Set(0, kHalfBandwidth, values.GetValue(1) * 0.5);
    // Half the dB value, because the bell's centre gain is the amplitude squared: 12 dB gives
    // about 1.995 here and about 3.98 at the centre.
    mRamp.Set(0, kAmplitude, FunctionsLibrary::FromdB(values.GetValue(2) * 0.5));
    Design();
}

void CPeakFilter::OnProcess(const CProcessContext& context) noexcept
{
    RunFrames(*this, context, [&] {
        if (!RunMonoBlock(*this, context))
            mFrames.ProcessBlock(*this, context);
    });
}

void CPeakFilter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    if (slot < 1 || slot > 2 || increments.GetCount() < 3)
        return;
    mRamp.Set(slot, kW0, increments.GetValue(0) * kPeakTwoPi * mInverseSampleRate);
    mRamp.Set(slot, kHalfBandwidth, increments.GetValue(1) * 0.5);
    // The amplitude steps by multiplication, so its increment is a factor: +0.2 dB becomes about
    // 1.0116.
    mRamp.Set(slot, kAmplitude, mIncrementGain(increments.GetValue(2) * 0.5));
}

void CPeakFilter::Design() noexcept
{
    // Only the local copy is limited; the ramp keeps its own position and can come back below the
    // limit unharmed.
    const double w0 = std::min(mRamp[kW0], kMaxAngularFrequency);
    const double a = mRamp[kAmplitude];
    mSinCos.At(w0);
    const double cw = mSinCos.cos;
    const double alpha = mSinCos.sin * mRamp[kHalfBandwidth];
    const double a0 = 1.0 + alpha / a;
    Algorithm::TBiquadCoefficients<double>& c = mCoefficients;
    // At 0 dB the amplitude is 1, so b0 is 1, b1 is -a1 and b2 is -a2: the section passes its
    // input unchanged.
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * cw / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    // The feedback terms are stored with the opposite sign to the usual a1 = -2cos(w0), a2 = 1 -
    // alpha/A.
    c.a1 = 2.0 * cw / a0;
    c.a2 = -(1.0 - alpha / a) / a0;
    mCoefficientsChanged = true;
}

} // namespace Velmor::Audio::DSP::Filters
