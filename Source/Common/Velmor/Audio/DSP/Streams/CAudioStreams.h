#pragma once

#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Containers/IVector.h"

namespace Velmor::Audio::DSP
{

/** A vector of streams over an array of CAudioStream records, owned (new[]) or borrowed. Indices
    are not checked. */
class CAudioStreams : public virtual Containers::IVector<IAudioStream>
{
public:
    CAudioStreams(int count, CAudioStream* streams, bool owned = false) noexcept
        : mStreams(streams), mOwned(owned), mCount(streams != nullptr && count > 0 ? count : 0)
    {
    }
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override
    {
        if (mOwned)
            delete[] mStreams;
    }

    int GetCount() const override { return mCount; }
    const IAudioStream& GetItem(int index) const override { return mStreams[index]; }
    IAudioStream& GetItem(int index) override { return mStreams[index]; }

    CAudioStream& operator[](int index) noexcept { return mStreams[index]; }

private:
    CAudioStream* mStreams;
    bool mOwned;
    int mCount;
};

} // namespace Velmor::Audio::DSP
