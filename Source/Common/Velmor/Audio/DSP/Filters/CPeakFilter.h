#pragma once

#include "Velmor/Audio/DSP/Filters/CBiquadFilter.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

namespace Velmor::Audio::DSP::Filters
{

/** The bell band of an equalizer ("Peak Filter"): boosts or cuts around "Frequency" by "Gain"
    over "Bandwidth" (the section's quality factor is 1 / bandwidth). Frequency and bandwidth
    ramp linearly and the gain linearly in dB, redesigned on the control grid. */
class CPeakFilter final : public CBiquadFilter
{
public:
    explicit CPeakFilter(const CConfig& config);
    CPeakFilter(const CPeakFilter& other) = default;

    IFilter* Clone() const override { return new CPeakFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<double>;
    friend class CBiquadFilter;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept { mRamp.Step(slot); }
    void UpdateControl() noexcept { Design(); }
    void Design() noexcept;

    enum ERampIndex
    {
        kW0,
        kHalfBandwidth,
        kAmplitude
    };
    /** w0, half the bandwidth and the amplitude A = 10^(gain/40). */
    TRamp<double, 3, GeometricAt(kAmplitude)> mRamp{{0.0, 0.5, 1.0}};
    /** The geometric increment's factor, taken again only for new bits. */
    Detail::CCachedFromdB mIncrementGain;
};

} // namespace Velmor::Audio::DSP::Filters
