#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CParameterListener.h"

namespace Velmor::Audio::Plugin
{
class IAudioProcessor;
}

namespace Velmor::Audio::PluginHost
{

/** Keeps a host control in step with the hosted parameter assigned to it. During a gesture on
    the hosted parameter (its begin to its end capture) the control follows the parameter's
    position inside a capture of its own; value changes outside a gesture do not move it.
    The other way, a change of the control that is not such a follow (host automation, a skin
    knob) is set on the hosted parameter with the processor's SetParamValue, on the thread that
    changed the control (the model's), and is not echoed back: the parameter's own notice of it
    arrives outside a gesture. Control and processor are borrowed. Model's thread. */
class CMappedParameter final : public CParameterListener
{
public:
    CMappedParameter() = default;
    ~CMappedParameter() override;

    /** Listens to parameter paramIndex of the processor and drives the control. */
    void Connect(Plugin::IAudioProcessor& processor, int paramIndex, ICaptureParam& control,
                 System::IThreadInvoker* modelInvoker);
    /** Stops listening to both; ends a follow still capturing the control. */
    void Disconnect() override;

    ICaptureParam* GetControl() const noexcept { return mControl; }
    int GetParamIndex() const noexcept { return mParamIndex; }
    bool IsFollowing() const noexcept { return mFollowing; }

protected:
    void OnBeginCapture() override;
    void OnValueChanged() override;
    void OnEndCapture() override;

private:
    void OnControlChanged();
    void ReleaseControl();

    Plugin::IAudioProcessor* mProcessor = nullptr;
    int mParamIndex = -1;
    ICaptureParam* mControl = nullptr;
    bool mFollowing = false;
    bool mMovingControl = false;
    Core::TCommand<CMappedParameter> mControlChanged{this, &CMappedParameter::OnControlChanged};
};

} // namespace Velmor::Audio::PluginHost
