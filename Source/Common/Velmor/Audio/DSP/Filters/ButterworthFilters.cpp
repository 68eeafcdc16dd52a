/*
 * Implements low-pass and high-pass Butterworth filters whose slope may lie between whole orders,
 * as a cascade of biquads plus one first-order section. Parameter values and increments land in
 * the ramp; Design turns the ramp's frequency and slope into coefficients shared by the channels,
 * while each channel keeps its own memory. Between designs a moving slope only shifts section
 * weights, until the number of poles changes. Mono blocks take specialised loops where they can,
 * other blocks go frame by frame. A design only marks the response as changed; the output refresh
 * copies it into the two curves later.
 */
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Filters/CBiquadFilter.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

// Built once on first use and shared by the filters. The order must match BindResponseCurves:
// entry 0 is the plain gain, entry 1 the same response in dB, both spanning -40 to 40 dB.
const CCurveInfos& ButterworthCurves()
{
    static const CCurveInfos table = [] {
        CCurveInfos infos(2);
        infos[0] =
            Detail::MakeFrequencyCurve("Frequency Response (Gain)", "Gain", "dB", FunctionsLibrary::FromdB(-40.0),
                                       FunctionsLibrary::FromdB(40.0), FunctionsLibrary::FromdB(0.0));
        infos[1] = Detail::MakeFrequencyCurve("Frequency Response (Gain dB)", "Gain", "dB", -40.0, 40.0, 0.0);
        return infos;
    }();
    return table;
}

CParamInfos MakeParams(int slopeSteps, bool highPass)
{
    CParamInfos infos(2);
    infos[0] = CParamInfo(EParamType::Real, "Frequency", "Hz", nullptr, Detail::MakeFrequencyText(), 20.0, 22000.0,
                          20.0, new CLogPositionMapper(EParamType::Real, 20.0, 22000.0));
    // The slope is stored as a step number and shown as 6 dB per step: with slopeSteps 4 the texts
    // are "0;6;12;18;24", and value 3 reads 18.
    Core::CCharString texts("0");
    for (int i = 1; i <= slopeSteps; ++i)
    {
        Core::CCharString step;
        step.Format(";%d", 6 * i);
        texts.Append(step, false);
    }
    CMTSharedMetadata metadata;
    // The floor of 200/3 holds up to 19 steps, where (19 + 1) * 10 / 3 equals it; 23 steps give
    // 80.
    metadata.AddMaxSlopeParam(std::max((slopeSteps + 1) * 10.0 / 3.0, 200.0 / 3.0));
    infos[1] = CParamInfo(EParamType::Integer, "Slope", "dB/oct", nullptr, new CEnumToText(texts.GetString(), 0), 0.0,
                          slopeSteps, 0.0, nullptr, &metadata);
    if (!highPass)
        infos[0].SetDefaultValue(22000.0); // a low pass starts open
    return infos;
}

/** ButterworthFilterProc::Process of a cascade without biquads (an order of at most 1): the
    first-order section alone at its weight, with its coefficients and memory in registers; the
    same operations in the same order. */
struct SFirstOrderRun
{
    SFirstOrderRun(const Algorithm::ButterworthFilterProc<double>& proc,
                   const Algorithm::SFirstOrderState& memory) noexcept
        : b0(proc.mFirstOrder[0]), b1(proc.mFirstOrder[1]), a1(proc.mFirstOrder[2]), x1(memory.x1), y1(memory.y1)
    {
    }
    [[gnu::always_inline]] double operator()(double y, double weight) noexcept
    {
        // At weight 0 the section is bypassed and its memory stays as it was. Otherwise the input
        // is split: at weight 0.3 the section filters 0.3 of it and the other 0.7 is added
        // unfiltered.
        if (weight != 0.0)
        {
            const double in = weight * y;
            const double out = Algorithm::ButterworthFilterProc<double>::Flush(b0 * in + b1 * x1 + a1 * y1);
            x1 = in;
            y1 = out;
            y = (1.0 - weight) * y + out;
        }
        return y;
    }
    /** The memory back where Process keeps it. */
    void Store(Algorithm::SFirstOrderState& memory) const noexcept
    {
        memory.x1 = x1;
        memory.y1 = y1;
    }

