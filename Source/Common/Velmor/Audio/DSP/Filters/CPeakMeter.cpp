/*
 * Measures the peak level of each metered channel while only reading the audio. Two envelopes run
 * in series, a peak follower fed with absolute samples and a hold follower fed with the first
 * one's result, beside a running maximum and a clip flag. OnInputParamsChange turns times into
 * coefficients and sample counts, OnProcess advances the channel state in linear amplitude, and
 * UpdateOutputParams converts it to dB in mValues. The layout of four values per channel is common
 * to the constructor, MakeOutputs and UpdateOutputParams, so they must change together.
 */
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;

namespace
{

// The order is the position of each value in OnInputParamsChange as well as in the table;
// MeterParamsCount stays last because it sizes the table and the count check.
enum EMeterParam
{
    MeterAttack,
    Hold,
    MeterRelease,
    MeterHold,
    HoldResetSpeed,
    ClipReset,
    MaxPeakReset,
    MeterParamsCount
};

const CParamInfos& MeterParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(MeterParamsCount);
        auto time = [](const char* name, double max, double value) {
            return CParamInfo(EParamType::Real, name, "ms", nullptr, Detail::MakeNumberText("%.0f"), 0.0, max, value);
        };
        infos[MeterAttack] = time("Attack", 1000.0, 0.0);
        infos[Hold] = time("Hold", 500.0, 0.0);
        infos[MeterRelease] = time("Release", 3000.0, 400.0);
        infos[MeterHold] = time("Meter Hold", 3000.0, 1500.0);
        infos[HoldResetSpeed] = CParamInfo(EParamType::Real, "Hold Reset Speed", "dB/s", nullptr,
                                           Detail::MakeNumberText("%.0f"), 0.0, 60.0, 15.0);
        infos[ClipReset] = CParamInfo(EParamType::Trigger, "Clip Reset", nullptr,
                                      "Resets the Clip Memory when value changes", nullptr, 0.0, 1.0, 0.0);
        infos[MaxPeakReset] = CParamInfo(EParamType::Trigger, "Max Peak Reset", nullptr,
                                         "Resets the Max Value Memory when value changes", nullptr, 0.0, 1.0, 0.0);
        return infos;
    }();
    return table;
}

/** 20·log10(v) within [low, high]; v ≤ 0 reads low. */
double LevelIndB(double v, double low, double high) noexcept
{
    // Written as a negated test so that a NaN also reads low instead of reaching the logarithm.
    if (!(v > 0.0))
        return low;
    return std::clamp(20.0 * std::log10(v), low, high);
}

// -1000 · ln 10: with times in ms, an envelope covers 20 dB of its way in the given time.
constexpr double kMinusThousandLn10 = -2302.5850929940457;

} // namespace

// mFloor is the minimum level as a linear amplitude, -60 dB giving 0.001, so that OnProcess can
// compare envelopes without a logarithm.
CPeakMeter::CPeakMeter(const CConfig& config)
    : mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1), false)),
      mChannels(static_cast<std::size_t>(std::max(config.channelsCount, 1))),
      mMinLevel(config.minLevel),
      mMaxLevel(config.maxLevel),
      mMaxPeakLevel(config.maxPeakLevel),
      mFloor(std::pow(10.0, 0.05 * config.minLevel)),
      mValues(4 * std::max(config.channelsCount, 1))
{
    SetTailInaudible(); // the audio passes unchanged: the tail is the display's decay only
    ShareInputParamsInfo(MeterParams());
    const int n = std::max(config.channelsCount, 1);
    static Detail::TSharedTables<std::tuple<int, double, double, double>, CParamInfos> tables;
    // The key has to hold everything MakeOutputs depends on, the channel count and the three
    // levels; otherwise meters with different ranges would share one description.
    const CParamInfos& shared = tables.Get({n, mMinLevel, mMaxLevel, mMaxPeakLevel}, [&] { return MakeOutputs(n); });
    if (config.privateOutputs)
        SharePrivateOutputParamsInfo(shared);
    else
        ShareOutputParamsInfo(shared);
    // Every fourth value is the clip flag and starts at 0; the three levels before it start at the
    // bottom of the scale.
    for (int i = 0; i < mValues.GetCount(); ++i)
        mValues.SetValue(i, (i % 4) == 3 ? 0.0 : mMinLevel);
}

