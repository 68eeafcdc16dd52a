#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

namespace Velmor::Audio::DSP::Filters
{

/** Multiplies every channel by one gain in dB, ramped geometrically (a straight line in dB)
    within a block. Publishes a flat gain curve and a zero phase curve so that a chain can fold
    the gain into the equalizer curves it shows. The only module that computes in single
    precision. */
class CGain final : public TFrameModule<float>
{
public:
    struct CConfig
    {
        int channelsCount = 1;
        double minGain = -60.0;
        double maxGain = 60.0;
        const char* format = "%+.2f";
    };

    explicit CGain(const CConfig& config);
    CGain(const CGain& other);

    IFilter* Clone() const override { return new CGain(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurveValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    float GetLinearGain() const noexcept { return mLevel[0]; }

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<float>;
    /** The block leaves every sample as it is: a gain of 1 that no ramp moves. */
    bool IsUnityThroughout(const CProcessContext& context) const noexcept;
    /** [audio thread] At unity with no parameter changes, on two vectors: true, having passed
        the block as the frame loop would, when it has one channel or the vectors name the same
        streams; false, having written nothing, otherwise. Out of line, so that the in-place
        pass stays a small call. */
    [[gnu::noinline]] bool PassUnity(const CProcessContext& context) noexcept;
    /** [audio thread] One channel's pass. */
    void PassOne(IAudioStream& input, IAudioStream& output, int n) noexcept;
    /** [audio thread] The block through the frame processor; out of line for the same reason. */
    [[gnu::noinline]] void ProcessFrames(const CProcessContext& context) noexcept;
    /** [audio thread] After BeginBlock, a one-channel block on a straight ramp (or none) with
        the gain in a register: the frame loop's reads, products and steps in the same order.
        False, touching nothing, otherwise. */
    bool RunMonoBlock(const CProcessContext& context) noexcept;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept { mLevel.Step(slot); }
    void UpdateControl() noexcept {}
    [[gnu::always_inline]] void ProcessFrame(float* frame) noexcept;
    void BindCurves();

    /** Channels the pass over two vectors naming the same streams handles; more take the frame
        loop. One vector both ways has no limit. */
    static constexpr int kMaxInPlaceChannels = 8;

    TRamp<float, 1, GeometricAt(0)> mLevel;
    /** The geometric increment's factor, taken again only for new bits. */
    Detail::CCachedFromdB mIncrementGain;
    /** The ramp's per-sample factor (its slot 1), for the one-channel block. */
    float mStep = 1.0f;
    Math::CConstantFunction mGainResponse{1.0};
    Math::CConstantFunction mPhaseResponse{0.0};
    Containers::TPointersValueVector<Math::IFunction> mCurveValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mCurveFlags{2};
    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
};

} // namespace Velmor::Audio::DSP::Filters
