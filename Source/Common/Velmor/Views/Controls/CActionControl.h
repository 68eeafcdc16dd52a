#pragma once

#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IConstEnable.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/ControlTypes.h"

namespace Velmor::DataModel::Controls
{

/** Binds an action button to an action (not owned): follows its enabled state and info and
    keeps the button's own press gesture, which the action is not told of. */
class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction*>,
                       public virtual Core::IConstEnable
{
public:
    explicit CActionControl(Objects::IConstAction* action = nullptr);
    ~CActionControl() override;
    CActionControl(const CActionControl&) = delete;
    CActionControl& operator=(const CActionControl&) = delete;

    /** False without an action. */
    bool IsEnabled() const override;
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void Connect(Objects::IConstAction* action) override;
    void Disconnect() override;

    Objects::IConstAction* GetAction() const noexcept { return mAction; }
    Core::IEventProvider* GetInfoChangedEventProvider() noexcept { return &mInfoChanged; }
    Core::IEventProvider* GetActionConnectedEventProvider() noexcept { return &mActionConnected; }

private:
    void OnEnabledChanged() { mEnabledChanged.Notify(); }
    void OnInfoChanged() { mInfoChanged.Notify(); }
    void Detach();

    Objects::IConstAction* mAction = nullptr;
    Core::CEventProvider mActionConnected;
    Core::CEventProvider mEnabledChanged;
    Core::CEventProvider mInfoChanged;
    Core::TCommand<CActionControl> mEnabledListener;
    Core::TCommand<CActionControl> mInfoListener;
};

} // namespace Velmor::DataModel::Controls
