/*
 * Turns frequent executions into one mark that a timer turn consumes. Execute sets the mark; the
 * provider runs mTimerCommand, whose OnTimer takes the mark and runs the wrapped command. A
 * provider that also implements IWokenTimers is woken on demand instead of ticking at a period.
 */
#include "Velmor/System/Timers/CTimerCommandAdapter.h"

namespace Velmor::System
{

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned)
    : mProvider(provider),
      mCommand(command, owned),
      mTimerCommand(new CTimerCommand(this, &CTimerCommandAdapter::OnTimer)),
      mWoken(dynamic_cast<IWokenTimers*>(provider))
{
    Schedule();
}

void CTimerCommandAdapter::Schedule()
{
    if (mWoken != nullptr)
        mWoken->StartWokenTimer(mTimerCommand);
    else if (mProvider)
        mProvider->StartTimer(mRefreshTime, mTimerCommand);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    if (mProvider)
        mProvider->StopTimer(mTimerCommand, true);
    else
        delete mTimerCommand;
}

void CTimerCommandAdapter::Execute()
{
    // Marked before the wake, so the turn it causes finds the mark.
    mPending.Set();
    if (mWoken != nullptr)
        mWoken->Wake();
}

void CTimerCommandAdapter::SetRefreshTime(int ms)
{
    ms = TimerPeriodOf(ms);
    if (mProvider)
        mProvider->StopTimer(mTimerCommand, true);
    else
        delete mTimerCommand;
    // The former timer command was destroyed above, on either branch.
    mTimerCommand = new CTimerCommand(this, &CTimerCommandAdapter::OnTimer);
    mRefreshTime = ms;
    Schedule();
}

int CTimerCommandAdapter::GetRefreshTime() const
{
    return mRefreshTime;
}

void CTimerCommandAdapter::OnTimer()
{
    // The mark is taken before the command runs, so an Execute during the run counts for the next
    // turn.
    if (!mEnabled || mPending.Take() == 0)
        return;
    if (Core::ICommand* command = mCommand.Get())
        command->Execute();
}

} // namespace Velmor::System
