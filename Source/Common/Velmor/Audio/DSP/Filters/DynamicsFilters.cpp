/*
 * Applies one shared gain to all channels of a frame: a peak follower tracks each channel, the
 * loudest envelope is compared with the threshold, and a power law gives the gain. Parameter
 * values go into slot 0 of mRamp and increments into slots 1 and 2; UpdateControl turns the ramp's
 * present values into the coefficients, exponent and threshold that the audio loops use.
 * One-channel blocks can take RunMonoBlock, which works on local copies, while others go through
 * ProcessFrame, so both must compute the same law. OnUpdateOutputParams converts the last gain to
 * dB.
 */
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"

#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CRatioToText.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

// Indexes the info tables as well as the incoming values and increments, so the order must agree
// in all of them. ParamsCount stays last: it sizes the tables and guards the reads.
enum EParam
{
    Threshold,
    Ratio,
    Attack,
    Release,
    ParamsCount
};

constexpr double kMinusLn10 = -2.302585092994046;

/** Attack and release knobs: 1001^p − 1 ms at position p. */
CParamInfo TimeParam(const char* name, double defaultValue)
{
    auto* mapper = new CFunctionPositionMapper(EParamType::Real, Math::TFunction<&FunctionsLibrary::NormExp3>().Clone(),
                                               Math::TFunction<&FunctionsLibrary::NormLog3>().Clone(), 0.0, 1000.0);
    return CParamInfo(EParamType::Real, name, "ms", nullptr, Detail::MakeNumberText("%.1f"), 0.0, 1000.0, defaultValue,
                      mapper);
}

const CParamInfos& GateParams()
{
    // Made once, on first use, and kept until the process ends, so the constructor can hand it out
    // by reference to all gates.
    static const CParamInfos table = [] {
        CParamInfos infos(ParamsCount);
        infos[Threshold] =
            CParamInfo(EParamType::Real, "Threshold", "dB", nullptr, Detail::MakeNumberText("%.1f"), -80.0, 0.0, -60.0);
        // The default of 1 gives exponent 0 and hence a gain of 1, so a new gate changes nothing
        // whatever its threshold.
        infos[Ratio] =
            CParamInfo(EParamType::Real, "Ratio", nullptr, nullptr, new CRatioToText("%.1f", false), 1.0, 30.0, 1.0);
        infos[Attack] = TimeParam("Attack", 10.0);
        infos[Release] = TimeParam("Release", 400.0);
        return infos;
    }();
    return table;
}

const CParamInfos& CompressorParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(ParamsCount);
        infos[Threshold] =
            CParamInfo(EParamType::Real, "Threshold", "dB", nullptr, Detail::MakeNumberText("%.1f"), -60.0, 0.0, 0.0);
        // Holds the inverse ratio: 0.25 means 4:1 and 0 means a limit at the threshold. The
        // mapper's ends run from 1 down to 0, against the direction of the value range.
        infos[Ratio] = CParamInfo(EParamType::Real, "Ratio", nullptr, nullptr, new CRatioToText("%.2f", true), 0.0, 1.0,
                                  1.0, new CLinearPositionMapper(EParamType::Real, 1.0, 0.0));
        infos[Attack] = TimeParam("Attack", 10.0);
        infos[Release] = TimeParam("Release", 400.0);
        return infos;
    }();
    return table;
}

const CParamInfos& GainReductionTable()
{
    static const CParamInfos table = [] {
        CParamInfos infos(1);
        infos[0] = CParamInfo(EParamType::Real, "GR", "dB", nullptr, nullptr, -60.0, 0.0, 0.0);
        return infos;
    }();
    return table;
}

// One-pole factor that shrinks the distance to the target to a tenth over length samples: 10 ms at
// 48000 Hz is 480 samples, giving about 0.9952. Length 0 would divide by zero, so it answers 0,
// which makes the envelope jump straight to its input.
double Coefficient(double length) noexcept
{
    return length != 0.0 ? std::exp(kMinusLn10 / length) : 0.0;
}

} // namespace

