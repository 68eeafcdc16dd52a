#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Math/FunctionsLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

constexpr double kLimiterMinusLn10 = -2.302585092994046;

const CParamInfos& LimiterParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(2);
        infos[0] = CParamInfo(EParamType::Real, "Decay Time", "ms", nullptr, nullptr, 0.0, 5000.0, 800.0);
        infos[1] = CParamInfo(EParamType::Real, "Knee", "dB", nullptr, nullptr, 0.0, 30.0, 0.0);
        return infos;
    }();
    return table;
}

const CParamInfos& AttenuationTable()
{
    static const CParamInfos table = [] {
        CParamInfos infos(1);
        infos[0] = CParamInfo(EParamType::Real, "Attenuation", "dB", nullptr, nullptr, -60.0, 0.0, 0.0);
        return infos;
    }();
    return table;
}

/** Gain to dB over [0.001, 1], so the display needs no logarithm. Its values sit in the object
    itself, with nothing to free: a loop thread still refreshing the outputs while the process
    exits reads valid values after static destruction began, where a heap table would be gone. */
class CAttenuationLookup
{
public:
    CAttenuationLookup() noexcept
    {
        for (int i = 0; i < kCount; ++i)
            mValues[static_cast<std::size_t>(i)] = FunctionsLibrary::TodB(kMin + (kMax - kMin) * i / (kCount - 1));
    }

    /** Linear between the two values around the gain, which is held inside the range (NaN at its
        low end). */
    double GetValue(double gain) const noexcept
    {
        if (gain > kMax)
            gain = kMax;
        else if (!(gain >= kMin))
            gain = kMin;
        const double position = (gain - kMin) * ((kCount - 1) / (kMax - kMin));
        const int i = std::min(static_cast<int>(position), kCount - 2);
        const double f = position - i;
        const double a = mValues[static_cast<std::size_t>(i)];
        return a + (mValues[static_cast<std::size_t>(i) + 1] - a) * f;
    }

private:
    static constexpr int kCount = 2048;
    static constexpr double kMin = 0.001; // -60 dB
    static constexpr double kMax = 1.0;
    std::array<double, kCount> mValues{};
};
static_assert(std::is_trivially_destructible_v<CAttenuationLookup>);

const CAttenuationLookup& AttenuationLookup()
{
    static const CAttenuationLookup table;
    return table;
}

} // namespace

CBrickwallLimiter::CBrickwallLimiter(const CConfig& config)
    : TFrameModule({std::max(config.channelsCount, 1), std::max(config.channelsCount, 1), kDesignControlShift}),
      mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1)))
{
    SetTailInaudible(); // the output is the input times a gain: nothing sounds once the input is silent
    mFollower.channels.resize(static_cast<std::size_t>(std::max(config.channelsCount, 1)));
    ShareInputParamsInfo(LimiterParams());
    if (config.privateAttenuation)
        SharePrivateOutputParamsInfo(AttenuationTable());
    else
        ShareOutputParamsInfo(AttenuationTable());
    AttenuationLookup();
}

const IConstFilterProductInfo& CBrickwallLimiter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Brickwall Limiter", "1", Detail::kRightsNotice);
    return info;
}

const Containers::IConstValueVector<double>& CBrickwallLimiter::GetOutputParamsValues() const
{
    return CBaseCoreDSPFilter::GetOutputParamsInfo().GetCount() > 0 ? mValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Containers::IConstValueVector<double>& CBrickwallLimiter::GetPrivateOutputParamsValues() const
{
    return CBaseCoreDSPFilter::GetPrivateOutputParamsInfo().GetCount() > 0 ? mValues : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

void CBrickwallLimiter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate == 0.0 || values.GetCount() < 2)
        return;
    mRamp.Set(0, kDecay, values.GetValue(0) * 0.001 * mSampleRate);
    mRamp.Set(0, kKneeStart, FunctionsLibrary::FromdB(-values.GetValue(1)));
    UpdateControl();
}

void CBrickwallLimiter::UpdateControl() noexcept
{
    mLawKneeStart = mRamp[kKneeStart];
    mFollower.holdLength = 0;
    mFollower.releaseLength = static_cast<int>(mRamp[kDecay]);
    mFollower.releaseCoefficient = mRamp[kDecay] != 0.0 ? std::exp(kLimiterMinusLn10 / mRamp[kDecay]) : 0.0;
    mFollower.attackCoefficient = 0.0;
    mTailSize = static_cast<int>(mRamp[kDecay] * 4.0 + 0.5);
}

void CBrickwallLimiter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    if (slot < 1 || slot > 2 || increments.GetCount() < 2)
        return;
    mRamp.Set(slot, kDecay, increments.GetValue(0) * 0.001 * mSampleRate);
    mRamp.Set(slot, kKneeStart, mIncrementGain(-increments.GetValue(1)));
}

