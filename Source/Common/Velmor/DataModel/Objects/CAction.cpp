#include "Velmor/DataModel/Objects/CAction.h"

#include <algorithm>

namespace Velmor::DataModel::Objects
{

CAction::CAction(Core::ICommand* command, bool owned)
    : mInfo(nullptr, nullptr, nullptr, false), mCommand(command, owned)
{
}

CAction::~CAction()
{
    ReleaseRetired();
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
    if (mRunningCount++ == 0)
        mRunningChanged.Notify();
    // A running-event listener may have dropped the command meanwhile.
    if (Core::ICommand* command = mCommand.Get())
        command->Execute();
    if (--mRunningCount == 0)
    {
        mRunningChanged.Notify();
        if (mRunningCount == 0)
            ReleaseRetired();
    }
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
