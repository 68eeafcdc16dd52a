#include "Plugins/Kordrax/CKordraxCore.h"
#include "Plugins/Kordrax/Detail/EnvelopePower.h"
#include "Plugins/Kordrax/Detail/KordraxCoreTables.h"

#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Filters/CBiquadFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <emmintrin.h>
#include <numbers>

namespace PluginsFilters
{

using namespace Velmor::DataModel::Objects;
using namespace Velmor::Audio::DSP;

namespace
{

constexpr const char* kVendor = "Tarnwick Audio";
constexpr const char* kRightsNotice = "Copyright (c) Tarnwick Audio. All rights reserved.";
constexpr double kLn10 = 2.302585092994046;
constexpr int kMaxShiftSections = CKordraxCore::kMaxShiftOrder / 2;

/** The values UpdatePlainState and ProcessFrame read on every sample. The envelope's shapes are
    not among them: their exponents follow a ramp on the design grid, since a step of a bent
    envelope takes a power per sample and a moving exponent would add its steps to that. */
constexpr bool ReadEverySample(int i) noexcept
{
    switch (i)
    {
    case CKordraxCore::ShapeMix:
    case CKordraxCore::BitDepth:
    case CKordraxCore::Rectify:
    case CKordraxCore::DynRange:
    case CKordraxCore::DynThreshold:
    case CKordraxCore::DynCeiling:
    case CKordraxCore::Mix: return true;
    default: return false;
    }
}

/** The values only the designs of UpdateDerivedState read; the rest (the stage counts) are
    read only between blocks. */
constexpr bool ReadByDesigns(int i) noexcept
{
    return !ReadEverySample(i) && i != CKordraxCore::Oversample && i != CKordraxCore::Decimation &&
           i != CKordraxCore::AntiAlias;
}

inline double Flush(double value) noexcept
{
    return ((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7FF) <= 1 ? 0.0 : value;
}

constexpr double kLongestTailSeconds = 30.0;

/** ln 10^6: a pole rings down by 120 dB in this many time constants. */
constexpr double kRingDownConstants = 13.815510557964274;

/** Samples per time constant of a pole of the given radius. */
double TimeConstant(double radius) noexcept
{
    // The designs keep every pole inside the unit circle; one on it would ring for good.
    return radius < 1.0 ? 1.0 / (1.0 - radius) : 1e9;
}

/** The slowest pole of a halfband filter, in samples of the rate it runs at: its sections work
    in z^-2, so a coefficient a is a pole of radius sqrt(a) per sample. */
double HalfbandTimeConstant(const CPolyphaseHalfbandFilter& filter) noexcept
{
    double largest = 0.0;
    for (const CPolyphaseHalfbandFilter::CCoefficients* coefficients :
         {&filter.GetCoefficientsA(), &filter.GetCoefficientsB()})
        for (int k = 0; k < coefficients->GetCount(); ++k)
            largest = std::max(largest, std::fabs((*coefficients)[k]));
    return TimeConstant(std::sqrt(largest));
}

double StageTimeConstant(const COversamplingStage& stage) noexcept
{
    return std::max(HalfbandTimeConstant(stage.up), HalfbandTimeConstant(stage.down));
}

double EnvelopeCoefficient(double length) noexcept
{
    // A ramp towards 0 ms may end a rounding error below 0: that is an instant step too.
    return length > 0.0 ? 1.0 - std::exp(-kLn10 / length) : 1.0;
}

} // namespace

CKordraxCore::CKordraxCore(int channelsCount)
    : TFrameModule({2 * std::max(channelsCount, 1), std::max(channelsCount, 1), 0}),
      mWet{COversamplingFilterBank(std::max(channelsCount, 1), 2),
           COversamplingFilterBank(std::max(channelsCount, 1), 2)},
      mDry{COversamplingFilterBank(std::max(channelsCount, 1), 2),
           COversamplingFilterBank(std::max(channelsCount, 1), 2)},
      mProcessInfo(&Detail::CoreProcessInfo(std::max(channelsCount, 1))),
      mChannelsCount(std::max(channelsCount, 1)),
      mDecimators(static_cast<std::size_t>(std::max(channelsCount, 1))),
      mPhaseShift(std::max(channelsCount, 1), kMaxShiftOrder)
{
    ShareInputParamsInfo(Detail::ParamsTable());
    SharePrivateOutputParamsInfo(Detail::PrivateOutputsTable());
    ShareOutputCurvesInfo(Detail::CurvesTable());
    ConnectOutputCurves();
}

CKordraxCore::CKordraxCore(const CKordraxCore& other)
    : IFilter(),
      TFrameModule(other),
      mWet{other.mWet[0], other.mWet[1]},
      mDry{other.mDry[0], other.mDry[1]},
      mActiveBanks(other.mActiveBanks),
      mProcessInfo(other.mProcessInfo),
      mSamplesPerMs(other.mSamplesPerMs),
      mRadiansPerHz(other.mRadiansPerHz),
      mSideChainNorm(other.mSideChainNorm),
      mMainInputs(other.mMainInputs),
      mDisplayRefresh(other.mDisplayRefresh),
      mEnvelope(other.mEnvelope),
      mTransfer(other.mTransfer),
      mEnvelopeValue(other.mEnvelopeValue),
      mChannelsCount(other.mChannelsCount),
      mDecimators(other.mDecimators),
      mPhaseShift(other.mPhaseShift),
      mPrivateValues(other.mPrivateValues),
      mDisplayCurve(other.mDisplayCurve),
      mPublishedResponse(other.mDisplayCurve),
      mPublishedTransfer(other.mTransfer),
      mHistogramsRead(other.mHistogramsRead.load(std::memory_order_relaxed)),
      mHistogramSamplesLeft(other.mHistogramSamplesLeft),
      mAudibleTail(other.mAudibleTail.load(std::memory_order_relaxed)),
      mSwitchPhase(other.mSwitchPhase),
      mSwitchPosition(other.mSwitchPosition),
      mSwitchLength(other.mSwitchLength),
      mSounded(other.mSounded)
{
    // A copy goes on where its source stands, ramps included, even before its own Init.
    mRamp = other.mRamp;
    for (int i = 0; i < CurvesCount; ++i)
        mCurveFlags[i] = other.mCurveFlags[i];
    ConnectOutputCurves();
}

CKordraxCore::~CKordraxCore()
{
    delete mOfferedRings.load(std::memory_order_acquire);
    delete mGivenBackRings.load(std::memory_order_acquire);
}

void CKordraxCore::TakeHistogramRings() noexcept
{
    SHistogramRings* rings = mOfferedRings.load(std::memory_order_acquire);
    if (rings == nullptr)
        return;
    const int window = mHistogramWindow.load(std::memory_order_relaxed);
    if (mInputHistogram.GetWindow() != window && static_cast<int>(rings->input.size()) == window)
    {
        mInputHistogram.SwapRing(rings->input);
        mOutputHistogram.SwapRing(rings->output);
        mHeldHistogramWindow.store(window, std::memory_order_release);
    }
    // The former, empty rings, or these of a former window: a reader frees them.
    mGivenBackRings.store(rings, std::memory_order_release);
    mOfferedRings.store(nullptr, std::memory_order_release);
}

const IConstFilterProductInfo& CKordraxCore::GetProductInfo() const
{
    static const CFilterProductInfo info(kVendor, "KordraxCore", "1.0", kRightsNotice);
    return info;
}

int CKordraxCore::GetTailSize() const
{
    return static_cast<int>(2.0 * mSampleRate + 0.5);
}

const IFilter::IParamInfos& CKordraxCore::GetPrivateOutputParamsInfo() const
{
    return Detail::PrivateOutputsTable();
}

// ---- parameters ----

void CKordraxCore::SetParamsIncrements(const Velmor::Containers::IConstValueVector<double>& increments,
                                       int slot) noexcept
{
    // The increments that are not 0, as read for the conversion: each is read once.
    const std::uint32_t moving = ConvertParamValues(increments, slot);
    if (increments.GetCount() != ParamsCount || slot < 1 || slot > 2)
        return;
    if (slot == 1)
    {
        mMovingCount = 0;
        mMovingMask = 0;
        mDesignMovingCount = 0;
        mPendingSteps = 0;
    }
    for (std::uint32_t rest = moving; rest != 0; rest &= rest - 1)
    {
        const int i = std::countr_zero(rest);
        mValuesMove = true;
        if (slot == 2)
            mRampBends = true;
        else if (ReadEverySample(i))
        {
            mMoving[static_cast<std::size_t>(mMovingCount++)] = i;
            mMovingMask |= std::uint32_t{1} << i;
        }
        else if (ReadByDesigns(i))
            mDesignMoving[static_cast<std::size_t>(mDesignMovingCount++)] = i;
    }
}

void CKordraxCore::CatchUpDesignValues() noexcept
{
    const int pending = mPendingSteps;
    mPendingSteps = 0;
    if (pending == 0 || mRampBends)
        return;
    for (int k = 0; k < mDesignMovingCount; ++k)
    {
        const int i = mDesignMoving[static_cast<std::size_t>(k)];
        const double step = mSteps[static_cast<std::size_t>(i)];
        double value = mRamp[i];
        if (i == Drive)
        {
            // Factor by factor, as the per-sample steps would have multiplied.
            for (int n = 0; n < pending; ++n)
                value *= step;
        }
        else
            value += pending * step;
        mRamp.Set(0, i, value);
    }
}

std::uint32_t CKordraxCore::ConvertParamValues(const Velmor::Containers::IConstValueVector<double>& values,
                                               int slot) noexcept
{
    if (values.GetCount() != ParamsCount || slot < 0 || slot > 2)
        return 0;
    // The values read in order, then each kind of conversion on the indices it takes, in
    // straight code: no jump per parameter (a jump through a table mispredicted about every
    // other parameter), the same operations on each value.
    std::array<double, ParamsCount> out;
    const auto at = [&](int i) -> double& { return out[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < ParamsCount; ++i)
        out[static_cast<std::size_t>(i)] = values.GetValue(i);
    // Increments only: which are not 0 (a NaN is not), two at a time.
    std::uint32_t notZero = 0;
    if (slot != 0)
    {
        const __m128d zero = _mm_setzero_pd();
        int i = 0;
        for (; i + 2 <= ParamsCount; i += 2)
            notZero |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(&at(i)), zero))) << i;
        for (; i < ParamsCount; ++i)
            notZero |= static_cast<std::uint32_t>(!(at(i) == 0.0)) << i;
    }
    for (const int i : {DynRange, DynThreshold, DynCeiling, Smooth, ShapeMix, Mix})
        at(i) = at(i) * 0.01;
    at(DynAttack) = at(DynAttack) * mSamplesPerMs;
    at(DynRelease) = at(DynRelease) * mSamplesPerMs;
    const double shapeOffset = slot == 0 ? 1.0 : 0.0;
    at(DynAttackShape) = at(DynAttackShape) * 0.01 + shapeOffset;
    at(DynReleaseShape) = at(DynReleaseShape) * 0.01 + shapeOffset;
    at(ShiftFreq) = at(ShiftFreq) * mRadiansPerHz;
    for (const int i : {XMinusDown, YMinusDown, XMinusUp, YMinusUp, YMinusMax})
        at(i) = -at(i);
    at(Rectify) = at(Rectify) * -0.02;
    // The same power as FromdB(-6 v); an increment's, block after block the same, is cached.
    const double drive = at(Drive);
    at(Drive) = slot == 0 ? std::pow(10.0, (-6.0 * drive) * 0.05) : mDriveIncrementGain(-6.0 * drive);
    for (int i = 0; i < ParamsCount; ++i)
        mRamp.Set(slot, i, out[static_cast<std::size_t>(i)]);
    if (slot == 1)
        mSteps = out;
    return notZero;
}

