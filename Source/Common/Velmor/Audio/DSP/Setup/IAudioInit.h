#pragma once

namespace Velmor::Audio::DSP
{

/** The processing context a hosted value needs to prepare itself. */
struct CAudioInitContext
{
    double sampleRate = 0.0;
    int maxBlockSize = 0;
    int inputChannelsCount = 0;
    int outputChannelsCount = 0;
    int inputBussesCount = 0;
    int outputBussesCount = 0;
};

/** The name the host-context hand-over uses for the same record. */
using CAudioInitSetup = CAudioInitContext;

/** Something (a custom property value hosting a processor) that prepares itself for a
    processing context. */
class IAudioInit
{
public:
    static constexpr const char* InterfaceId = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";
    static constexpr const char* InterfaceName = "Audio::DSP::IAudioInit";

    virtual void Init(const CAudioInitContext& context) = 0;
    virtual ~IAudioInit() = default;
};

} // namespace Velmor::Audio::DSP
