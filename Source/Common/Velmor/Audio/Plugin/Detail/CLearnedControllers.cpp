/*
 * Turns received control changes into parameter edits, and output values into control change
 * events. Receive sets the matching adapters and restarts a sample countdown for each; Advance
 * runs the countdowns down and ends the captures. MakeOutputEvent works apart from both, using the
 * last controller value per output to suppress repeats. Settings, infos and adapters are matched
 * by index, so they must list the parameters in the same order.
 */
#include "Velmor/Audio/Plugin/Detail/CLearnedControllers.h"

#include "Velmor/Audio/MIDI/IMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

#include <algorithm>

namespace Velmor::Audio::Plugin::Detail
{

// Negative counts become 0. A countdown of 0 means no open gesture; -1 matches no controller value
// from 0 to 127, so an output's first one is sent.
CLearnedControllers::CLearnedControllers(int inputsCount, int outputsCount)
    : mCountdowns(static_cast<size_t>(std::max(inputsCount, 0)), 0),
      mLastOutputCC(static_cast<size_t>(std::max(outputsCount, 0)), -1)
{
}

void CLearnedControllers::Receive(int channel, int number, int value, const ISettings& settings,
                                  const DSP::IFilter::IParamInfos& infos, IParamAdapters& adapters) noexcept
{
    const int count = std::min({settings.GetCount(), adapters.GetCount(), infos.GetCount(),
                                static_cast<int>(mCountdowns.size())});
    for (int j = 0; j < count; ++j)
    {
        const IMIDICCSetting& setting = settings.GetItem(j);
        if (!setting.IsMIDIEnabled() || setting.GetType() != 0 || setting.GetNumber() != number ||
            (setting.GetChannel() != 0 && setting.GetChannel() != channel))
            continue;
        const double position = value * (1.0 / 127.0);
        const double plain = DataModel::Objects::NormalizedToParamValue(infos.GetItem(j), setting, position);
        auto& adapter = adapters.GetItem(j);
        adapter.BeginCapture();
        adapter.SetValue(plain);
        int& countdown = mCountdowns[static_cast<size_t>(j)];
        // Counts a gesture only when it opens: with a length of 1000, a countdown at 0 adds 1,
        // while a repeat during the gesture adds 1 - 1 = 0 and just restarts the time.
        mRunning += (mGestureLength > 0 ? 1 : 0) - (countdown > 0 ? 1 : 0);
        countdown = mGestureLength;
    }
}

void CLearnedControllers::Advance(int samplesCount, IParamAdapters* adapters) noexcept
{
    // Called twice a block; mostly no gesture runs.
    for (size_t j = 0; mRunning > 0 && j < mCountdowns.size(); ++j)
    {
        int& countdown = mCountdowns[j];
        if (countdown <= 0)
            continue;
        // With 1000 samples left and blocks of 512, the first call leaves 488 and the second -24,
        // which ends the gesture. Below 0 counts as closed, like 0.
        countdown -= samplesCount;
        if (countdown > 0)
            continue;
        --mRunning;
        if (adapters != nullptr && static_cast<int>(j) < adapters->GetCount())
            adapters->GetItem(static_cast<int>(j)).EndCapture();
    }
}

bool CLearnedControllers::MakeOutputEvent(int index, const ISettings& settings,
                                          const DataModel::Objects::IConstParamInfo& info, double value,
                                          MIDI::IMIDIEvent& event) noexcept
{
    if (index < 0 || index >= settings.GetCount() || index >= static_cast<int>(mLastOutputCC.size()))
        return false;
    const IMIDICCSetting& setting = settings.GetItem(index);
    if (!setting.IsMIDIEnabled())
        return false;
    const double position = DataModel::Objects::ParamValueToNormalized(info, setting, value);
    // Rounds to the nearest step: 0.5 gives 63.5 + 0.5, so 64, and 1.0 gives 127.5, cut to 127.
    // Movement within one step makes no event.
    const int cc = static_cast<int>(std::min(position * 127.0, 127.0) + 0.5);
    int& last = mLastOutputCC[static_cast<size_t>(index)];
    if (cc == last)
        return false;
    // Remembered before the caller sends the event: if it is dropped, no second one comes until
    // the step changes or ForgetSentOutputs runs.
    last = cc;
    event.SetSize(3);
    event.SetTime(0.0);
    MIDI::SetMessageType(event, MIDI::kMIDIControlChange);
    MIDI::SetChannel(event, setting.GetChannel());
    MIDI::SetControllerNumber(event, setting.GetNumber());
    MIDI::SetControllerValue(event, cc);
    return true;
}

void CLearnedControllers::ForgetSentOutputs() noexcept
{
    std::fill(mLastOutputCC.begin(), mLastOutputCC.end(), -1);
}

} // namespace Velmor::Audio::Plugin::Detail