    double b0, b1, a1;
    double x1, y1;
};

} // namespace

CButterworthFilter::CButterworthFilter(const CConfig& config, bool highPass)
    : TFrameModule({std::max(config.channelsCount, 1), std::max(config.channelsCount, 1), kDesignControlShift}),
      mHighPass(highPass),
      mProcessInfo(SharedProcessInfo(std::max(config.channelsCount, 1))),
      mProc(std::max(config.channelsCount, 1), std::max(config.slopeSteps, 0)),
      mSlopeSteps(std::max(config.slopeSteps, 0))
{
    static Detail::TSharedTables<std::pair<int, bool>, CParamInfos> tables;
    // One table per pair of step count and filter type, since the texts, the range and the default
    // frequency depend on nothing else.
    ShareInputParamsInfo(tables.Get({mSlopeSteps, highPass}, [&] { return MakeParams(mSlopeSteps, highPass); }));
    ShareOutputCurvesInfo(ButterworthCurves());
    ReserveResponseSections();
    BindResponseCurves();
}

CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : IFilter(),
      TFrameModule(other),
      mHighPass(other.mHighPass),
      mProcessInfo(other.mProcessInfo),
      mProc(other.mProc),
      mRadiansPerHz(other.mRadiansPerHz),
      mSlopeSteps(other.mSlopeSteps),
      mPoles(other.mPoles),
      mSlopeMoves(other.mSlopeMoves),
      mCascadeResponse(other.mCascadeResponse)
{
    // The curves hold pointers to members, so they must be bound again here or they would show the
    // other filter's response. Binding marks them dirty; the loop below clears that, and a copy
    // starts with no curve change reported.
    ReserveResponseSections();
    BindResponseCurves();
    for (int i = 0; i < mCurveFlags.GetCount(); ++i)
        mCurveFlags[i].ClearDirty();
}

CButterworthLowPassFilter::CButterworthLowPassFilter(const CConfig& config) : CButterworthFilter(config, false)
{
}

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Butterworth LP Filter", "1.1", Detail::kRightsNotice);
    return info;
}

const IConstFilterProductInfo& CButterworthHighPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Butterworth HP Filter", "1.1", Detail::kRightsNotice);
    return info;
}

void CButterworthFilter::ReserveResponseSections()
{
    // The output refresh may run inside a processing call: room for the steepest slope now, so
    // copying a design of any order never allocates there.
    auto& biquads = mCascadeResponse.biquads;
    const int count = biquads.GetCount();
    // Grow, then return to the old count without shrinking, which keeps the room: 9 steps reserve
    // 4 biquads.
    biquads.SetSize(std::max(mSlopeSteps / 2, count), false);
    biquads.SetSize(count, false);
}

void CButterworthFilter::BindResponseCurves()
{
    mCurveValues.SetCount(2);
    mCurveValues.SetPointer(0, &mCascadeResponse);
    mCurveValues.SetPointer(1, &mDbResponse);
    // The dB curve is the cascade's response passed through TodB, so refreshing the cascade
    // updates both curves.
    mDbResponse.SetFunction(0, &mCascadeResponse);
    mDbResponse.SetFunction(1, Math::TFunction<&FunctionsLibrary::TodB>::GetInstance());
    for (int i = 0; i < mCurveFlags.GetCount(); ++i)
        mCurveFlags[i].SetDirty();
}

void CButterworthFilter::UpdateOutputObjects()
{
    if (!mResponseChanged)
        return;
    mResponseChanged = false;
    // A design may produce the same coefficients as before, so the flags follow a real difference.
    // Both curves read one cascade and therefore change together.
    if (UpdateResponse())
    {
        mCurveFlags[0].SetDirty();
        mCurveFlags[1].SetDirty();
    }
}

