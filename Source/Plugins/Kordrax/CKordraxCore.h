#pragma once

#include "Plugins/Kordrax/CDecimatorChannel.h"
#include "Plugins/Kordrax/COversamplingFilterBank.h"
#include "Plugins/Kordrax/CTransferFunction.h"
#include "Velmor/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Velmor/Audio/DSP/Algorithm/ShapedEnvelopeProc.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/CFrameProcessor.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Functions/CAsymWaveShapingFunction.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/TCircularLUTFunction.h"
#include "Velmor/Math/TFunctionsOperation.h"
#include "Velmor/Math/THistogram.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace PluginsFilters
{

/** The distortion core: per channel an allpass phase shift, a wave shaper whose amount follows
    an envelope of the side chain, run at 1, 2 or 4 times the rate, sample-rate reduction and a
    dry/wet mix whose dry path gets the same oversampling filters. Inputs are N main channels then
    N side-chain channels; outputs N. Publishes the envelope and the effective distortion amount
    as private outputs, and the input waveform, both value histograms and the transfer curves as
    output curves, written by the audio thread and copied without a lock on the model side. The
    histograms are only for a display: they count values while a reader copies them, and for
    kHistogramHoldSeconds after its last copy, then they are emptied and stand still. */
class CKordraxCore : public Velmor::Audio::DSP::TFrameModule<double>
{
public:
    using CTransferFunction = PluginsFilters::CTransferFunction;
    using CDecimatorChannel = PluginsFilters::CDecimatorChannel;
    // A byte names each of the bins in the ring of up to 0.2 s of values.
    using CHistogram = Velmor::Math::THistogram<Velmor::Math::CFloatNearestTable, std::uint8_t>;

    enum EParam
    {
        DynRange,
        DynAttack,
        DynRelease,
        DynAttackShape,
        DynReleaseShape,
        DynThreshold,
        DynCeiling,
        Oversample,
        ShiftFreq,
        ShiftAmount,
        XPlusDown,
        YPlusDown,
        XPlusUp,
        YPlusUp,
        YPlusMax,
        XMinusDown,
        YMinusDown,
        XMinusUp,
        YMinusUp,
        YMinusMax,
        Symmetric,
        Smooth,
        Rectify,
        BitDepth,
        ShapeMix,
        Drive,
        Decimation,
        AntiAlias,
        Mix,
        ParamsCount
    };
    enum ECurve
    {
        InputWaveform,
        InputValues,
        Response,
        FullResponse,
        OutputValues,
        CurvesCount
    };
    static constexpr int kHistogramBins = 151;
    static_assert(kHistogramBins <= CHistogram::kMaxBins);
    /** How long the histograms keep counting after a reader last copied one of them. */
    static constexpr double kHistogramHoldSeconds = 2.0;
    static constexpr int kMaxShiftOrder = 100;

    explicit CKordraxCore(int channelsCount);
    CKordraxCore(const CKordraxCore& other);
    ~CKordraxCore() override;

    Velmor::Audio::DSP::IFilter* Clone() const override { return new CKordraxCore(*this); }
    const Velmor::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    const Velmor::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return *mProcessInfo; }
    /** Two seconds. */
    int GetTailSize() const override;
    /** How long the phase shift, the oversampling filters and the decimator can still ring
        with their current settings: 0 while none of them is in use. */
    int GetAudibleTailSize() const override { return mAudibleTail.load(std::memory_order_relaxed); }
    void UpdateOutputObjects() override;
    const IParamInfos& GetPrivateOutputParamsInfo() const override;
    const Velmor::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return mPrivateValues;
    }
    const Velmor::Containers::IConstValueVector<const Velmor::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurveValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    /** The processing transfer function. [audio thread] Readers of the curves get its copy as of
        the last UpdateOutputObjects ("Full Response"), never this object. */
    const CTransferFunction& GetTransferFunction() const noexcept { return mTransfer; }
    double GetEnvelope() const noexcept { return mEnvelopeValue; }
    const Velmor::Audio::DSP::Algorithm::ShapedEnvelopeProc<double>& GetEnvelopeSettings() const noexcept
    {
        return mEnvelope;
    }
    /** The current parameter values in internal units. */
    const double* GetInternalValues() const noexcept { return mRamp.GetValues(); }
    /** The last block's per-sample increments of those values, in the same units. */
    const double* GetInternalSteps() const noexcept { return mSteps.data(); }
    const Velmor::Audio::DSP::Algorithm::ButterworthFilterProc<double>& GetPhaseShift() const noexcept
    {
        return mPhaseShift;
    }
    int GetOversamplingStages() const noexcept { return mWet[mActiveBanks].GetStageCount(); }
    /** A change of "Oversample" is being faded in. */
    bool IsSwitchingOversampling() const noexcept { return mSwitchPhase != kSwitchDone; }
    const CHistogram& GetInputHistogram() const noexcept { return mInputHistogram; }
    const CHistogram& GetOutputHistogram() const noexcept { return mOutputHistogram; }
    /** The last 0.2 s of the input as the blocks write it; its published copy is the curve,
        made only once a reader copied the curve. */
    const Velmor::Math::CFloatNearestCircularLUTFunction& GetWaveform() const noexcept { return mWaveform; }
    /** Whether the last block counted values into the histograms. */
    bool IsCountingHistograms() const noexcept { return mHistogramSamplesLeft > 0; }

