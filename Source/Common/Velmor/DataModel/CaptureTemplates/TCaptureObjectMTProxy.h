#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureObjectMTProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectProxy.h"

#include <thread>

namespace Velmor::DataModel
{

/** The writable multi-thread proxy: writes and gestures run on the source thread through the
    source invoker while the caller waits, and the proxy reports them at once on the caller's
    thread. The source's own notifications of such a write are not posted back as a refresh;
    after a write the proxy shows what the source kept (a clamped number, for instance).

    TI is the writable interface of the same object as TIConst; writableSource must be that
    object. Everything else is as for the read-only proxy. */
template <class TI, class TIConst, class CInfo>
class TCaptureObjectMTProxy : public virtual TICaptureObjectProxy<TIConst, TI>,
                              public TConstCaptureObjectMTProxy<TIConst, CInfo>
{
public:
    using CBase = TConstCaptureObjectMTProxy<TIConst, CInfo>;
    using IObject = TI;
    using IProxy = TICaptureObjectProxy<TIConst, TI>;
    using ValueType = typename CBase::ValueType;

    TCaptureObjectMTProxy(TIConst& source, TI* writableSource, System::IThreadInvoker* localInvoker,
                          System::IThreadInvoker& sourceInvoker)
        : CBase(source, localInvoker, sourceInvoker),
          mWriteCommand(this, &TCaptureObjectMTProxy::WriteToSource),
          mBeginCaptureCommand(this, &TCaptureObjectMTProxy::BeginCaptureOnSource),
          mEndCaptureCommand(this, &TCaptureObjectMTProxy::EndCaptureOnSource),
          mWritableSource(writableSource)
    {
    }

    /** Always written to the source, also when equal to the cached value; value-changed is
        raised only for a change by the kind's equality (a NaN is no change for a parameter,
        which then writes the cached number; any other function object is one for a curve). */
    void SetValue(ValueType value) override
    {
        bool changed = false;
        {
            Core::CAutoLock guard(this->GetLock());
            this->ReadValueIfDirty();
            changed = this->StoreIfChanged(value);
            this->RunOnSource(mWriteCommand);
        }
        if (changed)
            this->NotifyValueChanged();
    }

    /** Forwarded to the source every time; the begin event is raised only when the proxy was
        not captured yet. */
    void BeginCapture() override
    {
        const bool before = this->SetCaptured(true);
        this->RunOnSource(mBeginCaptureCommand);
        if (!before)
            this->NotifyCapture(true);
    }

    void EndCapture() override
    {
        const bool before = this->SetCaptured(false);
        this->RunOnSource(mEndCaptureCommand);
        if (before)
            this->NotifyCapture(false);
    }

private:
    /** Source thread, while the writer waits. */
    void WriteToSource()
    {
        if (mWritableSource == nullptr)
            return;
        this->SetWritingThread(std::this_thread::get_id());
        mWritableSource->SetValue(this->GetCachedValue());
        if constexpr (CBase::Traits::ReadsBackWrites)
            this->ReadValue();
        this->SetWritingThread(std::thread::id());
    }
    void BeginCaptureOnSource()
    {
        if (mWritableSource != nullptr)
            mWritableSource->BeginCapture();
    }
    void EndCaptureOnSource()
    {
        if (mWritableSource != nullptr)
            mWritableSource->EndCapture();
    }

    Core::TCommand<TCaptureObjectMTProxy> mWriteCommand;
    Core::TCommand<TCaptureObjectMTProxy> mBeginCaptureCommand;
    Core::TCommand<TCaptureObjectMTProxy> mEndCaptureCommand;
    TI* const mWritableSource;
};

} // namespace Velmor::DataModel
