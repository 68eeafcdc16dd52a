/*
 * Converts a value of the hosted parameter to a position and that position to a value of the host
 * control, and the same in reverse. Parameter events arrive through the base listener, control
 * changes through this class's own command. The flags mFollowing and mMovingControl keep a
 * movement in one direction from starting one in the other.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CMappedParameter.h"

#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"
#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::Audio::PluginHost
{

CMappedParameter::~CMappedParameter()
{
    Disconnect();
}

void CMappedParameter::Connect(Plugin::IAudioProcessor& processor, int paramIndex, ICaptureParam& control,
                               System::IThreadInvoker* modelInvoker)
{
    // The old connection is dropped even if the new index turns out to be out of range, which
    // leaves the object disconnected.
    Disconnect();
    if (paramIndex < 0 || paramIndex >= processor.GetParamsCount())
        return;
    mProcessor = &processor;
    mParamIndex = paramIndex;
    mControl = &control;
    mControl->GetValueChangedEventProvider()->AddListener(mControlChanged);
    CParameterListener::Connect(processor.GetParams().GetItem(paramIndex), modelInvoker);
}

void CMappedParameter::Disconnect()
{
    // The parameter's events stop first, so none of them meets a half-released control.
    CParameterListener::Disconnect();
    ReleaseControl();
    mProcessor = nullptr;
    mParamIndex = -1;
}

void CMappedParameter::ReleaseControl()
{
    if (mControl == nullptr)
        return;
    mControl->GetValueChangedEventProvider()->PurgeListener(&mControlChanged);
    // A gesture cut off here will not deliver its end event, so the capture begun in
    // OnBeginCapture is closed now.
    if (mFollowing && mControl->IsCapturing())
        mControl->EndCapture();
    mFollowing = false;
    mControl = nullptr;
}

void CMappedParameter::OnBeginCapture()
{
    if (mControl == nullptr)
        return;
    mFollowing = true;
    mControl->BeginCapture();
}

void CMappedParameter::OnValueChanged()
{
    ICaptureParam* source = GetSource();
    if (source == nullptr || mControl == nullptr || !mFollowing)
        return;
    const double position = ParamValueToPosition(source->GetInfo(), source->GetValue());
    // SetValue may notify OnControlChanged before it returns; the flag makes that call return
    // early.
    mMovingControl = true;
    mControl->SetValue(ParamPositionToValue(mControl->GetInfo(), position));
    mMovingControl = false;
}

void CMappedParameter::OnEndCapture()
{
    if (mControl == nullptr || !mFollowing)
        return;
    mControl->EndCapture();
    mFollowing = false;
}

void CMappedParameter::OnControlChanged()
{
    // A follow, or a change during the hosted gesture, came from the parameter: no echo.
    if (mMovingControl || mFollowing || mProcessor == nullptr || GetSource() == nullptr)
        return;
    const double position = ParamValueToPosition(mControl->GetInfo(), mControl->GetValue());
    mProcessor->SetParamValue(mParamIndex, ParamPositionToValue(GetSource()->GetInfo(), position));
}

} // namespace Velmor::Audio::PluginHost
