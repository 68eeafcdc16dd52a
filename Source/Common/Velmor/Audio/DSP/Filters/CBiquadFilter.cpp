/*
 * Keeps the second-order section's memory for each channel and turns its current coefficients into
 * three display curves: linear gain, gain in dB and phase. Once mCoefficientsChanged is set,
 * UpdateOutputObjects copies the coefficients into the gain and phase responses and marks dirty
 * just the curves whose coefficients differ. The dB curve holds no coefficients, being composed
 * over the gain response. OnInit fixes the inverse sample rate and the number of states that
 * processing relies on.
 */
#include "Velmor/Audio/DSP/Filters/CBiquadFilter.h"

#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <algorithm>

namespace Velmor::Audio::DSP::Filters
{

using Math::FunctionsLibrary;

namespace
{

const CCurveInfos& BiquadCurves()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(3);
        // The linear curve takes its limits as factors: -40, 40 and 0 dB become 0.01, 100 and 1.
        infos[0] =
            Detail::MakeFrequencyCurve("Frequency Response (Gain)", "Gain", "dB", FunctionsLibrary::FromdB(-40.0),
                                       FunctionsLibrary::FromdB(40.0), FunctionsLibrary::FromdB(0.0));
        infos[1] = Detail::MakeFrequencyCurve("Frequency Response (Gain dB)", "Gain", "dB", -40.0, 40.0, 0.0);
        infos[2] = Detail::MakeFrequencyCurve("Frequency Response (Phase)", "Phase", nullptr, 0.0, 1.0, 0.0);
        return infos;
    }();
    return table;
}

template <class Response>
bool CopyCoefficients(const Algorithm::TBiquadCoefficients<double>& c, Response& response) noexcept
{
    // The result tells the caller whether the curve has to be marked dirty; a NaN coefficient
    // never compares equal, so it counts as a change on each call.
    if (response.b0 == c.b0 && response.b1 == c.b1 && response.b2 == c.b2 && response.a1 == c.a1 && response.a2 == c.a2)
        return false;
    response.b0 = c.b0;
    response.b1 = c.b1;
    response.b2 = c.b2;
    response.a1 = c.a1;
    response.a2 = c.a2;
    return true;
}

} // namespace

CBiquadFilter::CBiquadFilter(const CConfig& config)
    : TFrameModule({std::max(config.channelsCount, 1), std::max(config.channelsCount, 1), kDesignControlShift}),
      mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1)))
{
    mStates.SetCount(std::max(config.channelsCount, 1));
    ShareOutputCurvesInfo(BiquadCurves());
    BindResponseCurves();
}

CBiquadFilter::CBiquadFilter(const CBiquadFilter& other)
    : IFilter(),
      TFrameModule(other),
      mCoefficients(other.mCoefficients),
      mSinCos(other.mSinCos),
      mInverseSampleRate(other.mInverseSampleRate),
      mProcessInfo(other.mProcessInfo),
      mStates(other.mStates),
      mGainResponse(other.mGainResponse),
      mPhaseResponse(other.mPhaseResponse)
{
    // The curve pointers must lead to this object's own responses; taken from the source, they
    // would dangle once it is destroyed.
    BindResponseCurves();
}

void CBiquadFilter::BindResponseCurves()
{
    mDbResponse.SetFunction(0, &mGainResponse);
    mDbResponse.SetFunction(1, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    mCurveValues.SetCount(3);
    mCurveValues.SetPointer(0, &mGainResponse);
    mCurveValues.SetPointer(1, &mDbResponse);
    mCurveValues.SetPointer(2, &mPhaseResponse);
    for (int i = 0; i < mCurveFlags.GetCount(); ++i)
        mCurveFlags[i].ClearDirty();
}

void CBiquadFilter::UpdateOutputObjects()
{
    if (!mCoefficientsChanged)
        return;
    mCoefficientsChanged = false;
    mGainResponse.invSampleRate = mInverseSampleRate;
    mPhaseResponse.invSampleRate = mInverseSampleRate;
    if (CopyCoefficients(mCoefficients, mGainResponse))
    {
        // The dB curve reads the gain response, so both go stale together.
        mCurveFlags[0].SetDirty();
        mCurveFlags[1].SetDirty();
    }
    if (CopyCoefficients(mCoefficients, mPhaseResponse))
        mCurveFlags[2].SetDirty();
}

void CBiquadFilter::ClearStates() noexcept
{
    for (int c = 0; c < mStates.GetCount(); ++c)
        mStates[c] = Algorithm::SBiquadState();
}

void CBiquadFilter::OnSilence(int samplesCount) noexcept
{
    if (samplesCount > 0)
        ClearStates();
}

void CBiquadFilter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mInverseSampleRate = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
    // ProcessFrame runs one section per state, so the smaller count keeps it to channels that have
    // both an input and an output: 2 in and 1 out give one state.
    mStates.SetCount(std::min(GetInputChannelsCount(), GetOutputChannelsCount()));
}

void CBiquadFilter::OnReset()
{
    ClearStates();
}

} // namespace Velmor::Audio::DSP::Filters
