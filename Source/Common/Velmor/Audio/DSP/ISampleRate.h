#pragma once

namespace Velmor::Audio::DSP
{

/** Something that follows a sample rate in Hz. */
class ISampleRate
{
public:
    static constexpr const char* InterfaceId = "{574C8AD2-6323-4f69-8F26-2E156B5F914C}";
    static constexpr const char* InterfaceName = "Audio::DSP::ISampleRate";

    virtual double GetSampleRate() const = 0;
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual ~ISampleRate() = default;
};

} // namespace Velmor::Audio::DSP