inline void CBrickwallLimiter::ProcessFrame(double* frame) noexcept
{
    const int count = static_cast<int>(mFollower.channels.size());
    double m = 0.0;
    for (int c = 0; c < count; ++c)
        m = std::max(m, mFollower.Step(mFollower.channels[static_cast<std::size_t>(c)], std::fabs(frame[c])));
    const double a = mLawKneeStart;
    double gain = 1.0;
    if (m > 2.0 - a)
        gain = 1.0 / m;
    else if (m > a)
        gain = (m + (m - a) * (m - a) / (4.0 * (a - 1.0))) / m;
    mGain = gain;
    for (int c = 0; c < count; ++c)
        frame[c] = Detail::FlushTiny(frame[c] * gain);
}

void CBrickwallLimiter::OnUpdateOutputParams()
{
    mValues.SetValue(0, AttenuationLookup().GetValue(mGain));
}

void CBrickwallLimiter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
    mFollower.channels.resize(
        static_cast<std::size_t>(std::max({GetInputChannelsCount(), GetOutputChannelsCount(), 0})));
    mFollower.channels.shrink_to_fit();
}

void CBrickwallLimiter::OnReset()
{
    mFollower.Reset();
    mGain = 1.0;
}

void CBrickwallLimiter::OnProcess(const CProcessContext& context) noexcept
{
    if (context.variations == nullptr && PassInPlace(context))
        return;
    RunFrames(*this, context, [&] {
        if (!PassBelowKnee(context))
            mFrames.ProcessBlock(*this, context);
    });
}

inline bool CBrickwallLimiter::StaysBelowKnee(const float* data, std::ptrdiff_t stride, int n,
                                              PeakEnvelopeProc::SChannel& follower) const noexcept
{
    if (data == nullptr)
        return false;
    double highest = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const double x = std::fabs(static_cast<double>(DSP::Detail::FiniteOrZero(data[k * stride])));
        highest = std::max(highest, mFollower.Step(follower, x));
    }
    return highest <= std::min(mLawKneeStart, 2.0 - mLawKneeStart);
}

inline bool CBrickwallLimiter::PassInPlace(const CProcessContext& context) noexcept
{
    // The product's block: one channel in place, below the knee. The stream is asked directly,
    // as the frame loop's cursors would hold it; above the knee the frame loop takes the block.
    Containers::IVector<IAudioStream>* streams = context.outputs;
    const int n = context.samplesCount;
    if (context.inputs != streams || streams == nullptr || n <= 0 || mFollower.channels.size() != 1 ||
        mFrames.GetInputsCount() != 1 || mFrames.GetOutputsCount() != 1 || streams->GetCount() < 1)
        return false;
    IAudioStream& stream = streams->GetItem(0);
    float* data = stream.GetDataForWriting();
    const std::ptrdiff_t stride = stream.GetStride();
    PeakEnvelopeProc::SChannel follower = mFollower.channels[0];
    if (!StaysBelowKnee(data, stride, n, follower))
        return false;
    DSP::Detail::CleanSamplesInPlace(data, stride, n);
    mFollower.channels[0] = follower;
    mGain = 1.0;
    return true;
}

inline bool CBrickwallLimiter::PassBelowKnee(const CProcessContext& context) noexcept
{
    // While the follower stays at or below the knee the law's gain is exactly 1, so each sample
    // leaves as the frame loop would pass it: only the follower has to run. It runs on copies,
    // kept only when no step went above the knee; otherwise the frame loop does the block.
    const int count = static_cast<int>(mFollower.channels.size());
    const int n = context.samplesCount;
    if (n <= 0 || count > kMaxPassChannels || mFrames.GetInputsCount() != count || mFrames.GetOutputsCount() != count)
        return false;
    if (context.variations != nullptr &&
        context.variations->GetIncrements(static_cast<int>(EFilterPropertyKind::Params)).GetCount() > 0)
        return false;
    // Steps channel c's follower over the block from the cursors BeginBlock set up; true while
    // it stays at or below the knee.
    const auto follow = [&](int c, PeakEnvelopeProc::SChannel& follower) noexcept {
        return StaysBelowKnee(mFrames.GetInputData(c), mFrames.GetInputStride(c), n, follower);
    };
    if (count == 1)
    {
        // The product's case, without the table of copies.
        PeakEnvelopeProc::SChannel follower = mFollower.channels[0];
        if (!follow(0, follower) || !mFrames.PassBlock(context))
            return false;
        mFollower.channels[0] = follower;
        mGain = 1.0;
        return true;
    }
    std::array<PeakEnvelopeProc::SChannel, kMaxPassChannels> followers{};
    for (int c = 0; c < count; ++c)
    {
        PeakEnvelopeProc::SChannel follower = mFollower.channels[static_cast<std::size_t>(c)];
        if (!follow(c, follower))
            return false;
        followers[static_cast<std::size_t>(c)] = follower;
    }
    if (!mFrames.PassBlock(context))
        return false;
    for (int c = 0; c < count; ++c)
        mFollower.channels[static_cast<std::size_t>(c)] = followers[static_cast<std::size_t>(c)];
    mGain = 1.0;
    return true;
}

} // namespace Velmor::Audio::DSP::Filters
