#pragma once

#include "Platform/VST3/ProcessTypes.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"

namespace VelmorExt::VST3Plugin
{

/** The transport over the host's process context of one block: every query reads the host's
    record, and a field the host marked as not valid answers 0 or false. Lives on the stack of a
    process call; the context may be null. */
class CVST3TransportInfo final : public Velmor::Audio::DSP::ITransportInfo
{
public:
    explicit CVST3TransportInfo(const Velmor::Platform::VST3::ProcessContext* context) noexcept : mContext(context) {}

    double GetTempo() const noexcept override;
    std::int32_t GetTimeSignatureNumerator() const noexcept override;
    std::int32_t GetTimeSignatureDenominator() const noexcept override;
    bool IsPlaying() const noexcept override;
    bool IsCycleActive() const noexcept override;
    bool IsRecording() const noexcept override;
    std::int64_t GetPositionInSamples() const noexcept override;
    double GetPositionInSeconds() const noexcept override;
    double GetPositionInQuarterNotes() const noexcept override;
    double GetBarStartPosition() const noexcept override;
    double GetCycleStart() const noexcept override;
    double GetCycleEnd() const noexcept override;
    std::int32_t GetSMPTEFrameRate() const noexcept override;
    double GetSMPTEOffset() const noexcept override;

private:
    bool Has(Velmor::Platform::VST3::uint32 flag) const noexcept
    {
        return mContext != nullptr && (mContext->state & flag) != 0;
    }

    const Velmor::Platform::VST3::ProcessContext* mContext;
};

} // namespace VelmorExt::VST3Plugin
