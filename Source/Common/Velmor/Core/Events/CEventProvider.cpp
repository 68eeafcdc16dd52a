#include "Velmor/Core/Events/CEventProvider.h"

#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::Core
{

CEventProvider::CEventProvider() : mCursor(mListeners.end())
{
}

CEventProvider::~CEventProvider()
{
    // A listener may destroy the provider's owner while it is notified: the passes stop.
    for (SPass* pass = mPass; pass != nullptr; pass = pass->outer)
        pass->gone = true;
}

void CEventProvider::AddListener(ICommand* listener)
{
    if (listener != nullptr)
        mListeners.push_back(SEntry{listener, false});
}

void CEventProvider::AddListener(ICommand& listener)
{
    AddListener(&listener);
}

void CEventProvider::RemoveListener(ICommand*& listener, bool destroy)
{
    if (listener == nullptr)
        return;
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it)
    {
        if (it->listener == listener)
        {
            Erase(it);
            break;
        }
    }
    if (destroy)
    {
        delete listener;
        listener = nullptr;
    }
}

void CEventProvider::PurgeListener(ICommand* listener)
{
    for (auto it = mListeners.begin(); it != mListeners.end();)
    {
        auto next = std::next(it);
        if (it->listener == listener)
            Erase(it);
        it = next;
    }
}

void CEventProvider::Notify()
{
    if (!mEnabled)
    {
        ++mSuppressed;
        return;
    }
    SPass pass{nullptr, mPass, false};
    mPass = &pass;
    // A nested pass restarts the shared cursor and leaves it at the end, so the outer pass stops
    // there: every listener not running at the time sees the latest notification once.
    mCursor = mListeners.begin();
    while (mCursor != mListeners.end())
    {
        SEntry& entry = *mCursor;
        pass.current = &entry;
        ++mCursor;
        if (entry.busy)
            continue;
        entry.busy = true;
        entry.listener->Execute();
        if (pass.gone)
            return;
        if (pass.current != nullptr)
            pass.current->busy = false;
    }
    mPass = pass.outer;
}

bool CEventProvider::SetNotificationsEnabled(bool enabled)
{
    const bool previous = mEnabled;
    if (enabled != previous)
    {
        mEnabled = enabled;
        if (enabled)
            mSuppressed = 0;
    }
    return previous;
}

void CEventProvider::Erase(CEntries::iterator position)
{
    for (SPass* pass = mPass; pass != nullptr; pass = pass->outer)
    {
        if (pass->current == &*position)
            pass->current = nullptr;
    }
    if (mCursor == position)
        ++mCursor;
    mListeners.erase(position);
}

} // namespace Velmor::Core