void CKordraxCore::ShapeCurve(Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& curve,
                              double drive) const noexcept
{
    const double* v = mRamp.GetValues();
    curve.GetPositiveFunction().SetShape(v[XPlusDown], v[YPlusDown], v[XPlusUp], v[YPlusUp], v[Smooth], drive,
                                         v[YPlusMax]);
    if (v[Symmetric] <= 0.5)
        curve.GetNegativeFunction().SetShape(v[XMinusDown], v[YMinusDown], v[XMinusUp], v[YMinusUp], v[Smooth], drive,
                                             v[YMinusMax]);
    else
        curve.GetNegativeFunction() = curve.GetPositiveFunction();
}

void CKordraxCore::UpdateDerivedState() noexcept
{
    // While one value moves, the designs that do not take it stay as they are.
    const double* v = mRamp.GetValues();
    SDesignedFrom& from = mDesignedFrom;
    const auto envelope = mEnvelope;
    if (v[DynAttack] != from.attack)
    {
        from.attack = v[DynAttack];
        mEnvelope.attackCoefficient = EnvelopeCoefficient(v[DynAttack]);
    }
    if (v[DynRelease] != from.release)
    {
        from.release = v[DynRelease];
        mEnvelope.releaseCoefficient = EnvelopeCoefficient(v[DynRelease]);
    }
    UpdatePlainState();
    // The next sample's step, begun with the settings before, is taken whole by its frame.
    if (mEnvelope.attackCoefficient != envelope.attackCoefficient ||
        mEnvelope.releaseCoefficient != envelope.releaseCoefficient ||
        mEnvelope.attackExponent != envelope.attackExponent || mEnvelope.releaseExponent != envelope.releaseExponent)
        mStepPending = false;
    if (v[Drive] != from.drive || v[Smooth] != from.smooth || v[Symmetric] != from.symmetric ||
        !std::equal(from.curve.begin(), from.curve.end(), v + XPlusDown))
    {
        from.drive = v[Drive];
        from.smooth = v[Smooth];
        from.symmetric = v[Symmetric];
        std::copy_n(v + XPlusDown, kCurveInputs, from.curve.begin());
        ShapeCurve(mTransfer.GetCurve(), v[Drive]);
    }
    if (v[ShiftAmount] != from.shiftAmount || v[ShiftFreq] != from.shiftFreq)
    {
        from.shiftAmount = v[ShiftAmount];
        from.shiftFreq = v[ShiftFreq];
        DesignPhaseShift();
    }
}