CParamInfos CPeakMeter::MakeOutputs(int n) const
{
    CParamInfos outputs(4 * n);
    for (int i = 0; i < n; ++i)
    {
        auto name = [n, i](const char* base) {
            Core::CCharString text(base);
            // A single channel keeps the plain name; with more, the second channel's peak becomes
            // "Peak(2)".
            if (n > 1)
                text.Format("%s(%d)", base, i + 1);
            return text;
        };
        outputs[4 * i] = CParamInfo(EParamType::Real, name("Peak").GetString(), "dB", nullptr,
                                    Detail::MakeNumberText("%+.1f"), mMinLevel, mMaxLevel, mMinLevel);
        outputs[4 * i + 1] = CParamInfo(EParamType::Real, name("Peak Hold").GetString(), "dB", nullptr,
                                        Detail::MakeNumberText("%+.1f"), mMinLevel, mMaxLevel, mMinLevel);
        outputs[4 * i + 2] = CParamInfo(EParamType::Real, name("Peak Max").GetString(), "dB", nullptr,
                                        Detail::MakeNumberText("%+.1f"), mMinLevel, mMaxPeakLevel, mMinLevel);
        outputs[4 * i + 3] = CParamInfo(EParamType::Boolean, name("Clipped").GetString(), nullptr, nullptr,
                                        new CEnumToText("No Clip;Clip", 0), 0.0, 1.0, 0.0);
    }
    return outputs;
}

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Peak Meter", "1.0", Detail::kRightsNotice,
                                         "Peak Level Meter");
    return info;
}

const Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamsValues() const
{
    // The constructor publishes the table on one side only, public or private. mValues is handed
    // out on the side that has descriptions, and the other side keeps the base class's values.
    return CBaseCoreDSPFilter::GetOutputParamsInfo().GetCount() > 0 ? mValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamsValues() const
{
    return CBaseCoreDSPFilter::GetPrivateOutputParamsInfo().GetCount() > 0 ? mValues : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

void CPeakMeter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    const double fs = mSampleRate;
    if (fs == 0.0 || values.GetCount() < MeterParamsCount)
        return;
    const double attack = values.GetValue(MeterAttack);
    // A zero time gives a coefficient of 0, which also avoids dividing by zero. For 400 ms at 48
    // kHz the exponent is -2302.585 / 19200000 per sample, so 19200 samples multiply up to 0.1, a
    // fall of 20 dB.
    mAttackCoefficient = attack * fs * 0.001 != 0.0 ? std::exp(kMinusThousandLn10 / (attack * fs)) : 0.0;
    mHoldLength = static_cast<int>(values.GetValue(Hold) * 0.001 * fs + 0.5);
    const double release = values.GetValue(MeterRelease);
    const double releaseLength = release * fs * 0.001;
    mReleaseLength = static_cast<int>(releaseLength);
    mReleaseCoefficient = releaseLength != 0.0 ? std::exp(kMinusThousandLn10 / (release * fs)) : 0.0;
    mMeterHoldLength = static_cast<int>(values.GetValue(MeterHold) * 0.001 * fs);
    // Speed in units of 20 dB per sample: 15 dB/s at 48 kHz is 15 / 960000, so 20 dB take about
    // 64000 samples. A speed of 0 gives a coefficient of 1, and the held peak then does not fall
    // by itself.
    const double decadesPerSample = values.GetValue(HoldResetSpeed) / (fs * 20.0);
    mSamplesPer20dB = decadesPerSample != 0.0 ? static_cast<int>(1.0 / decadesPerSample) : 0;
    mHoldReleaseCoefficient = decadesPerSample != 0.0 ? std::pow(10.0, -decadesPerSample) : 1.0;

    // Each reset happens when its trigger crosses 0.5, in either direction.
    const bool clipReset = values.GetValue(ClipReset) > 0.5;
    if (clipReset != mClipResetState)
    {
        mClipResetState = clipReset;
        for (SChannel& channel : mChannels)
            channel.clipped = false;
    }
    const bool maxReset = values.GetValue(MaxPeakReset) > 0.5;
    if (maxReset != mMaxResetState)
    {
        mMaxResetState = maxReset;
        // A linear 0 reads as the minimum level once LevelIndB converts it.
        for (SChannel& channel : mChannels)
            channel.maximum = 0.0;
    }
    // Comes last because it uses the lengths computed above.
    UpdateTailSize();
}

void CPeakMeter::UpdateTailSize() noexcept
{
    const double range = mMaxLevel - mMinLevel;
    // The factor 0.05 is 1/20, turning a range in dB into multiples of the 20 dB time. With a 60
    // dB range and a release of 19200 samples, the fall counts 19200 * 0.05 * 70 = 67200 samples,
    // the extra 10 dB being margin.
    const int peakPart =
        mHoldLength + (mReleaseLength != 0 ? static_cast<int>(mReleaseLength * 0.05 * std::fabs(range + 10.0)) : 0);
    const int holdPart =
        mMeterHoldLength + (mSamplesPer20dB != 0 ? static_cast<int>(mSamplesPer20dB * 0.05 * std::fabs(range)) : 0);
    // The longer of the two decays counts, but no more than ten seconds: 480000 samples at 48 kHz.
    mTailSize = std::min(std::max(peakPart, holdPart), static_cast<int>(10.0 * mSampleRate));
}

void CPeakMeter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    // Bounded by the allocated channel states, since OnProcess indexes mChannels with this count.
    mMeteredChannels = std::min(GetInputChannelsCount(), static_cast<int>(mChannels.size()));
}

