/*
 * Subscribes three commands to the events of one parameter through proxies that bring the notices
 * to the model's thread when an invoker is given. Connect builds the proxies first and attaches
 * the commands afterwards. DisconnectSource undoes both by destroying the proxies.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CParameterListener.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/CEventProviderMTProxy.h"

namespace Velmor::Audio::PluginHost
{

CParameterListener::CParameterListener() = default;

CParameterListener::~CParameterListener()
{
    // The helper is not virtual: by now the derived part is destroyed, so an override of
    // Disconnect would not run.
    DisconnectSource();
}

void CParameterListener::Connect(ICaptureParam& source, System::IThreadInvoker* modelInvoker)
{
    DisconnectSource();
    mSource = &source;
    mBeginEvent = std::make_unique<DataModel::CEventProviderMTProxy>(*source.GetBeginCaptureEventProvider(),
                                                                     modelInvoker, mAttachInvoker);
    mValueEvent = std::make_unique<DataModel::CEventProviderMTProxy>(*source.GetValueChangedEventProvider(),
                                                                     modelInvoker, mAttachInvoker);
    mEndEvent = std::make_unique<DataModel::CEventProviderMTProxy>(*source.GetEndCaptureEventProvider(), modelInvoker,
                                                                   mAttachInvoker);
    // Attached only once mSource and all three proxies are set, so a handler called at once finds
    // a valid source.
    mBeginEvent->AddListener(mBegin);
    mValueEvent->AddListener(mValue);
    mEndEvent->AddListener(mEnd);
}

void CParameterListener::Disconnect()
{
    DisconnectSource();
}

void CParameterListener::DisconnectSource()
{
    // Releasing a proxy waits for a run of it in progress and drops its pending post.
    mBeginEvent.reset();
    mValueEvent.reset();
    mEndEvent.reset();
    mSource = nullptr;
}

} // namespace Velmor::Audio::PluginHost
