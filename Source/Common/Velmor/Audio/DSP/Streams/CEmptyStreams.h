#pragma once

#include "Velmor/Audio/DSP/Streams/CEmptyStream.h"
#include "Velmor/Containers/IVector.h"

namespace Velmor::Audio::DSP
{

/** count silent streams of one length, all the same embedded CEmptyStream: the inputs a
    processor sees while its real input is silent. Allocates nothing; meant for the stack. */
class CEmptyStreams : public virtual Containers::IVector<IAudioStream>
{
public:
    CEmptyStreams(int count, int size) noexcept : mStream(size), mCount(count > 0 ? count : 0) {}
    CEmptyStreams(const CEmptyStreams&) = delete;
    CEmptyStreams& operator=(const CEmptyStreams&) = delete;

    int GetCount() const override { return mCount; }
    const IAudioStream& GetItem(int) const override { return mStream; }
    IAudioStream& GetItem(int) override { return mStream; }

private:
    CEmptyStream mStream;
    int mCount;
};

} // namespace Velmor::Audio::DSP