inline void CKordraxCore::UpdatePlainValue(int i) noexcept
{
    const double v = mRamp[i];
    switch (i)
    {
    case ShapeMix: mEnvelope.outputScale = v; break;
    case BitDepth:
    {
        // 1 << (bits − 1) as a 32-bit integer: 32 bits wrap to the "no quantization" marker.
        const int bits = std::clamp(static_cast<int>(v + 0.5), 1, 32);
        const auto scale = static_cast<std::int32_t>(static_cast<std::uint32_t>(1) << (bits - 1));
        mTransfer.SetQuantizerScale(static_cast<double>(static_cast<float>(scale)));
        break;
    }
    case Rectify: mTransfer.SetRectifyFactor(1.0 + v); break;
    case DynRange: mEnvelope.range = v; break;
    case DynThreshold: mEnvelope.threshold = v; break;
    case DynCeiling: mEnvelope.ceiling = v; break;
    default: break;
    }
}

inline void CKordraxCore::UpdatePlainState() noexcept
{
    mEnvelope.attackExponent = mRamp[DynAttackShape];
    mEnvelope.releaseExponent = mRamp[DynReleaseShape];
    UpdateEverySampleState();
}

inline void CKordraxCore::UpdateEverySampleState() noexcept
{
    for (int i : {ShapeMix, BitDepth, Rectify, DynRange, DynThreshold, DynCeiling})
        UpdatePlainValue(i);
}

