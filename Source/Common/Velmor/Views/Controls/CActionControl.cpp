/*
 * Passes an action's enabled and info events on as the control's own, so observers stay subscribed
 * to one object while the action behind it is swapped. Connect replaces the action and announces
 * the new one; Disconnect, like Connect with null, unhooks the old one without raising an event. A
 * connected action must live until it is detached, because Detach still calls into it.
 */
#include "Velmor/Views/Controls/CActionControl.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"

namespace Velmor::DataModel::Controls
{

CActionControl::CActionControl(Objects::IConstAction* action)
    : mEnabledListener(this, &CActionControl::OnEnabledChanged), mInfoListener(this, &CActionControl::OnInfoChanged)
{
    if (action != nullptr)
        Connect(action);
}

CActionControl::~CActionControl()
{
    Detach();
}

bool CActionControl::IsEnabled() const
{
    return mAction != nullptr && mAction->IsEnabled();
}

void CActionControl::Detach()
{
    if (mAction == nullptr)
        return;
    mAction->GetEnabledChangedEventProvider()->PurgeListener(&mEnabledListener);
    mAction->GetInfo().GetEventProvider()->PurgeListener(&mInfoListener);
    mAction = nullptr;
}

void CActionControl::Connect(Objects::IConstAction* action)
{
    // Read before Detach, after which IsEnabled is false: swapping one enabled action for another
    // then raises no enabled-changed event.
    const bool wasEnabled = IsEnabled();
    Detach();
    mAction = action;
    if (mAction == nullptr)
        return;
    mAction->GetEnabledChangedEventProvider()->AddListener(mEnabledListener);
    mAction->GetInfo().GetEventProvider()->AddListener(mInfoListener);
    mActionConnected.Notify();
    if (IsEnabled() != wasEnabled)
        mEnabledChanged.Notify();
    mInfoChanged.Notify();
}

void CActionControl::Disconnect()
{
    Detach();
}

} // namespace Velmor::DataModel::Controls
