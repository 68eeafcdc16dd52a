#pragma once

#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

namespace Velmor::Audio::DSP::Filters
{

/** Chooses what a dynamics stage listens to. Streams are N main channels, then N side-chain
    channels; the main ones always pass. The side-chain outputs carry the main inputs while "Side
    Chain" is off, the side-chain inputs while it is on (and while bypassed). Copies streams only
    and keeps no signal state. */
class CSideChainSelector final : public CBaseCoreDSPFilter
{
public:
    struct CConfig
    {
        int channelsCount = 1;
    };

    explicit CSideChainSelector(const CConfig& config);
    CSideChainSelector(const CSideChainSelector& other);

    IFilter* Clone() const override { return new CSideChainSelector(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    bool HandlesBypass() const override { return true; }
    /** Passing every stream on as it is: in place, a block changes nothing. */
    bool StaysIdle() const noexcept override { return IsBypassed() || mSelected; }

    bool IsSideChainSelected() const noexcept { return mSelected; }

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    /** Main channels of the current configuration (half its inputs), kept by Init. */
    int GetMainChannels() const { return GetCurrentIOConfiguration().GetInputs().GetCount() / 2; }

    // Shared by every selector built alike.
    const CProcessInfo& mProcessInfo;
    bool mSelected = false;
    int mMainChannels = 0;
};

} // namespace Velmor::Audio::DSP::Filters
