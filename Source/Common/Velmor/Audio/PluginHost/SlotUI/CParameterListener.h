#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include <memory>

namespace Velmor::DataModel
{
class CEventProviderMTProxy;
}
namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::Audio::PluginHost
{

/** Listens to one hosted parameter's begin-capture, value-changed and end-capture events. A
    hosted plug-in reports them on any thread; given the model's invoker, they reach the
    handlers as posts to the model's thread (one pending post per event kind, each run reading
    the parameter's current state). The parameter is borrowed and must outlive the connection.
    Model's thread. */
class CParameterListener
{
public:
    using ICaptureParam = DataModel::ICaptureParam;

    CParameterListener();
    virtual ~CParameterListener();
    CParameterListener(const CParameterListener&) = delete;
    CParameterListener& operator=(const CParameterListener&) = delete;

    /** Replaces any previous connection. Null invoker: the handlers run on the notifying thread. */
    void Connect(ICaptureParam& source, System::IThreadInvoker* modelInvoker);
    /** Stops listening and forgets the parameter; a notice still posted then does nothing. */
    virtual void Disconnect();

    ICaptureParam* GetSource() const noexcept { return mSource; }

protected:
    virtual void OnBeginCapture() {}
    virtual void OnValueChanged() {}
    virtual void OnEndCapture() {}

private:
    void DisconnectSource();
    void HandleBegin() { OnBeginCapture(); }
    void HandleValue() { OnValueChanged(); }
    void HandleEnd() { OnEndCapture(); }

    ICaptureParam* mSource = nullptr;
    Core::TCommand<CParameterListener> mBegin{this, &CParameterListener::HandleBegin};
    Core::TCommand<CParameterListener> mValue{this, &CParameterListener::HandleValue};
    Core::TCommand<CParameterListener> mEnd{this, &CParameterListener::HandleEnd};
    // Hosted parameters notify through thread-safe providers, so attaching may run on the
    // calling thread.
    System::CMutexThreadInvoker mAttachInvoker;
    std::unique_ptr<DataModel::CEventProviderMTProxy> mBeginEvent;
    std::unique_ptr<DataModel::CEventProviderMTProxy> mValueEvent;
    std::unique_ptr<DataModel::CEventProviderMTProxy> mEndEvent;
};

} // namespace Velmor::Audio::PluginHost
