#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TOwnership.h"
#include "Velmor/DataModel/Objects/CActionInfo.h"
#include "Velmor/DataModel/Objects/IConstActionWrapper.h"

#include <vector>

namespace Velmor::DataModel::Objects
{

/** The plain action over any command, owned or borrowed by its flag. Running events fire only
    around the outermost run when the command runs its own action again. A command replaced or
    disconnected while it runs is released only after that run ends. One thread; no lock. */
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
};

} // namespace Velmor::DataModel::Objects
