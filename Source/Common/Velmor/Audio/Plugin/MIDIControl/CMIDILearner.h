#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <atomic>

namespace Velmor::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

/** MIDI learn for one setting: while enabled, every control change of the source copies its
    controller number and then its channel into the setting, on the thread that raised the
    change (the audio thread). The setting follows the most recent controller until the learner
    is disabled or destroyed. Source and setting are borrowed and must outlive the learner. */
class CMIDILearner final : public virtual Core::IEnable
{
public:
    CMIDILearner(IConstMIDICCMessage& source, IMIDICCSetting& target, bool enabled);
    CMIDILearner(const CMIDILearner&) = delete;
    CMIDILearner& operator=(const CMIDILearner&) = delete;
    ~CMIDILearner() override;

    bool IsEnabled() const override { return mEnabled.load(std::memory_order_acquire); }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    /** [main thread] */
    void SetEnabled(bool enabled) override;

private:
    void Learn();

    IConstMIDICCMessage& mSource;
    IMIDICCSetting& mTarget;
    Core::TCommand<CMIDILearner> mLearn{this, &CMIDILearner::Learn};
    std::atomic<bool> mEnabled;
    Core::CEventProvider mEnabledChanged;
};

} // namespace Velmor::Audio::Plugin
