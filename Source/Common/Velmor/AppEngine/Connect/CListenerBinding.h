#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::AppEngine
{

/** One listener on one event until disconnected or destroyed. Handed to a model as an owned
    disconnectable, it ends when the model disconnects, before the model lets go of the objects
    whose events it watches. Both are borrowed. */
class CListenerBinding final : public Core::IDisconnect
{
public:
    CListenerBinding(Core::IEventProvider& event, Core::ICommand& listener) : mEvent(&event), mListener(listener)
    {
        mEvent->AddListener(&mListener);
    }
    ~CListenerBinding() override { Disconnect(); }
    CListenerBinding(const CListenerBinding&) = delete;
    CListenerBinding& operator=(const CListenerBinding&) = delete;

    void Disconnect() override
    {
        if (mEvent != nullptr)
            mEvent->PurgeListener(&mListener);
        mEvent = nullptr;
    }

private:
    Core::IEventProvider* mEvent;
    Core::ICommand& mListener;
};

} // namespace Velmor::AppEngine
