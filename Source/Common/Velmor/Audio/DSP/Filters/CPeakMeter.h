#pragma once

#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Filters/PeakEnvelopeProc.h"

namespace Velmor::Audio::DSP::Filters
{

/** A level meter of N inputs and no outputs. Per channel it follows the peak ("Peak"), holds it
    for a while before letting it fall at a set speed ("Peak Hold"), remembers the largest peak
    ("Peak Max") and whether a sample went above full scale ("Clipped"), all published as output
    parameters in dB. Parameters apply at block boundaries; the model side reads the levels
    without a lock through UpdateOutputParams. */
class CPeakMeter final : public CBaseCoreDSPFilter
{
public:
    struct CConfig
    {
        int channelsCount = 1;
        double minLevel = -60.0;
        double maxLevel = 0.0;
        double maxPeakLevel = 10.0;
        bool privateOutputs = true;
    };

    explicit CPeakMeter(const CConfig& config);
    CPeakMeter(const CPeakMeter& other) = default;

    IFilter* Clone() const override { return new CPeakMeter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    void UpdateOutputParams() override;
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    /** The output descriptions of n channels, with this meter's levels. */
    CParamInfos MakeOutputs(int n) const;

    struct SChannel
    {
        PeakEnvelopeProc::SChannel peak;
        bool clipped = false;
        double maximum = 0.0;
        PeakEnvelopeProc::SChannel hold;
    };

    void UpdateTailSize() noexcept;

    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    // The peak follower.
    double mReleaseCoefficient = 0.0;
    double mAttackCoefficient = 0.0;
    int mHoldLength = 0;
    int mReleaseLength = 0;
    // The meter-hold follower (its attack is instantaneous).
    double mHoldReleaseCoefficient = 0.0;
    int mMeterHoldLength = 0;
    int mSamplesPer20dB = 0;
    std::vector<SChannel> mChannels;
    /** The channels a block meters: the inputs Init set up, at most the followers. */
    int mMeteredChannels = 0;
    bool mClipResetState = false;
    bool mMaxResetState = false;
    double mMinLevel;
    double mMaxLevel;
    double mMaxPeakLevel;
    /** mMinLevel as a linear level: below it a silent block leaves the followers alone. */
    double mFloor;
    CParamsValues mValues;
};

} // namespace Velmor::Audio::DSP::Filters