// Copies the designed coefficients and the sample period into the response, and returns whether
// the visible curve changed. Values are compared exactly, field by field. A sample rate of 0 gives
// a period of 0 instead of a division by zero.
bool CButterworthFilter::UpdateResponse() noexcept
{
    const double inverseRate = mSampleRate != 0.0 ? 1.0 / mSampleRate : 0.0;
    const auto& sections = mProc.GetSections();
    const int count = sections.GetCount();
    auto& biquads = mCascadeResponse.biquads;
    bool changed = false;
    if (biquads.GetCount() != count)
    {
        biquads.SetSize(count, false);
        changed = true;
    }
    for (int k = 0; k < count; ++k)
    {
        Functions::CBiquadGain& gain = biquads[k];
        if (gain.invSampleRate != inverseRate)
        {
            gain.invSampleRate = inverseRate;
            changed = true;
        }
        const Algorithm::TBiquadCoefficients<double>& c = sections[k];
        if (gain.b0 != c.b0 || gain.b1 != c.b1 || gain.b2 != c.b2 || gain.a1 != c.a1 || gain.a2 != c.a2)
        {
            gain.b0 = c.b0;
            gain.b1 = c.b1;
            gain.b2 = c.b2;
            gain.a1 = c.a1;
            gain.a2 = c.a2;
            changed = true;
        }
    }
    Functions::CMonoQuadGain& odd = mCascadeResponse.oddFilter;
    if (odd.invSampleRate != inverseRate)
    {
        odd.invSampleRate = inverseRate;
        // The period is kept current even while the first-order stage is unused, but only counts
        // as a change when that stage is part of the curve.
        changed = changed || mProc.mOdd != 0;
    }
    if (mCascadeResponse.useOddStage != (mProc.mOdd != 0))
    {
        mCascadeResponse.useOddStage = mProc.mOdd != 0;
        changed = true;
    }
    const double* first = mProc.mFirstOrder;
    // Compared only while the stage is in use; an unused one may hold old coefficients, which are
    // refreshed here in the same call that switches it on.
    if (mCascadeResponse.useOddStage && (odd.b0 != first[0] || odd.b1 != first[1] || odd.a1 != first[2]))
    {
        odd.b0 = first[0];
        odd.b1 = first[1];
        odd.a1 = first[2];
        changed = true;
    }
    return changed;
}

void CButterworthFilter::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate == 0.0 || values.GetCount() < 2)
        return;
    // Slot 0 holds the values in force. The frequency is kept in radians per sample: 1000 Hz at
    // 48000 Hz becomes about 0.131.
    mRamp.Set(0, kOmega, values.GetValue(0) * mRadiansPerHz);
    mRamp.Set(0, kSlope, values.GetValue(1));
    Design();
}

// Slots 1 and 2 hold increments, scaled like the values so that they can be added to them
// directly; slot 0 is refused here because it belongs to the values.
void CButterworthFilter::SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept
{
    if (slot < 1 || slot > 2 || increments.GetCount() < 2)
        return;
    mRamp.Set(slot, kOmega, increments.GetValue(0) * mRadiansPerHz);
    mRamp.Set(slot, kSlope, increments.GetValue(1));
    const bool moves = increments.GetValue(1) != 0.0;
    // Slot 1 starts the answer afresh and slot 2 adds to it, so slot 1 has to be written first or
    // the slope movement found in slot 2 is lost.
    mSlopeMoves = slot == 1 ? moves : mSlopeMoves || moves;
}

inline bool CButterworthFilter::FollowSlopeWeights(double slope) noexcept
{
    // The same clamp and weights as the design's, so that a grid point changes no weight.
    const double order = std::clamp(slope, 0.0, static_cast<double>(mSlopeSteps));
    // ceil(order) is the number of poles exactly when order lies in (poles - 1, poles]: two
    // comparisons per sample instead of the rounding (a NaN fails them, as it fails the count).
    const double poles = mPoles;
    if (!(order > poles - 1.0 && order <= poles))
        return false;
    // With an odd pole count the first-order section fades in: order 2.3 has 3 poles, fraction 0.7
    // and weight 0.3. With an even count it fades out while the last biquad fades in: order 3.4
    // has 4 poles, first-order weight 0.6 and biquad weight 0.4. Just above order 3 the biquad is
    // near 0 and the first-order section near 1, so the sound does not jump where the count
    // changes.
    const double fraction = poles - order;
    if (mProc.mOdd != 0)
        mProc.mFirstOrderWeight = 1.0 - fraction;
    else
    {
        mProc.mLastWeight = 1.0 - fraction;
        mProc.mFirstOrderWeight = fraction;
    }
    return true;
}

