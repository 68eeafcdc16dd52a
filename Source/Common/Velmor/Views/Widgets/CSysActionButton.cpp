/*
 * Keeps a button in step with an action held by mControl: its enabled and info events drive the
 * button's state and title, and a push goes back through mControl to execute the action.
 */
#include "Velmor/Views/Widgets/CSysActionButton.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"

namespace Velmor::GUI::Widgets
{

CSysActionButton::CSysActionButton(DataModel::Objects::IConstAction* action) : mControl(action)
{
    mControl.GetEnabledChangedEventProvider()->AddListener(mEnabledListener);
    mControl.GetInfoChangedEventProvider()->AddListener(mInfoListener);
    // The events report later changes, so the starting state and title are fetched by hand.
    OnEnabledChanged();
    OnInfoChanged();
}

CSysActionButton::~CSysActionButton()
{
    // The listeners are destroyed before mControl, so they must leave its events first.
    mControl.GetEnabledChangedEventProvider()->PurgeListener(&mEnabledListener);
    mControl.GetInfoChangedEventProvider()->PurgeListener(&mInfoListener);
}

void CSysActionButton::OnEnabledChanged()
{
    SetEnabled(mControl.IsEnabled());
}

void CSysActionButton::OnInfoChanged()
{
    if (const DataModel::Objects::IConstAction* action = mControl.GetAction())
    {
        const char* name = action->GetInfo().GetName();
        SetText(name != nullptr ? name : "");
    }
}

void CSysActionButton::OnPushed()
{
    // Click bypasses the widget's own enabled state, so the action's is checked again here.
    if (!mControl.IsEnabled())
        return;
    if (DataModel::Objects::IConstAction* action = mControl.GetAction())
        action->Execute();
}

} // namespace Velmor::GUI::Widgets
