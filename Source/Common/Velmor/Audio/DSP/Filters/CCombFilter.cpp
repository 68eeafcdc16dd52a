/*
 * Mixes each channel with a copy of itself delayed by one period of "Freq". Values and their
 * increments land in mRamp as normalized frequency and mix fraction; UpdateControl turns them into
 * mTargetDelay and mWet, and the sample code glides mDelay towards the target while it reads the
 * lines. RunMonoBlock takes one-channel blocks and ProcessFrame the other layouts; both continue
 * from the same members, so blocks may alternate between them. OnInit must size the lines before a
 * block runs, and OnReset clears them and ends the glide.
 */
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"

#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

// Index 0 is read as the frequency and index 1 as the mix in OnInputParamsChange and
// SetParamsIncrements, so the order must hold. The lower limit of 20 Hz also fixes the line length
// in OnInit, as 1 / 20 Hz = 0.05 s: lowering it needs longer lines.
const CParamInfos& CombParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(2);
        infos[0] = CParamInfo(EParamType::Real, "Freq", "Hz", nullptr, Detail::MakeFrequencyText(), 20.0, 22000.0, 20.0,
                              new CLogPositionMapper(EParamType::Real, 20.0, 22000.0));
        infos[1] =
            CParamInfo(EParamType::Real, "Mix", "%", nullptr, Detail::MakeNumberText("%+.0f"), -100.0, 100.0, 0.0);
        return infos;
    }();
    return table;
}

const CCurveInfos& CombCurves()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(2);
        // With a mix within ±1 the gain runs from 0 to 2, this curve's range. In dB a full notch
        // has no finite level, so the curve below is cut at -40.
        infos[0] = Detail::MakeFrequencyCurve("Frequency Response (Gain)", "Gain", nullptr, 0.0, 2.0, 1.0);
        infos[1] = Detail::MakeFrequencyCurve("Frequency Response (Gain dB)", "Gain", "dB", -40.0, 40.0, 0.0);
        return infos;
    }();
    return table;
}

// ln 10 as a single-precision constant: the glide approaches its target tenfold in 50 ms.
constexpr double kGlideLog = 2.3025851249694824;

} // namespace

CCombFilter::CCombFilter(const CConfig& config)
    : TFrameModule({std::max(config.channelsCount, 1), std::max(config.channelsCount, 1), 0}),
      mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1))),
      mLines(static_cast<std::size_t>(std::max(config.channelsCount, 1)))
{
    for (Core::TCircularBuffer<double>& line : mLines)
        line.SetSize(1);
    ShareInputParamsInfo(CombParams());
    ShareOutputCurvesInfo(CombCurves());
    BindCurves();
}

// IFilter is a virtual base, so this most derived class initializes it itself. The ramp, the glide
// and the targets stay at their defaults, and the copy takes them from its own set-up and values.
// The curve objects hold pointers to members, so they are bound afresh: copied, they would draw
// the other filter's response.
CCombFilter::CCombFilter(const CCombFilter& other)
    : IFilter(),
      TFrameModule(other),
      mProcessInfo(other.mProcessInfo),
      mDry(other.mDry),
      mWet(other.mWet),
      mDelayInteger(other.mDelayInteger),
      mDelayFraction(other.mDelayFraction),
      mLines(other.mLines),
      mResponse(other.mResponse)
{
    BindCurves();
}

void CCombFilter::BindCurves()
{
    mDbResponse.SetFunction(0, &mResponse);
    mDbResponse.SetFunction(1, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    mCurveValues.SetCount(2);
    mCurveValues.SetPointer(0, &mResponse);
    mCurveValues.SetPointer(1, &mDbResponse);
}

const IConstFilterProductInfo& CCombFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Comb Filter", "1.0", Detail::kRightsNotice);
    return info;
}

void CCombFilter::UpdateOutputObjects()
{
    // The target delay is compared and shown, not the gliding one, so the curves jump to the
    // settled response and are not redrawn all through a glide.
    if (mResponse.dry == mDry && mResponse.wet == mWet && mResponse.delay == mTargetDelay)
        return;
    mResponse.dry = mDry;
    mResponse.wet = mWet;
    mResponse.delay = mTargetDelay;
    mCurveFlags[0].SetDirty();
    mCurveFlags[1].SetDirty();
}

