#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Functions/FrequencyResponses.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Storage/TCircularBuffer.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/Compositions.h"

#include <limits>
#include <vector>

namespace Velmor::Audio::DSP::Filters
{

/** A feed-forward comb, y[n] = x[n] + mix × x[n − D] with D = sample rate / "Freq": a positive
    "Mix" raises the harmonics of the frequency, a negative one notches them. Always stable.
    The delay is fractional (linear interpolation) and glides towards its target (a tenfold
    approach in 50 ms), so frequency changes do not click. The delay lines are sized in OnInit
    for the longest delay, at 20 Hz. */
class CCombFilter final : public TFrameModule<double>
{
public:
    struct CConfig
    {
        int channelsCount = 1;
    };

    explicit CCombFilter(const CConfig& config);
    CCombFilter(const CCombFilter& other);

    IFilter* Clone() const override { return new CCombFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    int GetTailSize() const override { return static_cast<int>(mDelay); }
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurveValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    double GetDelay() const noexcept { return mDelay; }
    double GetTargetDelay() const noexcept { return mTargetDelay; }
    int GetDelayLineSize() const noexcept { return mLines.empty() ? 0 : mLines.front().GetCount(); }

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<double>;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept { mRamp.Step(slot); }
    [[gnu::always_inline]] void UpdateControl() noexcept;
    [[gnu::always_inline]] void ProcessFrame(double* frame) noexcept;
    /** [audio thread] After BeginBlock, a one-channel block with the gliding delay and the line's
        position in registers: the frame loop's reads, steps and control updates in the same
        order. False, touching nothing, for any other layout. */
    bool RunMonoBlock(const CProcessContext& context) noexcept;
    void BindCurves();

    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    double mDry = 1.0;
    double mWet = 0.0;
    double mDelay = 0.0;
    int mDelayInteger = 0;
    double mDelayFraction = 0.0;
    double mTargetDelay = 0.0;
    /** The normalized frequency mTargetDelay was last taken from. NaN: none yet. */
    double mTargetPhi = std::numeric_limits<double>::quiet_NaN();
    double mGlide = 0.0;
    std::vector<Core::TCircularBuffer<double>> mLines;
    enum ERampIndex
    {
        kPhi,
        kMix
    };
    /** The normalized frequency (frequency / sample rate) and the mix fraction. */
    TRamp<double, 2> mRamp;
    Functions::CCombFilterGain mResponse;
    Math::CFunctionsComposition mDbResponse{2, false};
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mCurveFlags{2};
    Containers::TPointersValueVector<Math::IFunction> mCurveValues;
};

} // namespace Velmor::Audio::DSP::Filters