void CKordraxCore::DesignPhaseShift() noexcept
{
    auto& proc = mPhaseShift;
    // The cascade's arrays hold order 100; a ramp must not round past it.
    const double e = std::clamp(mRamp[ShiftAmount], 0.0, static_cast<double>(kMaxShiftOrder));
    proc.SetFractionalOrder(e, kMaxShiftSections);
    auto& coefficients = proc.GetSections();
    const int sections = coefficients.GetCount();
    // Above half the rate the sections' damping turns negative and they lose their stability.
    const double omega = std::clamp(mRamp[ShiftFreq], 0.0, Filters::CBiquadFilter::kMaxAngularFrequency);
    const double s = std::sin(omega);
    const double c = std::cos(omega);
    for (int j = 0; j < sections; ++j)
    {
        const double t = proc.SectionDamping(j, s);
        const double u = 1.0 / (1.0 + t);
        Algorithm::TBiquadCoefficients<double>& section = coefficients[j];
        section.b0 = (1.0 - t) * u;
        section.b1 = -2.0 * c * u;
        section.b2 = (1.0 + t) * u;
        section.a1 = 2.0 * c * u;
        section.a2 = -(1.0 - t) * u;
    }
    // Designed whatever the order: a fractional order below an even one fades this section out,
    // and it must be the allpass of the current frequency while it does.
    const double k = (s - 1.0 - c) / (s + 1.0 + c);
    proc.mFirstOrder[0] = k;
    proc.mFirstOrder[1] = 1.0;
    proc.mFirstOrder[2] = -k;
}

void CKordraxCore::UpdateAudibleTail() noexcept
{
    double tail = 0.0;

    // Phase shift: the slowest pole rings longest, after the group delays of all sections.
    const auto& sections = mPhaseShift.GetSections();
    double slowest = 0.0;
    double sum = 0.0;
    for (int j = 0; j < sections.GetCount(); ++j)
    {
        const double tau = TimeConstant(std::sqrt(std::fabs(sections[j].a2)));
        slowest = std::max(slowest, tau);
        sum += tau;
    }
    if (mPhaseShift.mFirstOrderWeight != 0.0)
    {
        const double tau = TimeConstant(std::fabs(mPhaseShift.mFirstOrder[2]));
        slowest = std::max(slowest, tau);
        sum += tau;
    }
    if (slowest > 0.0)
        tail += kRingDownConstants * slowest + 2.0 * sum;

    // Oversampling: stage s of n runs at 2^(n − s) times the rate, an up and a down filter.
    COversamplingFilterBank& wet = mWet[mActiveBanks];
    const int stages = wet.GetStageCount();
    for (int s = 0; s < stages; ++s)
        tail += 2.0 * kRingDownConstants * StageTimeConstant(wet.GetStage(s)) / static_cast<double>(1 << (stages - s));

    // Decimation: a held value lasts 2^N samples; stage k's filters run at 1 / 2^k of the rate.
    if (!mDecimators.empty())
    {
        const CDecimatorChannel& decimator = mDecimators.front();
        const int depth = decimator.GetStageCount();
        if (depth > 0)
            tail += static_cast<double>(1 << depth);
        if (decimator.HasAntiAlias())
            for (int k = 0; k < depth; ++k)
                tail +=
                    2.0 * kRingDownConstants * StageTimeConstant(decimator.GetStage(k)) * static_cast<double>(1 << k);
    }

    // A design out of bounds (a pole on the unit circle, a value that is not a number) would
    // ring for good; no setting in range rings for half a minute.
    const double longest = std::min(kLongestTailSeconds * mSampleRate, static_cast<double>(INT_MAX));
    const int samples = static_cast<int>(tail >= 0.0 && tail < longest ? std::ceil(tail) : longest);
    mTailSize = samples;
    mAudibleTail.store(samples, std::memory_order_relaxed);
}

