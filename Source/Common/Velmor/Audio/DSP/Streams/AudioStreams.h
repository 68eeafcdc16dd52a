#pragma once

// Copying, clearing, comparing, measuring and fading audio streams. All run on the processing
// thread and allocate nothing. Missing data reads as zero and is never written; no function
// reads or writes past a stream's size.

#include "Velmor/Containers/IVector.h"

#include <cstdint>

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::Audio::DSP
{

class IAudioStream;
using IAudioStreams = Containers::IVector<IAudioStream>;

/** n samples from source to destination at both strides (one sample into a stride-0
    destination). A silent source of at least n samples into a destination of exactly n only
    marks the destination silent. Nothing happens between views of the same samples. */
void CopyBetweenAudioStreams(IAudioStream& source, IAudioStream& destination, int n) noexcept;
/** CopyBetweenAudioStreams, in line for a stream onto itself: chains often hand one stream both
    ways, and then nothing is to be done. */
inline void CopyAudioStream(IAudioStream& source, IAudioStream& destination, int n) noexcept
{
    if (&source != &destination)
        CopyBetweenAudioStreams(source, destination, n);
}
/** Stream i to stream i; destinations beyond the sources get the last source. */
void CopyAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n) noexcept;
/** Stream i to stream i; destinations beyond the sources are cleared over n samples. */
void CopyOrClearAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n) noexcept;

/** n equal to the size marks the stream silent; otherwise n samples are zeroed and the stream
    is not silent. */
void ClearAudioStream(IAudioStream& stream, int n) noexcept;
/** Zeroes the whole stream and marks it silent. */
void SilenceAudioStream(IAudioStream& stream) noexcept;
void SilenceAudioStreams(IAudioStreams& streams) noexcept;

/** Every stream flagged silent or without a sample above threshold in magnitude (a constant
    stream: below it); true for none. */
bool AreAudioStreamsSilent(IAudioStreams& streams, float threshold) noexcept;
/** The first n samples compare equal (NaN matches anything); a negative n stands for the larger
    size, and an n below exactly one of the sizes makes them differ. */
bool AreAudioStreamsEqual(IAudioStream& first, IAudioStream& second, std::int64_t n) noexcept;
bool AreAudioStreamVectorsEqual(IAudioStreams& first, IAudioStreams& second, std::int64_t n) noexcept;

/** The start of the one interleaved buffer the streams are channels of, with its length in floats
    (when asked); null and 0 when they are not one buffer. Takes write access to each stream. */
float* GetInterleavedBuffer(IAudioStreams& streams, std::int64_t* length) noexcept;
/** Stream channel's distance in floats from that buffer's start; -1 when not interleaved or out
    of range. */
int GetInterleavedChannelOffset(IAudioStreams& streams, int channel) noexcept;

/** Samples up to and including the last whose magnitude exceeds threshold (a constant stream:
    its size when its sample reaches threshold); 0 for a silent or empty stream. */
int GetAudioStreamSignalLength(IAudioStream& stream, float threshold) noexcept;
int GetAudioStreamsSignalLength(IAudioStreams& streams, float threshold) noexcept;

/** n samples of from + (to - from) × position, the position moving by step after each sample
    within 0 .. 1; answers whether the fade is unfinished (0 < position < 1). */
bool CrossFadeAudioStream(IAudioStream& from, IAudioStream& to, IAudioStream& output, int n, float& position,
                          float step) noexcept;
/** The same per output channel (at most channelLimit when it is not negative); missing input
    channels are silence. Every channel starts at position; the last channel's end is stored. */
bool CrossFadeAudioStreams(IAudioStreams& from, IAudioStreams& to, IAudioStreams& outputs, int n, float& position,
                           int channelLimit, float step) noexcept;
/** Destination = source × gain over the first n samples, gain = shape(position) or position; the
    position moves by step within 0 .. 1. Sources and destinations may be the same streams. */
bool FadeAudioStreams(IAudioStreams& sources, IAudioStreams& destinations, int n, float& position,
                      const Math::IFunction* shape, float step) noexcept;
/** The same walking each channel from its last sample backwards. */
bool FadeAudioStreamsBackward(IAudioStreams& sources, IAudioStreams& destinations, int n, float& position,
                              const Math::IFunction* shape, float step) noexcept;

} // namespace Velmor::Audio::DSP
