#pragma once

#include <cstddef>
#include <vector>

namespace Velmor::Audio::DSP
{
struct CProcessContext;
}

namespace Velmor::Audio::PluginHost
{

/** One ring of samples whose size is a power of two, so indexing is a mask. */
class CDelayRing
{
public:
    int GetSize() const noexcept { return static_cast<int>(mSamples.size()); }
    /** 0 gives 1, 1 gives 2, a power of two stays, anything else the next power of two.
        Answers whether the size changed (the contents are then undefined). */
    bool SetSize(unsigned count);
    void Clear() noexcept;
    /** Reads the sample delay steps back (read before write), then stores the input. */
    float Push(float input, int delay) noexcept
    {
        const float delayed = mSamples[static_cast<unsigned>(mWrite - delay + 1) & mMask];
        mWrite = (mWrite + 1) & mMask;
        mSamples[static_cast<unsigned>(mWrite)] = input;
        return delayed;
    }

private:
    std::vector<float> mSamples = std::vector<float>(1, 0.0f);
    unsigned mMask = 0;
    int mWrite = 0;
};

/** The dry input delayed by a hosted plug-in's latency, so that a bypass the host performs keeps
    the signal aligned in time. Resize at setup; SetDelay, Process and Write per block allocate
    only when the delay grows past the last maximum. No lock: the processor keeps setup and
    processing apart. */
class CMultiChannelDelayLine
{
public:
    explicit CMultiChannelDelayLine(int channels = 1);

    /** A negative channel count keeps the channels; every ring is cleared. */
    void Resize(int maxDelay, int channels);
    /** Every channel gets the delay; negative counts as 0. */
    void SetDelay(int samples);
    /** Writes the input, delayed, to the outputs; outputs without an input are marked silent, and
        without inputs the rings drain. */
    void Process(const DSP::CProcessContext& context) noexcept;
    /** Feeds the input into the rings and outputs nothing. */
    void Write(const DSP::CProcessContext& context) noexcept;

    int GetChannelsCount() const noexcept { return static_cast<int>(mRings.size()); }
    int GetDelay(int channel) const noexcept { return mDelays[static_cast<std::size_t>(channel)]; }
    int GetRingSize(int channel) const noexcept { return mRings[static_cast<std::size_t>(channel)].GetSize(); }

private:
    std::vector<CDelayRing> mRings;
    std::vector<int> mDelays;
    int mMaxDelay = 0;
};

} // namespace Velmor::Audio::PluginHost
