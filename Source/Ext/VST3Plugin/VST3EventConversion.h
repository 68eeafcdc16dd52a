#pragma once

// The wrapper's names for the event conversions it shares with the host.
#include "Velmor/Audio/VST3Events/VST3EventConversion.h"

namespace VelmorExt::VST3Plugin
{

using Velmor::Audio::VST3Events::ConvertMIDIEventToVST3;
using Velmor::Audio::VST3Events::ConvertParameterPointToMIDI;
using Velmor::Audio::VST3Events::ConvertVST3EventToMIDI;
using Velmor::Audio::VST3Events::kChannelPressureController;
using Velmor::Audio::VST3Events::kPitchBendController;

} // namespace VelmorExt::VST3Plugin