void CCombFilter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate == 0.0 || values.GetCount() < 2)
        return;
    // At 48000 Hz, 100 Hz becomes 100 / 48000 = 0.00208, later a delay of 480 samples; a mix of
    // -50 % becomes -0.5.
    mRamp.Set(0, kPhi, values.GetValue(0) / mSampleRate);
    mRamp.Set(0, kMix, values.GetValue(1) * 0.01);
    UpdateControl();
}

inline void CCombFilter::UpdateControl() noexcept
{
    // While only the mix moves, the frequency's quotient stays as it was.
    const double phi = mRamp[kPhi];
    // mTargetPhi starts as NaN, which equals nothing, so the first nonzero frequency gets through.
    // A zero keeps the last delay instead of dividing by it.
    if (phi != 0.0 && phi != mTargetPhi)
    {
        mTargetPhi = phi;
        mTargetDelay = 1.0 / phi;
    }
    mWet = mRamp[kMix];
    mDry = 1.0;
}

void CCombFilter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    // Slot 0 holds the values themselves, so only slots 1 and 2 take increments, scaled like the
    // values they are added to.
    if (slot < 1 || slot > 2 || increments.GetCount() < 2 || mSampleRate == 0.0)
        return;
    mRamp.Set(slot, kPhi, increments.GetValue(0) / mSampleRate);
    mRamp.Set(slot, kMix, increments.GetValue(1) * 0.01);
}

void CCombFilter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
    const int lines = std::max(std::min(GetInputChannelsCount(), GetOutputChannelsCount()), 0);
    mLines.resize(static_cast<std::size_t>(lines));
    mLines.shrink_to_fit();
    // The period of 20 Hz in samples, rounded: 2400 at 48000 Hz. The extra slot is for the
    // interpolation, which also reads one sample further back than the whole delay.
    const int longest = static_cast<int>(0.05 * sampleRate + 0.5);
    for (Core::TCircularBuffer<double>& line : mLines)
        line.SetSize(std::max(longest + 1, 2));
    mResponse.invSampleRate = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    // The share of the remaining distance covered per sample. At 48000 Hz, 50 ms are 2400 samples,
    // so it is 1 - exp(-2.3026 / 2400), about 0.00096, and a tenth of the distance is left after
    // them.
    mGlide = sampleRate != 0.0 ? 1.0 - std::exp(-kGlideLog / (0.05 * sampleRate)) : 1.0;
}

void CCombFilter::OnReset()
{
    for (Core::TCircularBuffer<double>& line : mLines)
        std::fill(line.GetData(), line.GetData() + line.GetCount(), 0.0);
    // The lines are silent now, so the delay can start on its target without a click.
    mDelay = mTargetDelay;
    mDelayInteger = static_cast<int>(mDelay);
    mDelayFraction = mDelay - mDelayInteger;
    mTailSize = mDelayInteger;
}

inline void CCombFilter::ProcessFrame(double* frame) noexcept
{
    mDelay = Detail::FlushTiny(mDelay + (mTargetDelay - mDelay) * mGlide);
    const int delay = static_cast<int>(mDelay);
    const double fraction = mDelay - delay;
    mDelayInteger = delay;
    mDelayFraction = fraction;
    const int count = static_cast<int>(mLines.size());
    for (int c = 0; c < count; ++c)
    {
        Core::TCircularBuffer<double>& line = mLines[static_cast<std::size_t>(c)];
        double* data = line.GetData();
        const int mask = line.GetMask();
        // The position moves and the sample is written before the reads, so a delay of 0 gives
        // back the current sample. The mask also wraps negative differences round to the line's
        // end.
        const int position = (line.GetPosition() + 1) & mask;
        line.SetPosition(position);
        const double x = frame[c];
        data[position] = x;
        // For a delay of 2.25, y0 is 2 samples old, y1 is 3, and the wet sample is y0 + 0.25 × (y1
        // - y0).
        const double y0 = data[(position - delay) & mask];
        const double y1 = data[(position - delay - 1) & mask];
        frame[c] = mDry * x + mWet * (y0 + (y1 - y0) * fraction);
    }
}