void CKordraxCore::SetOversampling(int stages) noexcept
{
    if (!mSounded)
    {
        // Nothing was heard yet: the banks in use take the count; stages coming into use start
        // from silence.
        mSwitchPhase = kSwitchDone;
        for (COversamplingFilterBank* bank : {&mWet[mActiveBanks], &mDry[mActiveBanks]})
        {
            const int old = bank->GetStageCount();
            bank->SetStageCount(stages);
            if (bank->GetStageCount() != old)
                mBanksDesigned = false;
            for (int s = old; s < bank->GetStageCount(); ++s)
                bank->GetStage(s).Reset();
        }
    }
    else if (mSwitchPhase == kSwitchInput && stages == mWet[mActiveBanks ^ 1].GetStageCount())
    {
        // Back to the count still heard before anything of the new one was: the switch is off.
        mActiveBanks ^= 1;
        mSwitchPhase = kSwitchDone;
    }
    else if (stages != mWet[mActiveBanks].GetStageCount())
    {
        // Every stage changes its rate or comes into use: the new count runs on the other banks
        // from silence, beside the banks in use, and takes over through a fade. A change during
        // a fade starts it again from the banks in use.
        mActiveBanks ^= 1;
        for (COversamplingFilterBank* bank : {&mWet[mActiveBanks], &mDry[mActiveBanks]})
        {
            bank->SetStageCount(stages);
            for (int s = 0; s < bank->GetCapacity(); ++s)
                bank->GetStage(s).Reset();
        }
        mSwitchPhase = kSwitchInput;
        mSwitchPosition = 0;
        mBanksDesigned = false;
    }
    // The stages' design is fixed: only stages that came into use need it again.
    if (mBanksDesigned)
        return;
    mBanksDesigned = true;
    for (COversamplingFilterBank* bank : {&mWet[0], &mWet[1], &mDry[0], &mDry[1]})
        for (int s = 0; s < bank->GetStageCount(); ++s)
        {
            bank->GetStage(s).up.Design(3, true);
            bank->GetStage(s).down.Design(3, true);
        }
}

void CKordraxCore::OnInputParamsChange(const Velmor::Containers::IConstValueVector<double>& values) noexcept
{
    if (mSampleRate == 0.0)
        return;
    ConvertParamValues(values, 0);
    SetOversampling(std::clamp(static_cast<int>(mRamp[Oversample] + 0.5), 0, 2));
    mDisplayRefresh = mRamp[ShapeMix] != mEnvelope.outputScale;
    // Designs whose values stayed are kept: a host's point per block moves one value, not all.
    UpdateDerivedState();
    const int decimation = static_cast<int>(mRamp[Decimation] + 0.5);
    const int antiAlias = static_cast<int>(mRamp[AntiAlias] + 0.5);
    for (CDecimatorChannel& decimator : mDecimators)
    {
        decimator.SetStageCount(decimation);
        decimator.SetAntiAlias(antiAlias);
    }
    ShapeCurve(mDisplayCurve, 1.0);
    UpdateAudibleTail();
}

// ---- life cycle ----

