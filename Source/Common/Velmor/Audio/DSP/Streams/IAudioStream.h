#pragma once

namespace Velmor::Audio::DSP
{

/** One channel of 32-bit float samples: sample k is the float at GetData() + k × stride. A
    stride of 1 is a contiguous channel, n one channel of an interleaved buffer, 0 a constant
    stream whose one sample stands for all. When silent, every sample reads as zero. Streams
    belong to the thread that processes the block; no lock. */
class IAudioStream
{
public:
    /** The first sample, null when the stream has no storage. */
    virtual const float* GetData() noexcept = 0;
    /** The first sample for writing; clears the silent flag. */
    virtual float* GetDataForWriting() noexcept = 0;
    virtual int GetSize() const noexcept = 0;
    virtual int GetStride() const noexcept = 0;
    virtual bool IsSilent() const noexcept = 0;
    virtual void SetSilent(bool silent) noexcept = 0;
    virtual ~IAudioStream() = default;
};

} // namespace Velmor::Audio::DSP
