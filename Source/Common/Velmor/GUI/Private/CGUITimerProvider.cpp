#include "Velmor/GUI/Private/CGUITimerProvider.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

namespace Velmor::GUI::Private
{

CGUITimerProvider::~CGUITimerProvider()
{
    SetRunLoop(nullptr);
}

void CGUITimerProvider::StartTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return;
    StopTimer(command, false);
    CTimer timer;
    timer.period = periodMs;
    if (mLoop != nullptr)
        timer.id = mLoop->AddTimer(periodMs, command);
    mTimers[command] = timer;
}

void CGUITimerProvider::StopTimer(Core::ICommand* command, bool destroy)
{
    auto found = mTimers.find(command);
    if (found != mTimers.end())
    {
        if (mLoop != nullptr && found->second.id != 0)
            mLoop->RemoveTimer(found->second.id);
        mTimers.erase(found);
    }
    if (destroy && command != nullptr)
        delete command;
}

void CGUITimerProvider::SetRunLoop(CGUIRunLoop* loop)
{
    if (loop == mLoop)
        return;
    for (auto& entry : mTimers)
    {
        if (mLoop != nullptr && entry.second.id != 0)
            mLoop->RemoveTimer(entry.second.id);
        entry.second.id = loop != nullptr ? loop->AddTimer(entry.second.period, entry.first) : 0;
    }
    mLoop = loop;
}

bool CGUITimerProvider::HasTimer(Core::ICommand* command) const
{
    return mTimers.count(command) != 0;
}

} // namespace Velmor::GUI::Private