void CKordraxCore::OnInit(const CProcessSetup& setup, double sampleRate)
{
    const int inputs = GetInputChannelsCount();
    const int outputs = std::max(GetOutputChannelsCount(), 0);
    mDesignedFrom = SDesignedFrom();
    mFrames.SetChannelsCount(inputs, outputs);
    mMainInputs = GetCurrentIOConfiguration().GetInputs().GetCount() / 2;

    auto& states = mPhaseShift.GetStates();
    states.SetCount(outputs);
    auto& sections = mPhaseShift.GetSections();
    (void)sections.SetCapacity(kMaxShiftSections);
    (void)sections.SetCount(kMaxShiftSections);
    for (int c = 0; c < outputs; ++c)
        states[c].SetOrderAndClear(kMaxShiftOrder + mPhaseShift.mOdd);

    mChannelsCount = outputs;
    mDecimators.resize(static_cast<std::size_t>(outputs));
    for (COversamplingFilterBank* bank : {&mWet[0], &mWet[1], &mDry[0], &mDry[1]})
        bank->Setup(outputs, 2);
    mBanksDesigned = false;
    mSounded = false;
    mSwitchPhase = kSwitchDone;
    // A few milliseconds per phase, long enough for the filters of a fresh bank to settle.
    mSwitchLength = std::max(static_cast<int>(0.005 * sampleRate + 0.5), 256);

    mSamplesPerMs = 0.001 * sampleRate;
    if (sampleRate != 0.0)
        mRadiansPerHz = 2.0 * std::numbers::pi / sampleRate;

    const int span = static_cast<int>(0.2 * sampleRate);
    const int window = std::max(outputs * span, 0);
    mHistogramWindow.store(window, std::memory_order_relaxed);
    const bool wanted = mInputHistogram.GetWindow() > 0 || mHistogramSamplesLeft > 0 ||
                        mHistogramsRead.load(std::memory_order_relaxed);
    for (CHistogram* histogram : {&mInputHistogram, &mOutputHistogram})
        histogram->SetWindow(wanted ? window : 0);
    mHeldHistogramWindow.store(wanted ? window : 0, std::memory_order_release);
    ++mHistogramChanges;

    (void)mWaveform.SetCount(std::max(span, 0));
    auto& table = mWaveform.GetFunction().GetTable();
    table.SetMin(-0.2f);
    table.SetMax(0.0f);
    mWaveform.SetLimit(mWaveform.GetCurrentIndex());
    mWaveformWhole = true;
    mPublishedWaveform.SetRingCount(mWaveform.GetCount());

    mSideChainNorm = inputs > mMainInputs ? 1.0 / (inputs - mMainInputs) : 0.0;
}

void CKordraxCore::OnReset()
{
    mDesignedFrom = SDesignedFrom();
    for (CDecimatorChannel& decimator : mDecimators)
        decimator.Reset();
    mEnvelopeValue = 0.0;
    mStepPending = false;
    mNextPending = false;
    // Every signal state, the phase shift and the stages out of use included: a reset is how a
    // host clears whatever an earlier signal left behind.
    for (COversamplingFilterBank* bank : {&mWet[0], &mWet[1], &mDry[0], &mDry[1]})
        for (int s = 0; s < bank->GetCapacity(); ++s)
            bank->GetStage(s).Reset();
    mSwitchPhase = kSwitchDone;
    mSounded = false;
    auto& states = mPhaseShift.GetStates();
    for (int c = 0; c < states.GetCount(); ++c)
        ClearPhaseShift(states[c]);
    for (CHistogram* histogram : {&mInputHistogram, &mOutputHistogram})
    {
        histogram->ClearBins();
        histogram->ClearRing();
    }
    ++mHistogramChanges;
}

// ---- processing ----

void CKordraxCore::ClearPhaseShift(Velmor::Audio::DSP::Algorithm::CBiquadCascadeState& state) noexcept
{
    for (int k = 0; k < state.GetSectionsCount(); ++k)
        state.GetSection(k) = Algorithm::SBiquadState();
    state.GetFirstOrder() = Algorithm::SFirstOrderState();
}

void CKordraxCore::ClearChannel(int channel) noexcept
{
    ClearPhaseShift(mPhaseShift.GetState(channel));
    for (COversamplingFilterBank* bank : {&mWet[0], &mWet[1], &mDry[0], &mDry[1]})
        for (int s = 0; s < bank->GetCapacity(); ++s)
        {
            COversamplingStage& stage = bank->GetStage(s);
            if (channel < stage.up.GetChannelStates().GetCount())
                CPolyphaseHalfbandFilter::ResetChannel(stage.up.GetChannelState(channel));
            if (channel < stage.down.GetChannelStates().GetCount())
                CPolyphaseHalfbandFilter::ResetChannel(stage.down.GetChannelState(channel));
        }
    mDecimators[static_cast<std::size_t>(channel)].Clear();
}

void CKordraxCore::OnProcess(const CProcessContext& context) noexcept
{
    if (context.inputs != nullptr && GetInputChannelsCount() > 0 && context.samplesCount > 0)
        mDisplayRefresh = false;
    mControlSample = 0;
    mValuesMove = false;
    mMovingCount = 0;
    mMovingMask = 0;
    mDesignMovingCount = 0;
    mPendingSteps = 0;
    mRampBends = false;
    UpdateHistogramCounting(context.samplesCount);
    if (mHistogramSamplesLeft > 0)
        ++mHistogramChanges; // the frames count into the bins
    RunFrames(*this, context, [&] {
        BeginEnvelopeBlock(context.samplesCount);
        if (context.variations != nullptr && mValuesMove && mMovingCount == 0 && !mRampBends)
            ProcessDesignedBlock(context.samplesCount);
        else
            mFrames.ProcessBlock(*this, context);
        if (context.samplesCount > 0)
            mSounded = true;
    });
}