bool CCombFilter::RunMonoBlock(const CProcessContext& context) noexcept
{
    CFrameProcessor<double>::SMonoBlock io;
    if (mLines.size() != 1 || !mFrames.GetMonoBlock(context, io))
        return false;
    Core::TCircularBuffer<double>& line = mLines.front();
    double* data = line.GetData();
    const int mask = line.GetMask();
    int position = line.GetPosition();
    double delay = mDelay;
    int delayInteger = mDelayInteger;
    double fraction = mDelayFraction;
    // The control values in registers too, taken again after each control update.
    double target = mTargetDelay;
    double dry = mDry;
    double wet = mWet;
    const double glide = mGlide;
    const auto& increments = mRamp.GetSlot(1);
    // One sample through the gliding delay, mixed with the gains of the moment.
    auto delayed = [&](double x) noexcept {
        delay = Detail::FlushTiny(delay + (target - delay) * glide);
        delayInteger = static_cast<int>(delay);
        fraction = delay - delayInteger;
        position = (position + 1) & mask;
        data[position] = x;
        const double y0 = data[(position - delayInteger) & mask];
        const double y1 = data[(position - delayInteger - 1) & mask];
        return dry * x + wet * (y0 + (y1 - y0) * fraction);
    };
    // An unchanged or zero frequency is just what UpdateControl skips. While mTargetPhi is NaN the
    // first test fails, so a frequency not yet taken goes to the next branch.
    if (io.steps == 1 && increments[kPhi] == 0.0 && (mRamp[kPhi] == mTargetPhi || mRamp[kPhi] == 0.0))
    {
        // Only the mix moves: the control update, due every sample, would take the same delay
        // target again and the stepped mix as the wet gain, so the mix steps in a register.
        double mix = mRamp[kMix];
        const double mixStep = increments[kMix];
        CFrameProcessor<double>::CMonoCursor cursor(io);
        for (int i = 0; i < context.samplesCount; ++i)
        {
            cursor.Write(delayed(cursor.Read()));
            mix += mixStep;
            wet = mix;
        }
        // The stepped mix goes back to slot 0, or the next block would start its ramp from the old
        // one.
        mRamp.Set(0, kMix, mix);
        mWet = mix;
        mDry = 1.0;
    }
    else if (io.steps == 1)
    {
        // A straight ramp of the frequency too: the step and the control update after every
        // sample, as the frame loop makes them (each value plus its increment, then the delay
        // target of a new frequency and the mix as the wet gain), in registers.
        double phi = mRamp[kPhi];
        double mix = mRamp[kMix];
        double targetPhi = mTargetPhi;
        const double phiStep = increments[kPhi];
        const double mixStep = increments[kMix];
        CFrameProcessor<double>::CMonoCursor cursor(io);
        for (int i = 0; i < context.samplesCount; ++i)
        {
            cursor.Write(delayed(cursor.Read()));
            phi += phiStep;
            mix += mixStep;
            if (phi != 0.0 && phi != targetPhi)
            {
                targetPhi = phi;
                target = 1.0 / phi;
            }
            wet = mix;
            dry = 1.0;
        }
        mRamp.Set(0, kPhi, phi);
        mRamp.Set(0, kMix, mix);
        mTargetPhi = targetPhi;
        mTargetDelay = target;
        mWet = wet;
        mDry = dry;
    }
    else
    {
        // Here the control updates write the members, so the second callback only reloads the
        // registers from them, and just the line's position and the delay state need storing
        // afterwards.
        CFrameProcessor<double>::RunMonoBlock(
            *this, io, context.samplesCount,
            delayed,
            [&] {
                target = mTargetDelay;
                dry = mDry;
                wet = mWet;
            });
    }
    line.SetPosition(position);
    mDelay = delay;
    mDelayInteger = delayInteger;
    mDelayFraction = fraction;
    return true;
}

void CCombFilter::OnProcess(const CProcessContext& context) noexcept
{
    // The base decides from the tail whether silent blocks still need the module.
    if (RunFrames(*this, context, [&] {
            if (!RunMonoBlock(context))
                mFrames.ProcessBlock(*this, context);
        }))
        mTailSize = static_cast<int>(mDelay);
}

} // namespace Velmor::Audio::DSP::Filters