CPeakDynamicsFilter::CPeakDynamicsFilter(int channelsCount, bool gate)
    : TFrameModule({std::max(channelsCount, 1), std::max(channelsCount, 1), kDesignControlShift}),
      mGate(gate),
      mProcessInfo(SharedProcessInfo(std::max(channelsCount, 1)))
{
    SetTailInaudible(); // the output is the input times a gain: nothing sounds once the input is silent
    mFollower.channels.resize(static_cast<std::size_t>(std::max(channelsCount, 1)));
    ShareInputParamsInfo(gate ? GateParams() : CompressorParams());
    SharePrivateOutputParamsInfo(GainReductionTable());
}

CSimpleGate::CSimpleGate(int channelsCount) : CPeakDynamicsFilter(channelsCount, true)
{
}

CSimpleCompressor::CSimpleCompressor(int channelsCount) : CPeakDynamicsFilter(channelsCount, false)
{
}

const IConstFilterProductInfo& CSimpleGate::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Gate", "1.0", Detail::kRightsNotice);
    return info;
}

const IConstFilterProductInfo& CSimpleCompressor::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Compressor", "1.0", Detail::kRightsNotice);
    return info;
}

void CPeakDynamicsFilter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate the times can't be turned into samples; a short value list is refused
    // whole rather than half applied.
    if (mSampleRate == 0.0 || values.GetCount() < ParamsCount)
        return;
    mRamp.Set(0, kAttack, values.GetValue(Attack) * 0.001 * mSampleRate);
    mRamp.Set(0, kRelease, values.GetValue(Release) * 0.001 * mSampleRate);
    mRamp.Set(0, kThreshold, FunctionsLibrary::FromdB(values.GetValue(Threshold)));
    mRamp.Set(0, kRatio, values.GetValue(Ratio));
    UpdateControl();
}

void CPeakDynamicsFilter::UpdateControl() noexcept
{
    // With no hold, the follower releases on the first sample that isn't above the envelope.
    mFollower.holdLength = 0;
    mFollower.releaseLength = static_cast<int>(mRamp[kRelease]);
    // A length that held keeps its coefficient: exp would give the same value again.
    const double release = mRamp[kRelease];
    const double attack = mRamp[kAttack];
    // Lengths are compared by their bits; the flag forces the first design, since a length of 0
    // has the same bits as the initial key.
    if (!mLengthsDesigned || std::bit_cast<std::uint64_t>(release) != mDesignedRelease)
    {
        mDesignedRelease = std::bit_cast<std::uint64_t>(release);
        mFollower.releaseCoefficient = Coefficient(release);
    }
    if (!mLengthsDesigned || std::bit_cast<std::uint64_t>(attack) != mDesignedAttack)
    {
        mDesignedAttack = std::bit_cast<std::uint64_t>(attack);
        mFollower.attackCoefficient = Coefficient(attack);
    }
    mLengthsDesigned = true;
    // The law's output level is threshold × (m / threshold)^ratio, so the gain, output over m, has
    // the exponent ratio − 1.
    mExponent = mRamp[kRatio] - 1.0;
    mLawThreshold = mRamp[kThreshold];
    // Four release lengths bring the envelope down to 1/10000, or 80 dB: a 400 ms release at 48000
    // Hz tells 76800 samples.
    mTailSize = 4 * mFollower.releaseLength + mFollower.holdLength;
}

void CPeakDynamicsFilter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments,
                                              int slot) noexcept
{
    // Slot 0 holds the values themselves, so an increment must never be written there.
    if (slot < 1 || slot > 2 || increments.GetCount() < ParamsCount)
        return;
    // The threshold ramps in dB, which for a linear gain means multiplying by a factor per step;
    // the other three add their increments.
    mRamp.Set(slot, kThreshold, mIncrementGain(increments.GetValue(Threshold)));
    mRamp.Set(slot, kRatio, increments.GetValue(Ratio));
    mRamp.Set(slot, kAttack, increments.GetValue(Attack) * 0.001 * mSampleRate);
    mRamp.Set(slot, kRelease, increments.GetValue(Release) * 0.001 * mSampleRate);
}