void CPeakMeter::OnReset()
{
    // Only the envelopes and their hold counters restart. The clip flag and the maximum survive a
    // reset and are cleared by their own triggers.
    for (SChannel& channel : mChannels)
    {
        channel.peak = PeakEnvelopeProc::SChannel();
        channel.hold = PeakEnvelopeProc::SChannel();
    }
}

void CPeakMeter::OnProcess(const CProcessContext& context) noexcept
{
    const int channels = mMeteredChannels;
    if (context.inputs == nullptr || context.outputs == nullptr || context.inputs->GetCount() < channels)
        return;
    // Parameter changes take effect once per block, from the current values, before any channel is
    // measured.
    if (context.variations != nullptr)
        SetInputParamsValues(context.variations->GetCurrent());
    const double floor = mFloor;
    for (int i = 0; i < channels; ++i)
    {
        IAudioStream& stream = context.inputs->GetItem(i);
        SChannel& channel = mChannels[static_cast<std::size_t>(i)];
        // Silence alone is not enough to skip a channel: both envelopes must first have decayed to
        // the floor, or the display would freeze in mid-fall.
        if (channel.peak.envelope <= floor && channel.hold.envelope <= floor && stream.IsSilent())
            continue;
        const float* data = stream.GetData();
        if (data == nullptr)
            continue;
        const int stride = stream.GetStride();
        const int n = context.samplesCount;
        // With a hold of 72000 samples and a block of 512, this path is taken while the counter is
        // at most 71488.
        if (n > 0 && channel.hold.holdCounter <= mMeterHoldLength - n)
        {
            // The hold follower cannot reach its release within this block, so it only holds:
            // its envelope is the running maximum of the peaks (its attack is instantaneous) and
            // its counter restarts at the last rise. Reduced per block, to the same values.
            // A local copy of the peak state stays in registers through the loop.
            PeakEnvelopeProc::SChannel follower = channel.peak;
            double held = channel.hold.envelope;
            int lastRise = -1;
            double maximum = channel.maximum;
            bool clipped = channel.clipped;
            for (int k = 0; k < n; ++k)
            {
                const double x = std::fabs(static_cast<double>(data[static_cast<std::ptrdiff_t>(k) * stride]));
                const double peak =
                    PeakEnvelopeProc::Step(follower, x, mAttackCoefficient, mReleaseCoefficient, mHoldLength);
                // Clipping is judged on the raw sample, so a slow attack cannot hide it; exactly
                // 1.0 does not count.
                clipped = clipped || x > 1.0;
                maximum = peak > maximum ? peak : maximum;
                if (peak > held)
                {
                    held = peak;
                    lastRise = k;
                }
            }
            channel.peak = follower;
            channel.clipped = clipped;
            channel.maximum = maximum;
            if (lastRise >= 0)
            {
                channel.hold.envelope = held;
                // Counts the samples since the last rise: a rise at k = 500 in a block of 512
                // leaves 11.
                channel.hold.holdCounter = n - 1 - lastRise;
            }
            else
                channel.hold.holdCounter += n;
            continue;
        }
        for (int k = 0; k < n; ++k)
        {
            const double x = std::fabs(static_cast<double>(data[static_cast<std::ptrdiff_t>(k) * stride]));
            const double peak =
                PeakEnvelopeProc::Step(channel.peak, x, mAttackCoefficient, mReleaseCoefficient, mHoldLength);
            if (x > 1.0)
                channel.clipped = true;
            if (peak > channel.maximum)
                channel.maximum = peak;
            // Fed with the peak envelope just computed, not with the sample, so this step must
            // follow the peak step. The attack coefficient of 0 makes it jump straight to a higher
            // peak.
            PeakEnvelopeProc::Step(channel.hold, peak, 0.0, mHoldReleaseCoefficient, mMeterHoldLength);
        }
    }
    CommitNextParams(context);
}

void CPeakMeter::UpdateOutputParams()
{
    const int channels = std::min(mProcessInfo.GetInputs().GetCount(), static_cast<int>(mChannels.size()));
    for (int i = 0; i < channels; ++i)
    {
        const SChannel& channel = mChannels[static_cast<std::size_t>(i)];
        mValues.SetValue(4 * i, LevelIndB(channel.peak.envelope, mMinLevel, mMaxLevel));
        mValues.SetValue(4 * i + 1, LevelIndB(channel.hold.envelope, mMinLevel, mMaxLevel));
        // The maximum is limited by its own ceiling, mMaxPeakLevel, matching the range MakeOutputs
        // declares for it.
        mValues.SetValue(4 * i + 2, LevelIndB(channel.maximum, mMinLevel, mMaxPeakLevel));
        mValues.SetValue(4 * i + 3, channel.clipped ? 1.0 : 0.0);
    }
}

} // namespace Velmor::Audio::DSP::Filters
