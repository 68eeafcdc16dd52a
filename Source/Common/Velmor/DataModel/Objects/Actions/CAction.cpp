#include "Velmor/DataModel/Objects/Actions/CAction.h"

#include <algorithm>

namespace Velmor::DataModel::Objects
{

CAction::CAction(Core::ICommand* command, bool owned)
    : mInfo(nullptr, nullptr, nullptr, false), mCommand(command, owned)
{
}

CAction::~CAction()
{
    if (mRun != nullptr)
    {
        // Destroyed from inside its own run: the command may be executing right now.
        SRun* outermost = mRun;
        for (SRun* run = mRun; run != nullptr; run = run->outer)
        {
            run->gone = true;
            outermost = run;
        }
        outermost->kept.swap(mRetired);
        if (mCommand.IsOwned() && mCommand.Get() != nullptr)
            outermost->kept.push_back(mCommand.Detach());
    }
    ReleaseRetired();
}

void CAction::EndOrphanedRun(SRun& run) noexcept
{
    for (Core::ICommand* command : run.kept)
        delete command;
}

const IConstActionInfo& CAction::GetInfo() const
{
    return mInfo;
}

void CAction::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    mEnabledChanged.Notify();
}

void CAction::Execute()
{
    if (!mEnabled || mCommand.Get() == nullptr)
        return;
    SRun run{mRun};
    mRun = &run;
    if (mRunningCount++ == 0)
        mRunningChanged.Notify();
    // A running-event listener may have dropped the command, or the action, meanwhile.
    if (!run.gone)
        if (Core::ICommand* command = mCommand.Get())
            command->Execute();
    if (run.gone)
        return EndOrphanedRun(run);
    if (--mRunningCount == 0)
    {
        mRunningChanged.Notify();
        if (run.gone)
            return EndOrphanedRun(run);
        if (mRunningCount == 0)
            ReleaseRetired();
    }
    mRun = run.outer;
}

void CAction::Disconnect()
{
    Drop(nullptr, false);
}

void CAction::SetCommand(Core::ICommand* command, bool owned)
{
    Drop(command, owned);
}

void CAction::Drop(Core::ICommand* next, bool owned)
{
    // A command taken back while it waits for release is no longer ours to release.
    if (next != nullptr)
        mRetired.erase(std::remove(mRetired.begin(), mRetired.end(), next), mRetired.end());
    Core::ICommand* previous = mCommand.Get();
    if (mRunningCount != 0 && previous != nullptr && previous != next && mCommand.IsOwned())
    {
        // The command may be the one running right now: keep it alive until the run ends.
        mRetired.push_back(mCommand.Detach());
    }
    mCommand.Set(next, owned);
}

void CAction::ReleaseRetired() noexcept
{
    std::vector<Core::ICommand*> retired;
    retired.swap(mRetired);
    for (Core::ICommand* command : retired)
        delete command;
}

} // namespace Velmor::DataModel::Objects
