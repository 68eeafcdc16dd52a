#pragma once

#include "Velmor/Audio/DSP/Setup/IAudioInit.h"

namespace Velmor::Audio::DSP
{

class IProcessInfo;

/** A setup adjuster a host's model may offer under the name "AudioInitConfig": it decides the
    setup a hosted processor really gets from the one the host asked for. Called on the model's thread. */
class IAudioInitConfig
{
public:
    static constexpr const char* InterfaceId = "{A0BE585B-1E48-4115-926B-735420DD2024}";
    static constexpr const char* InterfaceName = "Audio::DSP::IAudioInitConfig";
    /** The name a model offers the adjuster under. */
    static constexpr const char* ObjectName = "AudioInitConfig";
    virtual CAudioInitSetup AdjustSetup(const IProcessInfo& processInfo, const CAudioInitSetup& requested) = 0;
    virtual ~IAudioInitConfig() = default;
};

} // namespace Velmor::Audio::DSP
