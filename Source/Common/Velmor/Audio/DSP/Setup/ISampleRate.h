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
    /** The same for a caller that must not wait (a host's setup or state call): work the new
        rate asks for, such as converting held audio, is left to the reader of the data on a
        thread of its own. */
    virtual void SetSampleRateDeferred(double sampleRate) { SetSampleRate(sampleRate); }
    virtual ~ISampleRate() = default;
};

} // namespace Velmor::Audio::DSP
