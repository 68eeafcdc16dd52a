/*
 * Hooks a command to the source's changed event for the learner's whole life; disabling only makes
 * the command return early.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CMIDILearner.h"

#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"

namespace Velmor::Audio::Plugin
{

CMIDILearner::CMIDILearner(IConstMIDICCMessage& source, IMIDICCSetting& target, bool enabled)
    : mSource(source), mTarget(target), mEnabled(enabled)
{
    mSource.GetChangedEvent().AddListener(&mLearn);
}

CMIDILearner::~CMIDILearner()
{
    mSource.GetChangedEvent().PurgeListener(&mLearn);
}

void CMIDILearner::SetEnabled(bool enabled)
{
    // The exchange returns the former state, so repeating a state notifies nobody.
    if (mEnabled.exchange(enabled, std::memory_order_acq_rel) != enabled)
        mEnabledChanged.Notify();
}

void CMIDILearner::Learn()
{
    if (!IsEnabled())
        return;
    // Two separate sets: the target can raise its changed event twice.
    mTarget.SetNumber(mSource.GetNumber());
    mTarget.SetChannel(mSource.GetChannel());
}

} // namespace Velmor::Audio::Plugin
