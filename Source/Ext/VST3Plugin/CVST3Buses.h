#pragma once

#include "Platform/VST3/ComponentTypes.h"
#include "Platform/VST3/VST3Types.h"

#include <vector>

namespace Velmor::Audio::DSP
{
class IIOConfiguration;
class IProcessInfo;
struct CProcessSetup;
} // namespace Velmor::Audio::DSP

namespace VelmorExt::VST3Plugin
{

/** The component's audio and event buses as the host sees them, built from the processor's I/O
    configurations, and the negotiation of speaker arrangements that picks one of them.
    The bus lists are sized once, at construction, to the most busses any configuration has; a
    configuration with fewer shows its spare busses as "Unused". There is one event bus each way,
    "MIDI In" and "MIDI Out". The process info is borrowed and must outlive the buses.
    Main thread, except the read-only accessors that process uses on the audio thread. */
class CVST3Buses final
{
public:
    using BusInfo = Velmor::Platform::VST3::BusInfo;
    using SpeakerArrangement = Velmor::Platform::VST3::SpeakerArrangement;
    using int32 = Velmor::Platform::VST3::int32;
    using tresult = Velmor::Platform::VST3::tresult;

    struct SBus
    {
        BusInfo description;
        SpeakerArrangement arrangement;
        bool active;
    };

    /** How setBusArrangements went: refused (nothing changed), a configuration taken that fits
        approximately (the host reads what was taken), or an exact fit. */
    enum class EArrangementFit
    {
        None,
        Approximate,
        Exact
    };

    /** Describes the buses from the processor's current configuration, marking the configured
        buses default-active and spare input buses not. */
    explicit CVST3Buses(const Velmor::Audio::DSP::IProcessInfo& processInfo);

    int32 GetBusCount(int32 type, int32 direction) const noexcept;
    /** kResultFalse, info untouched, for an audio index out of range; kResultOk untouched for an
        unknown media type. */
    tresult GetBusInfo(int32 type, int32 direction, int32 index, BusInfo& info) const noexcept;
    tresult ActivateBus(int32 type, int32 direction, int32 index, bool state) noexcept;
    tresult GetBusArrangement(int32 direction, int32 index, SpeakerArrangement& arrangement) const noexcept;

    /** Takes the configuration that best fits the host's arrangements into the buses and the
        requested setup (configuration index and channel counts). Refused, nothing changed, when
        no configuration fits. The caller applies the setup when active and answers kResultOk only
        for an exact fit. */
    EArrangementFit SetBusArrangements(const SpeakerArrangement* inputs, int32 numInputs,
                                       const SpeakerArrangement* outputs, int32 numOutputs,
                                       Velmor::Audio::DSP::CProcessSetup& requested);

    /** Rewrites every entry from the configuration; activate (at construction only) also sets
        the default-active flags. */
    void UpdateBuses(const Velmor::Audio::DSP::IIOConfiguration& configuration, bool activate);
    /** The selectable position (0 ... count - 1) of the configuration that best fits, or -1 when
        none can take the host's main buses. */
    int SelectIOConfiguration(const SpeakerArrangement* inputs, int32 numInputs, const SpeakerArrangement* outputs,
                              int32 numOutputs, bool& exact) const;
    /** The requested setup's channel counts from its configuration and the buses' counts. */
    void UpdateChannelCounts(Velmor::Audio::DSP::CProcessSetup& requested) const;

    const std::vector<SBus>& GetInputBuses() const noexcept { return mInputs; }
    const std::vector<SBus>& GetOutputBuses() const noexcept { return mOutputs; }

private:
    const Velmor::Audio::DSP::IProcessInfo& mProcessInfo;
    std::vector<SBus> mInputs;
    std::vector<SBus> mOutputs;
};

} // namespace VelmorExt::VST3Plugin
