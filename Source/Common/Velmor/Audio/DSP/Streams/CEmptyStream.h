#pragma once

#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

namespace Velmor::Audio::DSP
{

/** Silence of a given length: one stored sample (0) with stride 0. Owns no buffer; built on the
    stack for one call. Anything written through GetDataForWriting lands on the one sample. */
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int size = 0) noexcept : mSize(size) {}

    const float* GetData() noexcept override { return &mValue; }
    float* GetDataForWriting() noexcept override { return &mValue; }
    int GetSize() const noexcept override { return mSize; }
    int GetStride() const noexcept override { return 0; }
    bool IsSilent() const noexcept override { return mValue == 0.0f; }
    void SetSilent(bool silent) noexcept override
    {
        if (silent)
            mValue = 0.0f;
    }

private:
    float mValue = 0.0f;
    int mSize;
};

} // namespace Velmor::Audio::DSP
