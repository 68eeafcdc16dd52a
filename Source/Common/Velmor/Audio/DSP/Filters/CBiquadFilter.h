#pragma once

#include "Velmor/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Velmor/Audio/DSP/Algorithm/CBiquadCascadeState.h"
#include "Velmor/Audio/DSP/Detail/FlushToZero.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/Functions/FrequencyResponses.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Core/Storage/Array.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/Math/Compositions.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <type_traits>

namespace Velmor::Audio::DSP::Filters
{

/** The base of the equalizer modules made of one second-order section: it runs the section per
    sample in double precision with one state per channel, clears it on reset and silence, and
    publishes the section's gain (linear and dB) and phase as curves. A derived module supplies
    its parameters and the design of the five coefficients; its OnProcess drives mFrames with
    itself as the module, so the per-sample hooks are plain calls. The curves are brought up to
    date on the model side from a copy of the coefficients. */
class CBiquadFilter : public TFrameModule<double>
{
public:
    struct CConfig
    {
        int channelsCount = 1;
    };

    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    void UpdateOutputObjects() override;
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mCurveValues;
    }
    IDirtyFlags& GetOutputCurvesDirtyFlags() override { return mCurveFlags; }

    const Algorithm::TBiquadCoefficients<double>& GetCoefficients() const noexcept { return mCoefficients; }

    /** Designs never reach half the sample rate: at and above it the sections lose their
        stability or divide by zero. */
    static constexpr double kMaxNormalizedFrequency = 0.49;
    static constexpr double kMaxAngularFrequency = 2.0 * std::numbers::pi * kMaxNormalizedFrequency;

protected:
    explicit CBiquadFilter(const CConfig& config);
    CBiquadFilter(const CBiquadFilter& other);

    void OnSilence(int samplesCount) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;

    /** [audio thread] The section on frame samples below the number of states; here, so that
        the derived modules' frame loops inline it. */
    [[gnu::always_inline]] void ProcessFrame(double* frame) noexcept;
    /** [audio thread] After BeginBlock, the block of a one-channel module with the section's
        memory kept in registers: the frame loop's reads, section, writes, steps and control
        updates in the same order, so the same samples. False, touching nothing, for any other
        layout (the caller then runs the frame loop). */
    template <class Module>
    bool RunMonoBlock(Module& module, const CProcessContext& context) noexcept;

    /** cos and sin of the angular frequency of the last design: a ramp of the gain or the
        bandwidth alone redesigns with the same w0, and keyed on its bits the values are the
        ones cos and sin would give again. */
    struct SSinCos
    {
        double cos = 1.0;
        double sin = 0.0;
        void At(double w0) noexcept
        {
            const auto bits = std::bit_cast<std::uint64_t>(w0);
            if (valid && bits == key)
                return;
            cos = std::cos(w0);
            sin = std::sin(w0);
            key = bits;
            valid = true;
        }

    private:
        std::uint64_t key = 0;
        bool valid = false;
    };

    Algorithm::TBiquadCoefficients<double> mCoefficients;
    SSinCos mSinCos;
    double mInverseSampleRate = 0.0;
    bool mCoefficientsChanged = false;

private:
    void BindResponseCurves();
    void ClearStates() noexcept;

    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    Core::Array<Algorithm::SBiquadState> mStates;
    Functions::CBiquadGain mGainResponse;
    Math::CFunctionsComposition mDbResponse{2, false};
    Functions::CBiquadPhaseShift mPhaseResponse;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> mCurveFlags{3};
    Containers::TPointersValueVector<Math::IFunction> mCurveValues;
};

inline void CBiquadFilter::ProcessFrame(double* frame) noexcept
{
    const Algorithm::TBiquadCoefficients<double> c = mCoefficients;
    const int count = mStates.GetCount();
    Algorithm::SBiquadState* states = mStates.GetData();
    for (int i = 0; i < count; ++i)
    {
        Algorithm::SBiquadState& s = states[i];
        const double x = frame[i];
        const double y = Detail::FlushTiny(((c.b0 * x + c.b1 * s.x1) + (c.b2 * s.x2 + c.a1 * s.y1)) + c.a2 * s.y2);
        frame[i] = y;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
    }
}

template <class Module>
bool CBiquadFilter::RunMonoBlock(Module& module, const CProcessContext& context) noexcept
{
    CFrameProcessor<double>::SMonoBlock io;
    if (mStates.GetCount() != 1 || !mFrames.GetMonoBlock(context, io))
        return false;
    Algorithm::SBiquadState s = mStates[0];
    Algorithm::TBiquadCoefficients<double> c = mCoefficients;
    if (io.steps == 1)
    {
        // A straight ramp: its values step in registers, each as TRamp::Step would (a factor or
        // a sum), and reach the ramp only for the designs on the control grid and at the end.
        using CRamp = std::remove_reference_t<decltype(module.mRamp)>;
        std::array<double, CRamp::kCount> values = module.mRamp.GetSlot(0);
        const std::array<double, CRamp::kCount> steps = module.mRamp.GetSlot(1);
        // The block's layout in locals: the output's stores could otherwise change it, as far as
        // the compiler knows, and it would be read again every sample.
        CFrameProcessor<double>::CMonoCursor cursor(io);
        const int samplesCount = context.samplesCount;
        const int controlMask = io.controlMask;
        for (int i = 0; i < samplesCount; ++i)
        {
            const double x = cursor.Read();
            const double y = Detail::FlushTiny(((c.b0 * x + c.b1 * s.x1) + (c.b2 * s.x2 + c.a1 * s.y1)) + c.a2 * s.y2);
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            cursor.Write(y);
            for (int k = 0; k < CRamp::kCount; ++k)
                values[static_cast<std::size_t>(k)] =
                    CRamp::IsGeometric(k) ? values[static_cast<std::size_t>(k)] * steps[static_cast<std::size_t>(k)]
                                          : values[static_cast<std::size_t>(k)] + steps[static_cast<std::size_t>(k)];
            if ((i & controlMask) == 0)
            {
                module.mRamp.SetValues(values);
                module.UpdateControl();
                c = mCoefficients;
            }
        }
        module.mRamp.SetValues(values);
        mStates[0] = s;
        return true;
    }
    CFrameProcessor<double>::RunMonoBlock(
        module, io, context.samplesCount,
        [&](double x) {
            const double y = Detail::FlushTiny(((c.b0 * x + c.b1 * s.x1) + (c.b2 * s.x2 + c.a1 * s.y1)) + c.a2 * s.y2);
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            return y;
        },
        [&] { c = mCoefficients; });
    mStates[0] = s;
    return true;
}

} // namespace Velmor::Audio::DSP::Filters
