#pragma once

#include "Velmor/Audio/DSP/Filters/CBiquadFilter.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

namespace Velmor::Audio::DSP::Filters
{

/** What the two shelving filters share: "Frequency" and "Gain", the corner as an angular
    frequency, the shelf amplitude u = 10^(gain/80) and their ramps (the frequency linear in Hz,
    the gain linear in dB, redesigned on the control grid). */
class CShelfFilter : public CBiquadFilter
{
public:
    double GetAngularFrequency() const noexcept { return mRamp[kW0]; }

protected:
    CShelfFilter(const CConfig& config, bool high);
    CShelfFilter(const CShelfFilter& other) = default;

    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<double>;
    friend class CBiquadFilter;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept { mRamp.Step(slot); }
    void UpdateControl() noexcept { Design(); }
    void Design() noexcept;

    bool mHigh;
    enum ERampIndex
    {
        kW0,
        kU
    };
    /** w0 and u. */
    TRamp<double, 2, GeometricAt(kU)> mRamp;
    /** The geometric increment's factor, taken again only for new bits. */
    Detail::CCachedFromdB mIncrementGain;
};

/** Raises or lowers everything above a corner frequency ("High Shelf Filter"). */
class CHighShelfFilter final : public CShelfFilter
{
public:
    explicit CHighShelfFilter(const CConfig& config) : CShelfFilter(config, true) {}
    IFilter* Clone() const override { return new CHighShelfFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

/** Raises or lowers everything below a corner frequency ("Low Shelf Filter"). */
class CLowShelfFilter final : public CShelfFilter
{
public:
    explicit CLowShelfFilter(const CConfig& config) : CShelfFilter(config, false) {}
    IFilter* Clone() const override { return new CLowShelfFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Velmor::Audio::DSP::Filters