// Moves only the weights while the number of poles holds; crossing a whole order needs other
// sections, hence a full design.
void CButterworthFilter::FollowSlope() noexcept
{
    if (!FollowSlopeWeights(mRamp[kSlope]))
        Design();
}

// Computes the cascade from the ramp's current values, so callers holding newer values in locals
// must store them in the ramp first. The order is set before the coefficients because it decides
// the number of sections and their angles.
void CButterworthFilter::Design() noexcept
{
    // Orders beyond the configured steps would outgrow the arrays sized off the audio thread.
    const double order = std::clamp(mRamp[kSlope], 0.0, static_cast<double>(mSlopeSteps));
    mProc.SetFractionalOrder(order, mSlopeSteps / 2);
    mPoles = static_cast<int>(std::ceil(order));
    const int sections = mProc.GetSections().GetCount();

    const double omega = std::min(mRamp[kOmega], CBiquadFilter::kMaxAngularFrequency);
    const double sw = std::sin(omega);
    const double cw = std::cos(omega);
    // The sections' angles depend on the order alone: while only the frequency moves, their sines
    // are the ones the last design took (the same bits SectionDamping would compute again).
    const auto angleKey = std::bit_cast<std::uint64_t>(mProc.mAngleStep);
    const int cached = std::min(sections, static_cast<int>(mSectionSines.size()));
    // The key compares the angle step bit for bit. The count is checked too, since an equal angle
    // may come with more sections than were stored.
    if (angleKey != mSectionSinesKey || cached > mSectionSinesCount)
    {
        for (int k = 0; k < cached; ++k)
            mSectionSines[static_cast<std::size_t>(k)] = std::sin((k + 0.5) * mProc.mAngleStep);
        mSectionSinesKey = angleKey;
        mSectionSinesCount = cached;
    }
    for (int k = 0; k < sections; ++k)
    {
        // Sections beyond the fixed-size sine array compute their damping directly.
        const double alpha = k < cached ? mSectionSines[static_cast<std::size_t>(k)] * sw : mProc.SectionDamping(k, sw);
        const double m = 1.0 / (1.0 + alpha);
        Algorithm::TBiquadCoefficients<double>& c = mProc.GetSections()[k];
        if (mHighPass)
        {
            // Scaled for a gain of 1 in the pass band: the low pass at 0 Hz, the high pass at half
            // the sample rate. The feedback terms a1 and a2 carry the sign with which they are
            // added to the output.
            c.b0 = c.b2 = m * (1.0 + cw) * 0.5;
            c.b1 = -m * (1.0 + cw);
        }
        else
        {
            c.b0 = c.b2 = m * (1.0 - cw) * 0.5;
            c.b1 = m * (1.0 - cw);
        }
        c.a1 = 2.0 * m * cw;
        c.a2 = m * (alpha - 1.0);
    }
    // Designed for even pole counts as well, because between whole orders the first-order section
    // still carries a weight there. At omega = pi/2 the low pass gets b0 = b1 = 0.5 and a1 = 0,
    // the mean of two neighbouring inputs.
    const double g = 1.0 / (1.0 + sw + cw);
    if (mHighPass)
    {
        mProc.mFirstOrder[0] = g * (1.0 + cw);
        mProc.mFirstOrder[1] = -g * (1.0 + cw);
    }
    else
    {
        mProc.mFirstOrder[0] = mProc.mFirstOrder[1] = g * sw;
    }
    mProc.mFirstOrder[2] = g * (1.0 - sw + cw);
    // Copying the response is left to UpdateOutputObjects, so repeated designs within a block cost
    // one refresh.
    mResponseChanged = true;
}

// Coefficients and weights are common to the channels; only the memory differs. The frame is
// overwritten in place.
inline void CButterworthFilter::ProcessFrame(double* frame) noexcept
{
    auto& states = mProc.GetStates();
    const int count = states.GetCount();
    for (int c = 0; c < count; ++c)
        frame[c] = mProc.Process(states[c], frame[c]);
}

// Drops the filter's tail once silence has lasted at least one sample; an empty block leaves the
// memory alone.
void CButterworthFilter::OnSilence(int samplesCount) noexcept
{
    if (samplesCount > 0)
        OnReset();
}