protected:
    void OnInputParamsChange(const Velmor::Containers::IConstValueVector<double>& values) noexcept override;
    void OnUpdateOutputParams() override;
    void OnOutputParamsUpdated() override;
    void OnInit(const Velmor::Audio::DSP::CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const Velmor::Audio::DSP::CProcessContext& context) noexcept override;

private:
    friend class Velmor::Audio::DSP::CFrameProcessor<double>;
    using CProduct = Velmor::Math::TFunctionsOperation<&Velmor::Math::FunctionsLibrary::Product>;
    /** A published histogram curve: a reader's copy marks the histograms as read. */
    class CReadHistogramDisplay final : public CProduct
    {
    public:
        CReadHistogramDisplay(CHistogram& histogram, const CKordraxCore& core);
        Velmor::Math::IFunction* Clone() const override { return CloneAggregate(); }
        CProduct* CloneAggregate() const override
        {
            mCore.MarkHistogramsRead();
            return new CProduct(*this);
        }

    private:
        const CKordraxCore& mCore;
    };
    /** The rings of the two histograms' windows, made by a reader for the audio thread. */
    struct SHistogramRings
    {
        std::vector<std::uint8_t> input, output;
    };
    /** [reader] Offers the histograms' rings when they hold none of the current window, then
        lets the next block count. */
    void MarkHistogramsRead() const;
    /** [audio thread] Takes the rings a reader offered; rings of a former window go back. */
    void TakeHistogramRings() noexcept;
    /** The published input waveform. Its ring is made by a reader's first copy, never by the
        audio thread, and handed over through an atomic slot: an instance nobody shows keeps no
        second 0.2 s. The next refresh takes the ring and fills it whole; until then, and while
        a ring of a former sample rate waits to be given back, a copy is an empty ring. */
    class CPublishedWaveform final : public Velmor::Math::IFunction
    {
    public:
        using CRing = Velmor::Math::CFloatNearestCircularLUTFunction;

        CPublishedWaveform() = default;
        CPublishedWaveform(const CPublishedWaveform&) = delete;
        CPublishedWaveform& operator=(const CPublishedWaveform&) = delete;
        ~CPublishedWaveform() override;

        /** The count of the rings made from now on. [not audio] */
        void SetRingCount(int count) noexcept { mRingCount.store(count, std::memory_order_relaxed); }
        /** The ring the refreshes write, of count values, taken from the readers' offer
            (fresh then: it is still to be filled whole, then shown). A ring of another count
            goes back to the readers to free. Null while there is none. [publisher] */
        CRing* TakeRing(int count, bool& fresh) noexcept;
        /** Lets the readers copy the ring TakeRing gave, once it is filled. [publisher] */
        void ShowRing() noexcept { mRing.store(mWritten, std::memory_order_release); }

        double Evaluate(double x) const override;
        /** A copy of the ring, or an empty ring while there is none; offers a ring if needed. */
        Velmor::Math::IFunction* Clone() const override;
        const char* GetTypeId() const override { return CRing::ClassId; }
        bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override;
        /** The published copy is written by the refreshes only. */
        bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream&) override { return false; }

    private:
        /** Frees a ring given back, then offers a fresh one when the publisher has none. */
        void Offer() const;

        // Copies and refreshes exclude each other by the output-objects lock, as before; the
        // atomics hand the rings between the threads that make, write and free them.
        CRing* mWritten = nullptr;
        std::atomic<CRing*> mRing{nullptr};
        mutable std::atomic<CRing*> mOffered{nullptr};
        mutable std::atomic<CRing*> mGivenBack{nullptr};
        std::atomic<int> mRingCount{0};
    };
    // The frame driver's hooks.
    void SetParamsIncrements(const Velmor::Containers::IConstValueVector<double>& increments, int slot) noexcept;
    /** A straight ramp steps only the values that move, from the increments kept beside the
        ramp (the others would step by a neutral 0 or 1): every sample those read every sample,
        at the next design those only the designs read (their steps since then at once), and
        never those read only between blocks. A bent ramp steps every value every sample. */
    void StepParams(int slot) noexcept
    {
        if (mRampBends)
        {
            mRamp.Step(slot);
            return;
        }
        if (slot != 1)
            return;
        // Each value's derived state right after its step, in one pass: UpdateControl, which
        // always follows, has nothing left to do between designs, and a design derives them all.
        ForEachMovingEverySample([this](auto i) {
            mRamp.Set(0, i, mRamp[i] + mSteps[static_cast<std::size_t>(i)]);
            UpdatePlainValue(i);
        });
        ++mPendingSteps;
    }
    /** [audio thread] The block loop while only values the designs read move (no bend). */
    void ProcessDesignedBlock(int samplesCount) noexcept;
    /** The steps the values read only by the designs still owe. */
    void CatchUpDesignValues() noexcept;
    /** The plain values on every sample; the curve, the envelope's coefficients and the phase
        shift's sections on the control grid of the filters, counted from the block's start. */
    [[gnu::always_inline]] void UpdateControl() noexcept
    {
        if ((mControlSample++ & kDesignMask) == 0)
        {
            CatchUpDesignValues();
            UpdateDerivedState();
        }
        else if (mRampBends)
            UpdateEverySampleState();
        // A straight ramp's moving values took their derived state with their steps; the rest
        // stay as derived.
    }
    void ProcessFrame(double* frame) noexcept;
    /** f(i) for each value read every sample that moves in this block (its bit in
        mMovingMask), i a constant for f: the steps and updates of a sample in straight code. */
    template <class F>
    [[gnu::always_inline]] void ForEachMovingEverySample(F&& f) const noexcept
    {
        ForEachIn<ShapeMix, BitDepth, Rectify, DynRange, DynThreshold, DynCeiling, Mix>(mMovingMask, f);
    }
    template <int... Indices, class F>
    [[gnu::always_inline]] static void ForEachIn(std::uint32_t mask, F& f) noexcept
    {
        ((((mask >> Indices) & 1u) != 0 ? f(std::integral_constant<int, Indices>{}) : void()), ...);
    }

    /** Answers the values that are not 0 as read (bit i for value i), before their conversion;
        none when the values were not taken. */
    std::uint32_t ConvertParamValues(const Velmor::Containers::IConstValueVector<double>& values, int slot) noexcept;
    void UpdateDerivedState() noexcept;
    /** What UpdateDerivedState derives without a design. */
    void UpdatePlainState() noexcept;
    /** The part of UpdatePlainState read on every sample: all of it but the envelope's shapes,
        which keep their exponents from one design to the next. */
    void UpdateEverySampleState() noexcept;
    /** The part of UpdateEverySampleState that value i feeds; nothing for a value it does not read. */
    void UpdatePlainValue(int i) noexcept;
    void DesignPhaseShift() noexcept;
    /** Takes the stage count of "Oversample"; once audio ran, through a fade to fresh banks. */
    void SetOversampling(int stages) noexcept;
    /** One channel through the wet banks, or the dry ones without shaping, fading between the
        banks of the previous and the new stage count while a switch runs. */
    void ProcessBanks(double& x, int channel, bool wet) noexcept;
    /** The audible tail of the current design, also the span the core keeps working on silence. */
    void UpdateAudibleTail() noexcept;
    static void ClearPhaseShift(Velmor::Audio::DSP::Algorithm::CBiquadCascadeState& state) noexcept;
    /** Clears every signal state of one channel, without allocating. */
    void ClearChannel(int channel) noexcept;
    /** One step of the envelope in two halves: the first takes the shape's log2, the second its
        exp2 and the rest. */
    struct SEnvelopeStep
    {
        double from = 0.0;
        double level = 0.0;
        double value = 0.0; // the shaped distance, or its log2 times the exponent when raise
        double coefficient = 0.0;
        bool attack = false;
        bool raise = false;
    };
    SEnvelopeStep BeginEnvelopeStep(double e, double x) const noexcept;
    static double FinishEnvelopeStep(const SEnvelopeStep& step) noexcept;
    /** The block's frames read the side chain ahead for the envelope when they may and it is bent. */
    void BeginEnvelopeBlock(int samplesCount) noexcept;
    /** The first half of the next sample's step, once this frame read its level. */
    void BeginNextStep() noexcept;
    void UpdateEnvelope(double level) noexcept;
    void ShapeCurve(Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& curve, double drive) const noexcept;
    void ConnectOutputCurves();
    /** Starts or stops the counting of the histograms for this block. [audio thread] */
    void UpdateHistogramCounting(int samplesCount) noexcept;
    /** Brings the published ring's values and indexes level with mWaveform's; nothing while
        no reader handed one over. */
    void PublishWaveform() noexcept;

    /** Two wet and two dry banks: the ones in use (index mActiveBanks) and, while a change of
        "Oversample" fades in, the ones of the previous stage count. */
    COversamplingFilterBank mWet[2];
    COversamplingFilterBank mDry[2];
    int mActiveBanks = 0;
    CHistogram mInputHistogram;
    CHistogram mOutputHistogram;
    /** Shared by every core of as many channels. */
    const Velmor::Audio::DSP::CProcessInfo* mProcessInfo;
    /** Values in internal units; the drive gain moves geometrically, a straight line in decibels. */
    Velmor::Audio::DSP::TRamp<double, ParamsCount, Velmor::Audio::DSP::GeometricAt(Drive)> mRamp{
        std::array<double, ParamsCount>{}};
    double mSamplesPerMs = 0.0;
    double mRadiansPerHz = 0.0;
    double mSideChainNorm = 0.0;
    int mMainInputs = 0;
    bool mDisplayRefresh = true;
    /** Its outputScale is "Shape Mix". */
    Velmor::Audio::DSP::Algorithm::ShapedEnvelopeProc<double> mEnvelope;
    CTransferFunction mTransfer;
    double mEnvelopeValue = 0.0;
    // The next sample's step, begun within this frame (UpdateEnvelope).
    SEnvelopeStep mPendingStep;
    bool mStepPending = false;
    double mNextLevel = 0.0;
    bool mNextPending = false;
    int mNextFrame = 0;
    int mFramesAhead = 0; // the block's frames while the side chain is read ahead, else 0
    int mChannelsCount = 0;
    std::vector<CDecimatorChannel> mDecimators;
    Velmor::Audio::DSP::Algorithm::ButterworthFilterProc<double> mPhaseShift;
    Velmor::Audio::DSP::CParamsValues mPrivateValues{2};
    Velmor::Math::CFloatNearestCircularLUTFunction mWaveform;
    CPublishedWaveform mPublishedWaveform;
    /** Values written into mWaveform since it was last published (at most its count): a
        publish copies only those, not the whole 0.2 s, unless mWaveformWhole asks for all. */
    int mWaveformUnpublished = 0;
    bool mWaveformWhole = true;
    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction mDisplayCurve;
    // What the readers copy as "Response" and "Full Response": the blocks write mDisplayCurve and
    // mTransfer without a lock, so UpdateOutputObjects, which excludes the readers' copies,
    // copies them here (plain values: nothing allocated) and a reader never sees a torn curve.
    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction mPublishedResponse;
    CTransferFunction mPublishedTransfer;
    CHistogram mPublishedInputHistogram;
    CHistogram mPublishedOutputHistogram;
    /** Set by a reader's copy of a histogram curve, taken by the next block. */
    mutable std::atomic<bool> mHistogramsRead{false};
    // The windows' rings are made only once a reader comes (OnInit makes them for histograms
    // that count or hold rings): an instance nobody shows keeps no 0.2 s of bin indexes. The
    // lengths are the window Init asks for and that of the rings the histograms hold.
    std::atomic<int> mHistogramWindow{0};
    mutable std::atomic<int> mHeldHistogramWindow{0};
    mutable std::atomic<SHistogramRings*> mOfferedRings{nullptr};
    mutable std::atomic<SHistogramRings*> mGivenBackRings{nullptr};
    /** Samples the histograms still count for; 0: they stand still, emptied. */
    int mHistogramSamplesLeft = 0;
    /** Raised whenever the histograms' bins or display scales may have changed; the scales
        and the published copies are brought up to date only when it moved, so that a refresh
        of histograms standing still touches neither. */
    std::uint64_t mHistogramChanges = 0;
    std::uint64_t mHistogramsScaledAt = ~std::uint64_t{0};
    std::uint64_t mHistogramsPublishedAt = ~std::uint64_t{0};
    CReadHistogramDisplay mPublishedInputDisplay{mPublishedInputHistogram, *this};
    CReadHistogramDisplay mPublishedOutputDisplay{mPublishedOutputHistogram, *this};
    Velmor::CoreUtilities::TDynamicCollection<Velmor::Core::CDirty, Velmor::Core::IDirty> mCurveFlags{CurvesCount};
    Velmor::Containers::TPointersValueVector<Velmor::Math::IFunction> mCurveValues;
    /** The two transfer curves at evenly spaced inputs when last flagged: a curve is flagged only
        when it moved, so that an editor redraws it only then. NaN: never flagged. */
    static constexpr int kShapeProbes = 33;
    std::array<std::array<double, kShapeProbes>, 2> mFlaggedShapes = [] {
        std::array<std::array<double, kShapeProbes>, 2> shapes{};
        for (auto& shape : shapes)
            shape.fill(std::numeric_limits<double>::quiet_NaN());
        return shapes;
    }();
    std::atomic<int> mAudibleTail{0};
    // Switching the stage count: the new banks' input fades in while the old banks are heard,
    // then the output fades across; each phase lasts mSwitchLength samples.
    enum ESwitchPhase
    {
        kSwitchInput,
        kSwitchOutput,
        kSwitchDone
    };
    int mSwitchPhase = kSwitchDone;
    int mSwitchPosition = 0;
    int mSwitchLength = 1;
    /** Audio ran since the last Init or reset: a new stage count must not click. */
    bool mSounded = false;
    /** Every stage of the four banks has its design since their counts last changed. */
    bool mBanksDesigned = false;
    /** The values each design of UpdateDerivedState was last made from: a grid point keeps a
        design whose values stayed (the same values give the same design). NaN: to be made. */
    static constexpr int kCurveInputs = YMinusMax - XPlusDown + 1;
    struct SDesignedFrom
    {
        static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        double attack = kNone, release = kNone, shiftAmount = kNone, shiftFreq = kNone;
        double symmetric = kNone, smooth = kNone, drive = kNone;
        std::array<double, kCurveInputs> curve = [] {
            std::array<double, kCurveInputs> values{};
            values.fill(kNone);
            return values;
        }();
    } mDesignedFrom;
    static constexpr unsigned kDesignMask = (1u << Velmor::Audio::DSP::kDesignControlShift) - 1;
    // Samples of this block whose control update ran: the designs fall on every 32nd.
    unsigned mControlSample = 0;
    /** A value moves in this block. */
    bool mValuesMove = false;
    /** This block's per-sample increments in internal units (slot 1), the values they move, and
        whether the ramp bends (slot 2 moves). */
    std::array<double, ParamsCount> mSteps{};
    /** The factor of a "Drive" increment, taken again only for new bits. */
    Velmor::Audio::DSP::Filters::Detail::CCachedFromdB mDriveIncrementGain;
    std::array<int, ParamsCount> mMoving{};
    int mMovingCount = 0;
    /** Bit i set: value i is among mMoving. */
    std::uint32_t mMovingMask = 0;
    static_assert(ParamsCount <= 32);
    std::array<int, ParamsCount> mDesignMoving{};
    int mDesignMovingCount = 0;
    int mPendingSteps = 0;
    bool mRampBends = false;
};

} // namespace PluginsFilters
