#pragma once

#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Containers/IVector.h"

#include <cstdint>

namespace Velmor::Audio::DSP
{

/** Multichannel audio: a sample rate, a number of samples per channel and one stream per
    channel. Plain data without a lock; shared between threads inside reference-counted values. */
class IAudioData
{
public:
    static constexpr const char* InterfaceId = "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}";
    static constexpr const char* InterfaceName = "Audio::DSP::IAudioData";

    virtual double GetSampleRate() const = 0;
    /** Samples per channel. */
    virtual std::int64_t GetSamplesCount() const = 0;
    virtual const Containers::IVector<IAudioStream>& GetChannels() const = 0;
    virtual Containers::IVector<IAudioStream>& GetChannels() = 0;
    virtual ~IAudioData() = default;
};

} // namespace Velmor::Audio::DSP
