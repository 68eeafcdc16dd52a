#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

namespace Velmor::DataModel::Objects
{

/** An action whose run is posted to an invoker's thread: executing it returns at once, and the
    member function runs there later, inside the capture's begin and end when one is given (a
    skin's gesture). Owner, invoker and capture are borrowed and must outlive the action, or the
    invoker's owner must drop what is pending first. */
template <class Owner>
class TConstAsyncActionWrapper final : public CAction
{
public:
    using Method = void (Owner::*)();

    TConstAsyncActionWrapper(Owner& owner, Method method, System::IThreadInvoker& invoker,
                             Core::ICapture* capture = nullptr)
        : mOwner(owner), mMethod(method), mInvoker(invoker), mCapture(capture)
    {
        SetCommand(&mPost, false);
    }
    ~TConstAsyncActionWrapper() override { Disconnect(); }

    void SetCapture(Core::ICapture* capture) { mCapture = capture; }

private:
    void Post() { (void)mInvoker.Post(&mRun, false); }
    void Run()
    {
        Core::ICapture* capture = mCapture;
        if (capture != nullptr)
            capture->BeginCapture();
        (mOwner.*mMethod)();
        if (capture != nullptr)
            capture->EndCapture();
    }

    Owner& mOwner;
    Method mMethod;
    System::IThreadInvoker& mInvoker;
    Core::ICapture* mCapture;
    Core::TCommand<TConstAsyncActionWrapper> mRun{this, &TConstAsyncActionWrapper::Run};
    Core::TCommand<TConstAsyncActionWrapper> mPost{this, &TConstAsyncActionWrapper::Post};
};

} // namespace Velmor::DataModel::Objects
