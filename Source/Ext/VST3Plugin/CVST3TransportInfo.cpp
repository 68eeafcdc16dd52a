/*
 * Answers transport queries straight from the host's process context. Most getters test a validity
 * or state bit through Has, which also rejects a null context, so the pointer is dereferenced only
 * after that test has passed. The two sample-based positions have no such bit and check the
 * pointer themselves. No value is cached: each call reads the record again.
 */
#include "Ext/VST3Plugin/CVST3TransportInfo.h"

namespace VelmorExt::VST3Plugin
{

using Velmor::Platform::VST3::FrameRate;
using Velmor::Platform::VST3::ProcessContext;

double CVST3TransportInfo::GetTempo() const noexcept
{
    return Has(ProcessContext::kTempoValid) ? mContext->tempo : 0.0;
}

std::int32_t CVST3TransportInfo::GetTimeSignatureNumerator() const noexcept
{
    return Has(ProcessContext::kTimeSigValid) ? mContext->timeSigNumerator : 0;
}

std::int32_t CVST3TransportInfo::GetTimeSignatureDenominator() const noexcept
{
    return Has(ProcessContext::kTimeSigValid) ? mContext->timeSigDenominator : 0;
}

bool CVST3TransportInfo::IsPlaying() const noexcept
{
    return Has(ProcessContext::kPlaying);
}

bool CVST3TransportInfo::IsCycleActive() const noexcept
{
    return Has(ProcessContext::kCycleActive);
}

bool CVST3TransportInfo::IsRecording() const noexcept
{
    return Has(ProcessContext::kRecording);
}

std::int64_t CVST3TransportInfo::GetPositionInSamples() const noexcept
{
    return mContext != nullptr ? mContext->projectTimeSamples : 0; // the format has no validity flag for it
}

double CVST3TransportInfo::GetPositionInSeconds() const noexcept
{
    // A rate of 0 would make the division below yield infinity or not-a-number. With 96000 samples
    // at 48000 the answer is 2.0.
    if (mContext == nullptr || mContext->sampleRate == 0.0)
        return 0.0;
    return static_cast<double>(mContext->projectTimeSamples) / mContext->sampleRate;
}

double CVST3TransportInfo::GetPositionInQuarterNotes() const noexcept
{
    return Has(ProcessContext::kProjectTimeMusicValid) ? mContext->projectTimeMusic : 0.0;
}

double CVST3TransportInfo::GetBarStartPosition() const noexcept
{
    return Has(ProcessContext::kBarPositionValid) ? mContext->barPositionMusic : 0.0;
}

double CVST3TransportInfo::GetCycleStart() const noexcept
{
    return Has(ProcessContext::kCycleValid) ? mContext->cycleStartMusic : 0.0;
}

double CVST3TransportInfo::GetCycleEnd() const noexcept
{
    return Has(ProcessContext::kCycleValid) ? mContext->cycleEndMusic : 0.0;
}

std::int32_t CVST3TransportInfo::GetSMPTEFrameRate() const noexcept
{
    if (!Has(ProcessContext::kSmpteValid))
        return 0;
    // The drop flag changes the answer only at 30 frames: 6 with it, 5 without. A rate not listed
    // answers 0, the same as an offset the host marked as not valid.
    switch (mContext->frameRate.framesPerSecond)
    {
    case 24: return 1;
    case 25: return 2;
    case 30: return (mContext->frameRate.flags & FrameRate::kDropRate) != 0 ? 6 : 5;
    case 60: return 10;
    default: return 0;
    }
}

double CVST3TransportInfo::GetSMPTEOffset() const noexcept
{
    // Subframes are eightieths of a frame, so the result is in frames: 40 subframes give 0.5.
    return Has(ProcessContext::kSmpteValid) ? mContext->smpteOffsetSubframes * 0.0125 : 0.0;
}

} // namespace VelmorExt::VST3Plugin
