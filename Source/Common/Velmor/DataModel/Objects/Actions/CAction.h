#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/Objects/Actions/CActionInfo.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionWrapper.h"

#include <vector>

namespace Velmor::DataModel::Objects
{

/** The plain action over any command, owned or borrowed by its flag. Running events fire only
    around the outermost run when the command runs its own action again. A command replaced or
    disconnected while it runs is released only after that run ends; so is the command of an
    action destroyed by its own command (a script that removes the item holding the action), and
    the runs then touch the action no more. One thread; no lock. */
class CAction : public virtual IConstActionWrapper
{
public:
    CAction(Core::ICommand* command = nullptr, bool owned = false);
    ~CAction() override;
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    bool IsRunning() const override { return mRunningCount != 0; }
    Core::IEventProvider* GetRunningEventProvider() override { return &mRunningChanged; }
    const IConstActionInfo& GetInfo() const override;
    /** For the creator, which fills name, comment and icon. */
    CActionInfo& GetInfo() noexcept { return mInfo; }

    void SetEnabled(bool enabled) override;
    void Execute() override;
    /** Drops the command (released when owned); Execute then does nothing. */
    void Disconnect() override;
    /** Releases the old command when owned and different; no event. */
    void SetCommand(Core::ICommand* command, bool owned);

private:
    // One per running Execute, innermost first. When the action goes while they run, the
    // outermost keeps the commands the action owned until it returns.
    struct SRun
    {
        SRun* outer;
        bool gone = false;
        std::vector<Core::ICommand*> kept;
    };

    /** The end of a run whose action went meanwhile. */
    static void EndOrphanedRun(SRun& run) noexcept;
    void Drop(Core::ICommand* next, bool owned);
    void ReleaseRetired() noexcept;

    CActionInfo mInfo;
    Core::TOwnership<Core::ICommand> mCommand;
    // Owned commands dropped while the action runs wait here for the outermost run to end.
    std::vector<Core::ICommand*> mRetired;
    Core::CEventProvider mEnabledChanged;
    Core::CEventProvider mRunningChanged;
    bool mEnabled = true;
    int mRunningCount = 0;
    SRun* mRun = nullptr;
};

} // namespace Velmor::DataModel::Objects
