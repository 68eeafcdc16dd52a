/*
 * Sizes the controller's input and output setting lists, treating negative counts as zero.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"

namespace Velmor::Audio::Plugin
{

CMIDIController::CMIDIController(int inputCount, int outputCount)
    : mInputs(inputCount > 0 ? inputCount : 0), mOutputs(outputCount > 0 ? outputCount : 0)
{
}

} // namespace Velmor::Audio::Plugin