void CButterworthFilter::OnInit(const CProcessSetup& setup, double sampleRate)
{
    if (sampleRate != 0.0)
        mRadiansPerHz = 2.0 * std::numbers::pi / sampleRate;
    mFrames.SetChannelsCount(GetInputChannelsCount(), GetOutputChannelsCount());
    auto& states = mProc.GetStates();
    // A channel needs both an input and an output, so the smaller count decides how many memories
    // exist.
    const int channels = std::max(std::min(GetInputChannelsCount(), GetOutputChannelsCount()), 0);
    states.SetCount(channels);
    states.SetCapacity(channels);
    // Sized for the steepest slope whatever the current one is, so later designs stay within this
    // room: 9 steps need 4 biquads beside the first-order section.
    const int sections = mSlopeSteps / 2;
    mProc.GetSections().SetCount(sections);
    mProc.GetSections().SetCapacity(sections);
    for (int c = 0; c < channels; ++c)
        states[c].SetOrderAndClear(2 * sections + mProc.mOdd);
}

void CButterworthFilter::OnReset()
{
    auto& states = mProc.GetStates();
    for (int c = 0; c < states.GetCount(); ++c)
    {
        // Zeroed in place: this also runs on the audio thread (OnSilence).
        Algorithm::CBiquadCascadeState& state = states[c];
        for (int k = 0; k < state.GetSectionsCount(); ++k)
            state.GetSection(k) = Algorithm::SBiquadState();
        state.GetFirstOrder() = Algorithm::SFirstOrderState();
    }
}

// Handles the block only when there is one channel memory and the frame processor offers a mono
// view; false means nothing was processed and the caller must use the frame path.
bool CButterworthFilter::RunMonoBlock(const CProcessContext& context) noexcept
{
    CFrameProcessor<double>::SMonoBlock io;
    auto& states = mProc.GetStates();
    if (states.GetCount() != 1 || !mFrames.GetMonoBlock(context, io))
        return false;
    Algorithm::CBiquadCascadeState& state = states[0];
    // One step per sample gets its own loop, none needs no control work at all, and other step
    // counts go through the general ramped loop.
    if (io.steps == 1)
    {
        RunStraightMonoBlock(io, context.samplesCount, state);
        return true;
    }
    if (io.steps == 0)
    {
        // Nothing moves: the loop without steps or control updates.
        CFrameProcessor<double>::CMonoCursor cursor(io);
        for (int i = 0; i < context.samplesCount; ++i)
        {
            cursor.Write(mProc.Process(state, cursor.Read()));
        }
        return true;
    }
    CFrameProcessor<double>::RunMonoBlock(
        *this, io, context.samplesCount, [&](double x) { return mProc.Process(state, x); }, [] {});
    return true;
}

