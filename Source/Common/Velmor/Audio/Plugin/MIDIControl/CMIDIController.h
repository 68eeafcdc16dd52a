#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Core/Events/CEventProvider.h"

namespace Velmor::Audio::Plugin
{

/** The plug-in's MIDI controller: one setting per input parameter (automation on), one per
    output parameter (automation off) and the last control change. Lives as long as the
    internals; proxies and learners over its last message must be released before it. */
class CMIDIController final : public IMIDIController
{
public:
    CMIDIController(int inputCount, int outputCount);
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;
    ~CMIDIController() override = default;

    const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return mInputs; }
    Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return mInputs; }
    const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return mOutputs; }
    Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return mOutputs; }
    IConstMIDICCMessage& GetLastCCMessage() override { return mLastMessage; }
    /** Offered to listeners; the controller never raises it itself. */
    Core::IEventProvider& GetEventProvider() override { return mEvent; }

    /** The settings by their class, for the plug-in state. */
    Detail::TMIDICCSettingVector<CInputMIDICCSetting>& GetInputSettings() noexcept { return mInputs; }
    const Detail::TMIDICCSettingVector<CInputMIDICCSetting>& GetInputSettings() const noexcept { return mInputs; }
    Detail::TMIDICCSettingVector<CMIDICCSetting>& GetOutputSettings() noexcept { return mOutputs; }
    const Detail::TMIDICCSettingVector<CMIDICCSetting>& GetOutputSettings() const noexcept { return mOutputs; }

    /** Where the processing stores each block's last control change (forced). */
    CMIDICCMessage& GetLastMessage() noexcept { return mLastMessage; }

private:
    Detail::TMIDICCSettingVector<CInputMIDICCSetting> mInputs;
    Detail::TMIDICCSettingVector<CMIDICCSetting> mOutputs;
    CMIDICCMessage mLastMessage;
    Core::CEventProvider mEvent;
};

} // namespace Velmor::Audio::Plugin
