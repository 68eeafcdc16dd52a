#pragma once

#include "Velmor/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/Compositions.h"

#include <array>
#include <cstdint>

namespace Velmor::Audio::DSP::Filters
{

/** A Butterworth filter of selectable slope, 6 dB/oct per step up to the configured number of
    steps (also the largest order): order N is N / 2 biquads plus a first-order section for odd
    N. While "Slope" moves the filter runs through fractional orders, blending the last biquad
    and the first-order section in and out, so the response changes without clicks. Publishes the
    designed cascade's magnitude, linear and in dB. The low-pass and high-pass differ only in
    their design formulas. */
class CButterworthFilter : public TFrameModule<double>
{
public:
    struct CConfig
    {
        int channelsCount = 1;
        int slopeSteps = 20;
    };

    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurveValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    const Algorithm::ButterworthFilterProc<double>& GetDesign() const noexcept { return mProc; }

protected:
    CButterworthFilter(const CConfig& config, bool highPass);
    CButterworthFilter(const CButterworthFilter& other);

    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnSilence(int samplesCount) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<double>;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept
    {
        mRamp.Step(slot);
        if (slot == 1 && mSlopeMoves)
            FollowSlope();
    }
    void UpdateControl() noexcept { Design(); }
    /** Between the designs of the control grid, the blend weights of a moving slope still follow
        every sample (a weight held for a grid step would click); a change of the number of
        poles designs at once. */
    void FollowSlope() noexcept;
    /** FollowSlope's weights for the slope value; false, changing nothing, when the number of
        poles changes (a design is due). */
    bool FollowSlopeWeights(double slope) noexcept;
    [[gnu::always_inline]] void ProcessFrame(double* frame) noexcept;
    /** [audio thread] After BeginBlock, a one-channel block without the frame's copies: the frame
        loop's reads, cascade, writes, steps and control updates in the same order, so the same
        samples. False, touching nothing, for any other layout. */
    bool RunMonoBlock(const CProcessContext& context) noexcept;
    /** [audio thread] RunMonoBlock's loop on a straight ramp (one increments slot), with the
        values in registers. Out of line, so that the steady loop compiles as on its own. */
    [[gnu::noinline]] void RunStraightMonoBlock(const CFrameProcessor<double>::SMonoBlock& io, int samplesCount,
                                                Algorithm::CBiquadCascadeState& state) noexcept;
    /** Out of line: the one-channel loop calls it on the grid, and its body would crowd the
        per-sample cascade out of that loop. */
    [[gnu::noinline]] void Design() noexcept;
    bool UpdateResponse() noexcept;
    void ReserveResponseSections();
    void BindResponseCurves();

    bool mHighPass;
    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    Algorithm::ButterworthFilterProc<double> mProc;
    double mRadiansPerHz = 0.0;
    enum ERampIndex
    {
        kOmega,
        kSlope
    };
    /** The angular frequency and the fractional order. */
    TRamp<double, 2> mRamp;
    int mSlopeSteps;
    /** sin((k + 1/2) angle step) of the first sections, for the angle step whose bits are the
        key, valid below the count. */
    std::array<double, 16> mSectionSines{};
    std::uint64_t mSectionSinesKey = 0;
    int mSectionSinesCount = 0;
    /** The poles of the last design, and whether this block's slope ramp moves. */
    int mPoles = -1;
    bool mSlopeMoves = false;
    Functions::CFilterCascadeGainResponse mCascadeResponse;
    Math::CFunctionsComposition mDbResponse{2, false};
    bool mResponseChanged = false;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mCurveFlags{2};
    Containers::TPointersValueVector<Math::IFunction> mCurveValues;
};

/** "Butterworth LP Filter"; its "Frequency" defaults to 22000 Hz. */
class CButterworthLowPassFilter final : public CButterworthFilter
{
public:
    explicit CButterworthLowPassFilter(const CConfig& config);
    IFilter* Clone() const override { return new CButterworthLowPassFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

/** "Butterworth HP Filter"; its "Frequency" defaults to 20 Hz. */
class CButterworthHighPassFilter final : public CButterworthFilter
{
public:
    explicit CButterworthHighPassFilter(const CConfig& config) : CButterworthFilter(config, true) {}
    IFilter* Clone() const override { return new CButterworthHighPassFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Velmor::Audio::DSP::Filters
