#pragma once

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::Audio::DSP::Testing
{

/** Counts the notifications of one event provider while it lives. */
class CEventCounter
{
public:
    explicit CEventCounter(Core::IEventProvider* provider) : mProvider(provider) { mProvider->AddListener(mCommand); }
    ~CEventCounter() { mProvider->PurgeListener(&mCommand); }
    CEventCounter(const CEventCounter&) = delete;
    CEventCounter& operator=(const CEventCounter&) = delete;

    /** The count so far, which starts again from 0. */
    int Take()
    {
        const int count = mCount;
        mCount = 0;
        return count;
    }

private:
    void Increment() { ++mCount; }

    Core::IEventProvider* mProvider;
    int mCount = 0;
    Core::TCommand<CEventCounter> mCommand{this, &CEventCounter::Increment};
};

} // namespace Velmor::Audio::DSP::Testing