void CButterworthFilter::RunStraightMonoBlock(const CFrameProcessor<double>::SMonoBlock& io, int samplesCount,
                                              Algorithm::CBiquadCascadeState& state) noexcept
{
    // The values step in registers as TRamp::Step would and reach the ramp for the designs (on
    // the grid, or a slope that changes the number of poles) and at the end; a moving slope's
    // weights follow every sample as FollowSlope sets them.
    std::array<double, 2> values = mRamp.GetSlot(0);
    const std::array<double, 2> steps = mRamp.GetSlot(1);
    CFrameProcessor<double>::CMonoCursor cursor(io);
    if (!mSlopeMoves)
    {
        // Only the frequency moves: between two grid points the loop calls nothing, so the
        // cascade's counts and the cursor stay in registers; the same samples and designs.
        const std::int64_t mask = io.controlMask;
        int i = 0;
        while (i < samplesCount)
        {
            // The sample is filtered with the old coefficients before the values step and the
            // design follows, so a new design first acts on the next sample. With a mask of 15
            // this happens at samples 0, 16, 32 and so on, counted from the start of the block.
            if ((i & mask) == 0)
            {
                cursor.Write(mProc.Process(state, cursor.Read()));
                values[kOmega] += steps[kOmega];
                values[kSlope] += steps[kSlope];
                mRamp.SetValues(values);
                Design();
                ++i;
                continue;
            }
            // The next grid point or the end of the block: with a mask of 15, i = 17 gives 32.
            const int end = static_cast<int>(std::min<std::int64_t>(samplesCount, (i | mask) + 1));
            if (mProc.GetSections().GetCount() == 0 || state.GetSectionsCount() == 0)
            {
                // Made anew for each stretch because it copies the coefficients, which the design
                // at a grid point replaces.
                SFirstOrderRun run(mProc, state.GetFirstOrder());
                const double weight = mProc.mFirstOrderWeight;
                for (; i < end; ++i)
                {
                    cursor.Write(run(cursor.Read(), weight));
                    values[kOmega] += steps[kOmega];
                    values[kSlope] += steps[kSlope];
                }
                run.Store(state.GetFirstOrder());
                continue;
            }
            for (; i < end; ++i)
            {
                cursor.Write(mProc.Process(state, cursor.Read()));
                values[kOmega] += steps[kOmega];
                values[kSlope] += steps[kSlope];
            }
        }
        mRamp.SetValues(values);
        return;
    }
    // FollowSlopeWeights with what only a design changes (the clamp's end, the number of poles
    // and its parity) held in locals between designs.
    const double maxOrder = static_cast<double>(mSlopeSteps);
    double poles = mPoles;
    double below = poles - 1.0;
    bool odd = mProc.mOdd != 0;
    // The stepped values must reach the ramp first, as Design reads them there; the locals are
    // then reloaded because the number of poles may have changed.
    const auto design = [&] {
        mRamp.SetValues(values);
        Design();
        poles = mPoles;
        below = poles - 1.0;
        odd = mProc.mOdd != 0;
    };
    // The weights the slope gives this sample; false when the number of poles changes.
    const auto follow = [&](double& firstOrderWeight) {
        const double order = std::clamp(values[kSlope], 0.0, maxOrder);
        if (!(order > below && order <= poles))
            return false;
        const double fraction = poles - order;
        if (odd)
            firstOrderWeight = 1.0 - fraction;
        else
        {
            mProc.mLastWeight = 1.0 - fraction;
            firstOrderWeight = fraction;
        }
        return true;
    };
    const std::int64_t mask = io.controlMask;
    int i = 0;
    while (i < samplesCount)
    {
        // Tested again after every design, since a moving slope can add the first biquad or remove
        // the last one in the middle of a block.
        if (mProc.GetSections().GetCount() != 0 && state.GetSectionsCount() != 0)
        {
            cursor.Write(mProc.Process(state, cursor.Read()));
            values[kOmega] += steps[kOmega];
            values[kSlope] += steps[kSlope];
            if (!follow(mProc.mFirstOrderWeight))
                design();
            if ((i & mask) == 0)
                design();
            ++i;
            continue;
        }
        // No biquad runs (an order of at most 1): the first-order section alone, its weight held
        // too until a design is due, when they go back where Process and the design keep them.
        SFirstOrderRun run(mProc, state.GetFirstOrder());
        double weight = mProc.mFirstOrderWeight;
        bool followed = true;
        bool grid = false;
        // Leaves after the sample that makes a design due, with i already advanced, so the outer
        // loop resumes at the next sample.
        while (i < samplesCount && followed && !grid)
        {
            cursor.Write(run(cursor.Read(), weight));
            values[kOmega] += steps[kOmega];
            values[kSlope] += steps[kSlope];
            followed = follow(weight);
            grid = (i & mask) == 0;
            ++i;
        }
        // Memory and weight go back before any design, which may set the weight itself; storing
        // them afterwards would overwrite the new one.
        run.Store(state.GetFirstOrder());
        mProc.mFirstOrderWeight = weight;
        if (!followed)
            design();
        if (grid)
            design();
    }
    // The ramp has to end at the last stepped values, because the next block starts from it.
    mRamp.SetValues(values);
}

void CButterworthFilter::OnProcess(const CProcessContext& context) noexcept
{
    // The mono loops get the first try; the frame path runs only when they decline, so a block is
    // never filtered twice.
    RunFrames(*this, context, [&] {
        if (!RunMonoBlock(context))
            mFrames.ProcessBlock(*this, context);
    });
}

} // namespace Velmor::Audio::DSP::Filters
