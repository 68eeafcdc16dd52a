#include "Velmor/DataModel/Objects/Params/CCaptureParamToStringLink.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

namespace Velmor::DataModel::Objects
{

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstParam* source, IString* destination)
    : CParamToStringLinkBase(source, destination), mConverter("%.1f", false, "{text_value} {unit}")
{
    mConverterCommand.Set(this, &CCaptureParamToStringLink::OnConverterChanged);
    mSourceInfoCommand.Set(this, &CCaptureParamToStringLink::OnSourceInfoChanged);
    mConverter.GetEventProvider()->AddListener(&mConverterCommand);
    // The base ran its own hooks while constructing; follow the source's info from now on.
    OnSourceAttached();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
    Disconnect();
    mConverter.GetEventProvider()->PurgeListener(&mConverterCommand);
}

void CCaptureParamToStringLink::Update()
{
    IConstParam* source = GetSource();
    IString* destination = GetDestination();
    if (source == nullptr || destination == nullptr)
        return;
    char* text = nullptr;
    mConverter.ValueToText(text, source->GetValue());
    destination->SetValue(text);
    delete[] text;
}

void CCaptureParamToStringLink::OnSourceDetached()
{
    if (mWatchedSource != nullptr)
        mWatchedSource->GetObjectInfo().GetEventProvider()->PurgeListener(&mSourceInfoCommand);
    mWatchedSource = nullptr;
}

void CCaptureParamToStringLink::OnSourceAttached()
{
    IConstParam* source = GetSource();
    if (source != mWatchedSource)
    {
        OnSourceDetached();
        mWatchedSource = source;
        if (source != nullptr)
            source->GetObjectInfo().GetEventProvider()->AddListener(&mSourceInfoCommand);
    }
    OnSourceInfoChanged();
}

// A converter change writes the text again, but like any other transfer only while the link is
// enabled and running: a new or disabled link writes nothing.
void CCaptureParamToStringLink::OnConverterChanged()
{
    if (!IsTransferOnModifyOnly())
        OnSourceValueChanged();
}

void CCaptureParamToStringLink::OnSourceInfoChanged()
{
    if (GetSource() != nullptr)
        mConverter.SetParamInfo(GetSource()->GetInfo());
    else
        mConverter.SetParamInfo(CParamInfo());
}

} // namespace Velmor::DataModel::Objects