inline void CPeakDynamicsFilter::ProcessFrame(double* frame) noexcept
{
    const int count = static_cast<int>(mFollower.channels.size());
    // Every follower must step on every frame, even when another channel is louder, or its
    // envelope would go stale. The common gain keeps the balance between channels.
    double m = 0.0;
    for (int c = 0; c < count; ++c)
        m = std::max(m, mFollower.Step(mFollower.channels[static_cast<std::size_t>(c)], std::fabs(frame[c])));
    double gain = 1.0;
    // Gate example: threshold 0.001, m 0.0005 and ratio 3 give 0.5^2 = 0.25, about −12 dB.
    // Compressor example: value 0.25 and m 12 dB above the threshold give −9 dB, leaving 3 dB
    // above it.
    if (mGate ? m < mLawThreshold : m > mLawThreshold)
        gain = std::pow(m / mLawThreshold, mExponent);
    mGain = gain;
    for (int c = 0; c < count; ++c)
        frame[c] = Detail::FlushTiny(frame[c] * gain);
}

void CPeakDynamicsFilter::OnUpdateOutputParams()
{
    // Exponent 0 can't reduce anything, so it reads 0 dB. A gate fed silence can reach gain 0,
    // whose logarithm is infinite, so that case answers the table's lower limit directly.
    double reduction = 0.0;
    if (mExponent != 0.0)
        reduction = mGain > 0.0 ? std::clamp(20.0 * std::log10(mGain), -60.0, 0.0) : -60.0;
    mValues.SetValue(0, reduction);
}

void CPeakDynamicsFilter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
    // Sized here because the audio path must not allocate. Existing envelopes survive the resize;
    // OnReset is what clears them.
    mFollower.channels.resize(
        static_cast<std::size_t>(std::max({GetInputChannelsCount(), GetOutputChannelsCount(), 0})));
    mFollower.channels.shrink_to_fit();
}

void CPeakDynamicsFilter::OnReset()
{
    mFollower.Reset();
    mGain = 1.0;
}

bool CPeakDynamicsFilter::RunMonoBlock(const CProcessContext& context) noexcept
{
    CFrameProcessor<double>::SMonoBlock io;
    // Both checks come before any state is changed, so after a false the caller can run the same
    // block through the frame loop.
    if (mFollower.channels.size() != 1 || !mFrames.GetMonoBlock(context, io))
        return false;
    PeakEnvelopeProc::SChannel channel = mFollower.channels.front();
    double attack = mFollower.attackCoefficient;
    double release = mFollower.releaseCoefficient;
    int hold = mFollower.holdLength;
    double exponent = mExponent;
    double threshold = mLawThreshold;
    double gain = mGain;
    const bool gate = mGate;
    // Must match ProcessFrame for one channel, including the envelope step before the gain and the
    // final flush.
    auto sample = [&](double x) {
        const double m = std::max(0.0, PeakEnvelopeProc::Step(channel, std::fabs(x), attack, release, hold));
        gain = 1.0;
        if (gate ? m < threshold : m > threshold)
            gain = std::pow(m / threshold, exponent);
        return Detail::FlushTiny(x * gain);
    };
    // Reloads the locals from the members after a control update; without it the loop would keep
    // running on the old design.
    auto designed = [&] {
        attack = mFollower.attackCoefficient;
        release = mFollower.releaseCoefficient;
        hold = mFollower.holdLength;
        exponent = mExponent;
        threshold = mLawThreshold;
    };
    // A straight ramp steps its values in registers between the designs.
    if (io.steps == 1)
        CFrameProcessor<double>::RunStraightMonoBlock(*this, mRamp, io, context.samplesCount, sample, designed);
    else
        CFrameProcessor<double>::RunMonoBlock(*this, io, context.samplesCount, sample, designed);
    // The follower and gain lived in locals, so they are stored back for the next block, whichever
    // path it takes, and for the GR reading.
    mFollower.channels.front() = channel;
    mGain = gain;
    return true;
}

void CPeakDynamicsFilter::OnProcess(const CProcessContext& context) noexcept
{
    RunFrames(*this, context, [&] {
        if (!RunMonoBlock(context))
            mFrames.ProcessBlock(*this, context);
    });
}

} // namespace Velmor::Audio::DSP::Filters
