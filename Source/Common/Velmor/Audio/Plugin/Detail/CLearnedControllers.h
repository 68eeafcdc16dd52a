#pragma once

#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"

#include <vector>

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Audio::Plugin
{
class IMIDICCSetting;
}

namespace Velmor::Audio::Plugin::Detail
{

/** The MIDI controllers learned for the parameters, on the audio thread: a received control
    change sets every parameter learned for it as one edit gesture, which ends when no change
    came for a while; an output's controller value is sent when it changed. */
class CLearnedControllers final
{
public:
    using IParamAdapters = IPluginGUIConnections::IParams;
    using ISettings = Containers::IVector<IMIDICCSetting>;

    CLearnedControllers(int inputsCount, int outputsCount);

    /** How many samples a gesture lasts after its last change. */
    void SetGestureLength(int samples) noexcept { mGestureLength = samples; }
    int GetGestureLength() const noexcept { return mGestureLength; }

    /** Sets the adapters (of the infos) learned for a control change on its channel. */
    void Receive(int channel, int number, int value, const ISettings& settings,
                 const DSP::IFilter::IParamInfos& infos, IParamAdapters& adapters) noexcept;
    /** True while a gesture waits for its end. */
    bool HasOpenGestures() const noexcept { return mRunning > 0; }
    /** Ends the gestures that had no change for their length. */
    void Advance(int samplesCount, IParamAdapters* adapters) noexcept;
    /** True, filling event, when output index's controller value differs from the last sent. */
    bool MakeOutputEvent(int index, const ISettings& settings, const DataModel::Objects::IConstParamInfo& info,
                         double value, MIDI::IMIDIEvent& event) noexcept;
    /** The next output events are sent whatever was sent before. */
    void ForgetSentOutputs() noexcept;

private:
    std::vector<int> mCountdowns;
    /** How many countdowns are above 0. */
    int mRunning = 0;
    int mGestureLength = 1;
    std::vector<int> mLastOutputCC;
};

} // namespace Velmor::Audio::Plugin::Detail