void CKordraxCore::ProcessDesignedBlock(int samplesCount) noexcept
{
    // Only values the designs read move: between two designs a sample's steps and control
    // update just count (StepParams adds a pending step, UpdateControl a control sample), so the
    // frames run alone up to each sample on the design grid, whose update then designs.
    for (int i = 0; i < samplesCount;)
    {
        const int grid = (i + static_cast<int>(kDesignMask)) & ~static_cast<int>(kDesignMask);
        const int end = std::min(grid + 1, samplesCount);
        const int count = end - i;
        mFrames.ProcessFrames(*this, count);
        mPendingSteps += count;
        if (end == grid + 1)
        {
            mControlSample += static_cast<unsigned>(count - 1);
            UpdateControl();
        }
        else
            mControlSample += static_cast<unsigned>(count);
        i = end;
    }
}

void CKordraxCore::UpdateHistogramCounting(int samplesCount) noexcept
{
    if (mHistogramsRead.exchange(false, std::memory_order_acquire))
    {
        TakeHistogramRings();
        mHistogramSamplesLeft = std::max(static_cast<int>(kHistogramHoldSeconds * mSampleRate + 0.5), 1);
        return;
    }
    if (mHistogramSamplesLeft <= 0)
        return;
    mHistogramSamplesLeft = std::max(mHistogramSamplesLeft - std::max(samplesCount, 0), 0);
    if (mHistogramSamplesLeft > 0)
        return;
    // Nobody reads them: they would only show values of long ago when a reader comes back.
    for (CHistogram* histogram : {&mInputHistogram, &mOutputHistogram})
    {
        histogram->ClearBins();
        histogram->ClearRing();
    }
    ++mHistogramChanges;
}

// A straight shape (exponent 1, the default of both) takes no power; a bent one takes its power
// in two halves, log2 here and exp2 in FinishEnvelopeStep. A distance of 0, or one below the
// normal range, goes to pow.
inline CKordraxCore::SEnvelopeStep CKordraxCore::BeginEnvelopeStep(double e, double x) const noexcept
{
    SEnvelopeStep step;
    step.from = e;
    step.level = x;
    step.attack = x > e;
    step.coefficient = step.attack ? mEnvelope.attackCoefficient : mEnvelope.releaseCoefficient;
    const double distance = step.attack ? x - e : e - x;
    const double exponent = step.attack ? mEnvelope.attackExponent : mEnvelope.releaseExponent;
    step.value = distance;
    if (exponent != 1.0)
    {
        if (distance >= std::numeric_limits<double>::min() && distance <= std::numeric_limits<double>::max())
        {
            step.value = exponent * Detail::EnvelopeLog2(distance);
            step.raise = true;
        }
        else
            step.value = std::pow(distance, exponent);
    }
    return step;
}

inline double CKordraxCore::FinishEnvelopeStep(const SEnvelopeStep& step) noexcept
{
    const double shaped = step.raise ? Detail::EnvelopeExp2(step.value) : step.value;
    double e = 0.0;
    if (step.attack)
        e = std::min(step.from + step.coefficient * shaped, step.level);
    else
    {
        const double next = step.from - step.coefficient * shaped;
        e = next >= 0.0 ? next : 0.0;
    }
    return Flush(e);
}

void CKordraxCore::BeginEnvelopeBlock(int samplesCount) noexcept
{
    mNextFrame = 0;
    mStepPending = false;
    mNextPending = false;
    // A bent step's power is worth reading ahead for; a straight one is a few operations.
    const bool bent = mEnvelope.attackExponent != 1.0 || mEnvelope.releaseExponent != 1.0;
    mFramesAhead = bent && samplesCount > 1 && mFrames.ReadsAhead(mMainInputs, samplesCount) ? samplesCount : 0;
}

inline void CKordraxCore::BeginNextStep() noexcept
{
    if (!mNextPending)
        return;
    mNextPending = false;
    mPendingStep = BeginEnvelopeStep(mEnvelopeValue, mNextLevel);
    mStepPending = true;
}

