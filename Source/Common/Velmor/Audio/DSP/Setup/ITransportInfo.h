#pragma once

#include <cstdint>

namespace Velmor::Audio::DSP
{

/** The host's transport as a processor sees it during one block: tempo, time signature, play
    state and song position. A value the host did not give answers 0 (or false). */
class ITransportInfo
{
public:
    virtual ~ITransportInfo() = default;

    virtual double GetTempo() const = 0;
    virtual std::int32_t GetTimeSignatureNumerator() const = 0;
    virtual std::int32_t GetTimeSignatureDenominator() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsCycleActive() const = 0;
    virtual bool IsRecording() const = 0;
    virtual std::int64_t GetPositionInSamples() const = 0;
    virtual double GetPositionInSeconds() const = 0;
    virtual double GetPositionInQuarterNotes() const = 0;
    virtual double GetBarStartPosition() const = 0;
    virtual double GetCycleStart() const = 0;
    virtual double GetCycleEnd() const = 0;
    /** 0 unknown, 1 for 24 frames per second, 2 for 25, 5 for 30, 6 for 30 drop-frame, 10 for 60. */
    virtual std::int32_t GetSMPTEFrameRate() const = 0;
    /** In frames. */
    virtual double GetSMPTEOffset() const = 0;
};

} // namespace Velmor::Audio::DSP
