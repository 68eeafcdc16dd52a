#pragma once

#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"

#include <vector>

namespace Velmor::Audio::DSP::Filters
{

/** A peak follower with one-pole attack and release and a hold between them, one state per
    channel: the detector of the gate, the compressor, the limiter and the meter. Its owner sizes
    the states off the audio thread; Step allocates nothing. */
struct PeakEnvelopeProc
{
    struct SChannel
    {
        int holdCounter = 0;
        double envelope = 0.0;
    };

    /** [audio thread] Moves the envelope towards x (attack when x is above it, else hold, then
        release) and answers it, flushed of tiny values. */
    static double Step(SChannel& channel, double x, double attack, double release, int holdLength) noexcept
    {
        double envelope = channel.envelope;
        if (x > envelope)
        {
            channel.holdCounter = 0;
            envelope = x + (envelope - x) * attack;
        }
        else if (channel.holdCounter < holdLength)
            ++channel.holdCounter;
        else
            envelope = x + (envelope - x) * release;
        envelope = Detail::FlushTiny(envelope);
        channel.envelope = envelope;
        return envelope;
    }

    double Step(SChannel& channel, double x) const noexcept
    {
        return Step(channel, x, attackCoefficient, releaseCoefficient, holdLength);
    }

    void Reset() noexcept
    {
        for (SChannel& channel : channels)
            channel = SChannel();
    }

    double releaseCoefficient = 0.0;
    double attackCoefficient = 0.0;
    int holdLength = 0;
    /** The release length truncated to whole samples; only the tail reads it. */
    int releaseLength = 0;
    std::vector<SChannel> channels;
};

} // namespace Velmor::Audio::DSP::Filters