inline void CKordraxCore::UpdateEnvelope(double level) noexcept
{
    // This sample's step as the last frame began it, or whole.
    double e = 0.0;
    if (mStepPending)
    {
        mStepPending = false;
        e = FinishEnvelopeStep(mPendingStep);
    }
    else
        e = FinishEnvelopeStep(BeginEnvelopeStep(mEnvelopeValue, std::fabs(level)));
    mEnvelopeValue = e;
    // The next sample's level, read ahead: its step begins halfway through this frame and ends
    // at the start of the next one. Each sample's step waits for the last one's power; in two
    // halves between the frames' other work, neither holds that work up.
    if (const int next = ++mNextFrame; next < mFramesAhead)
    {
        const int inputs = mFrames.GetInputsCount();
        double ahead = 0.0;
        for (int j = mMainInputs; j < inputs; ++j)
            ahead += std::fabs(mFrames.ReadAhead(j, next));
        mNextLevel = std::fabs(ahead * mSideChainNorm);
        mNextPending = true;
    }
    if (mEnvelope.range == 0.0)
    {
        // t · 0 + 1 − 0 is exactly 1 for the t in [0, 1] below: the envelope moves nothing.
        mTransfer.SetShapeMix(mEnvelope.outputScale);
        return;
    }
    const double span = mEnvelope.ceiling - mEnvelope.threshold;
    double t = 0.0;
    if (span != 0.0)
        t = std::max(std::min((e - mEnvelope.threshold) / span, 1.0), 0.0);
    else
        t = e >= mEnvelope.threshold ? 1.0 : 0.0; // a step at the threshold
    mTransfer.SetShapeMix((t * mEnvelope.range + 1.0 - mEnvelope.range) * mEnvelope.outputScale);
}

inline void CKordraxCore::ProcessBanks(double& x, int channel, bool wet) noexcept
{
    COversamplingFilterBank* banks = wet ? mWet : mDry;
    auto shape = [this, wet](double& sample) noexcept {
        if (wet)
            sample = mTransfer.EvaluateSample(sample);
    };
    COversamplingFilterBank& current = banks[mActiveBanks];
    if (mSwitchPhase == kSwitchDone)
    {
        current.Process(x, channel, current.GetStageCount(), shape);
        return;
    }
    COversamplingFilterBank& previous = banks[mActiveBanks ^ 1];
    double heard = x;
    previous.Process(heard, channel, previous.GetStageCount(), shape);
    const double gain = static_cast<double>(mSwitchPosition + 1) / static_cast<double>(mSwitchLength);
    if (mSwitchPhase == kSwitchInput)
    {
        // The fresh banks get their input faded in, so they start without a step.
        double faded = x * gain;
        current.Process(faded, channel, current.GetStageCount(), shape);
        x = heard;
        return;
    }
    double next = x;
    current.Process(next, channel, current.GetStageCount(), shape);
    x = heard + (next - heard) * gain;
}

inline void CKordraxCore::ProcessFrame(double* frame) noexcept
{
    const int main = mMainInputs;
    const int inputs = mFrames.GetInputsCount();
    double level = 0.0;
    for (int j = main; j < inputs; ++j)
        level += std::fabs(frame[j]);
    UpdateEnvelope(level * mSideChainNorm);

    const double mix = mRamp[Mix];
    const int channels = std::min(mChannelsCount, mPhaseShift.GetStates().GetCount());
    const bool counting = mHistogramSamplesLeft > 0;
    double waveform = 0.0;
    for (int i = 0; i < channels; ++i)
    {
        double x = mPhaseShift.Process(mPhaseShift.GetState(i), frame[i]);
        waveform += x;
        if (counting)
            mInputHistogram.Add(static_cast<float>(x));
        ProcessBanks(x, i, true);
        BeginNextStep();
        if (counting)
            mOutputHistogram.Add(static_cast<float>(x));
        mDecimators[static_cast<std::size_t>(i)].Process(x);
        x = Flush(x);
        if (mix < 1.0)
        {
            double dry = frame[i];
            ProcessBanks(dry, i, false);
            x = (x - dry) * mix + dry;
        }
        if (!std::isfinite(x))
        {
            // A value out of range would stay in the recursive states for good: start them
            // again and give silence for this sample.
            ClearChannel(i);
            x = 0.0;
        }
        frame[i] = x;
    }

    if (mSwitchPhase != kSwitchDone && ++mSwitchPosition >= mSwitchLength)
    {
        mSwitchPosition = 0;
        mSwitchPhase = mSwitchPhase == kSwitchInput ? kSwitchOutput : kSwitchDone;
    }

    auto& table = mWaveform.GetFunction().GetTable();
    const int size = table.GetCount();
    if (size > 0)
    {
        int position = mWaveform.GetCurrentIndex();
        table.GetValues()[position] = static_cast<float>(waveform * mSideChainNorm);
        if (++position >= size)
            position = 0;
        mWaveform.SetCurrentIndex(position);
        mWaveform.SetLimit(position);
        if (mWaveformUnpublished < size)
            ++mWaveformUnpublished;
    }
}

} // namespace PluginsFilters
