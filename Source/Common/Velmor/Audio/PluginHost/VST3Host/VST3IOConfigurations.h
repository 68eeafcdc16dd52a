#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"

#include <vector>

namespace Velmor::Audio::VST3Host
{

namespace VST3 = Platform::VST3;

/** The speaker arrangement a bus of n channels is given (mono is its own speaker). */
VST3::SpeakerArrangement GetDefaultSpeakerArrangement(int channels) noexcept;

/** What one I/O configuration sets on the plug-in: an arrangement and an active flag per audio
    bus, every bus of each direction listed. */
struct SArrangementSet
{
    std::vector<VST3::SpeakerArrangement> inputs, outputs;
    std::vector<bool> inputsActive, outputsActive;
};

/** Probing stops once its work reaches kMaxProbeWork (each call of the plug-in counts one: bus
    arrangements offered, bus infos and arrangements read; each layout looked at counts one and
    one per bus), or once kMaxIOConfigurations are listed. */
inline constexpr long kMaxProbeWork = 1L << 22;
inline constexpr int kMaxIOConfigurations = 1024;

/** The plug-in's I/O configurations, found by offering it every combination of channel counts
    (1 to 8 per bus, the further buses of a direction sharing one count) over every number of
    active buses: configuration 0 is the plug-in's default (its buses up to the last active by
    default, their current arrangements), then each distinct layout the plug-in accepted, within
    the bounds above (at most kMaxBuses buses of each direction are looked at). The process info
    gets them as its alternatives, its default taking the largest of them; sets holds the
    arrangements of each, in the same order. */
void ProbeIOConfigurations(VST3::IComponent& component, VST3::IAudioProcessor& processor, DSP::CProcessInfo& info,
                           std::vector<SArrangementSet>& sets);

} // namespace Velmor::Audio::VST3Host
