/*
 * Delays each channel's audio through its own ring of samples. Resize sizes and clears the rings,
 * SetDelay sets how far back they read, and then a block goes through either Process, which stores
 * the input and outputs the delayed signal, or Write, which only stores it. With a delay above 0
 * both advance the rings, so using both on one block would store its input twice.
 */
#include "Velmor/Audio/PluginHost/CMultiChannelDelayLine.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

#include <algorithm>
#include <bit>

namespace Velmor::Audio::PluginHost
{

bool CDelayRing::SetSize(unsigned count)
{
    const unsigned size = count <= 1 ? count + 1 : std::bit_ceil(count);
    if (static_cast<int>(size) == GetSize())
        return false;
    mSamples.assign(size, 0.0f);
    // The mask works only for a power of two: a count of 100 gives 128 samples and mask 127.
    mMask = size - 1;
    mWrite = 0;
    return true;
}

void CDelayRing::Clear() noexcept
{
    std::fill(mSamples.begin(), mSamples.end(), 0.0f);
    mWrite = 0;
}

CMultiChannelDelayLine::CMultiChannelDelayLine(int channels)
    : mRings(static_cast<size_t>(std::max(channels, 0))), mDelays(static_cast<size_t>(std::max(channels, 0)), 0)
{
}

void CMultiChannelDelayLine::Resize(int maxDelay, int channels)
{
    if (channels >= 0)
    {
        mRings.resize(static_cast<size_t>(channels));
        mDelays.resize(static_cast<size_t>(channels), 0);
    }
    mMaxDelay = std::max(maxDelay, 0);
    for (CDelayRing& ring : mRings)
    {
        // Rings only grow here, so a delay set earlier still fits its ring.
        if (ring.GetSize() < mMaxDelay)
            ring.SetSize(static_cast<unsigned>(mMaxDelay));
        ring.Clear();
    }
}

void CMultiChannelDelayLine::SetDelay(int samples)
{
    const int delay = std::max(samples, 0);
    const bool beyondMax = delay > mMaxDelay;
    for (size_t c = 0; c < mRings.size(); ++c)
    {
        mDelays[c] = delay;
        // mMaxDelay stays as Resize left it, so beyond it the ring follows the delay both ways:
        // with a maximum of 100, a delay of 200 gives 256 samples and 110 then gives 128, with the
        // history zeroed.
        if ((mRings[c].GetSize() < delay || beyondMax) && mRings[c].SetSize(static_cast<unsigned>(delay)))
            mRings[c].Clear();
    }
}

void CMultiChannelDelayLine::Process(const DSP::CProcessContext& context) noexcept
{
    const int channels = GetChannelsCount();
    const int outputs = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    const int samples = context.samplesCount;
    if (context.inputs == nullptr)
    {
        for (int c = 0; c < std::min(outputs, channels); ++c)
        {
            DSP::IAudioStream& out = context.outputs->GetItem(c);
            float* y = out.GetDataForWriting();
            const int stride = out.GetStride();
            const int delay = mDelays[static_cast<size_t>(c)];
            for (int i = 0; i < samples && y != nullptr; ++i)
                y[i * stride] = delay == 0 ? 0.0f : mRings[static_cast<size_t>(c)].Push(0.0f, delay);
        }
        return;
    }
    if (context.outputs == nullptr)
        return;
    const int inputs = context.inputs->GetCount();
    const int paired = std::min({inputs, outputs, channels});
    for (int c = 0; c < paired; ++c)
    {
        DSP::IAudioStream& in = context.inputs->GetItem(c);
        DSP::IAudioStream& out = context.outputs->GetItem(c);
        CDelayRing& ring = mRings[static_cast<size_t>(c)];
        const int delay = mDelays[static_cast<size_t>(c)];
        if (delay == 0)
        {
            // Push with delay 0 would return the ring's oldest sample, not the input, so the block
            // is copied; the cleared ring keeps old audio out of a later delay.
            ring.Clear();
            DSP::CopyAudioStream(in, out, samples);
            continue;
        }
        const float* x = in.GetData();
        float* y = out.GetDataForWriting();
        if (y == nullptr)
            continue;
        const int inStride = in.GetStride();
        const int outStride = out.GetStride();
        // Push takes the input before the output is written, so both may share one buffer when
        // their strides match.
        for (int i = 0; i < samples; ++i)
            y[i * outStride] = ring.Push(x != nullptr ? x[i * inStride] : 0.0f, delay);
        // Even an input without data can let earlier samples out of the ring.
        out.SetSilent(false);
    }
    // Outputs past the channel count are left alone.
    for (int c = paired; c < std::min(outputs, channels); ++c)
        context.outputs->GetItem(c).SetSilent(true);
}

void CMultiChannelDelayLine::Write(const DSP::CProcessContext& context) noexcept
{
    if (context.inputs == nullptr || context.outputs == nullptr)
        return;
    // The same pairing as in Process, so both feed the same rings.
    const int paired = std::min({context.inputs->GetCount(), context.outputs->GetCount(), GetChannelsCount()});
    for (int c = 0; c < paired; ++c)
    {
        DSP::IAudioStream& in = context.inputs->GetItem(c);
        const float* x = in.GetData();
        const int stride = in.GetStride();
        CDelayRing& ring = mRings[static_cast<size_t>(c)];
        // A delay equal to the ring's size reads the oldest sample; only the store matters here.
        const int size = ring.GetSize();
        for (int i = 0; i < context.samplesCount; ++i)
            ring.Push(x != nullptr ? x[i * stride] : 0.0f, size);
    }
}

} // namespace Velmor::Audio::PluginHost
