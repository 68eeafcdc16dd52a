#pragma once

#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/SystemWidgets.h"

namespace Velmor::GUI::Widgets
{

/** A push button running an action: enabled as the action is (disabled without one), titled
    with the action's name (a button without an action keeps its title). A push runs the action
    only while it is enabled. [main thread] */
class CSysActionButton : public CButton
{
public:
    explicit CSysActionButton(DataModel::Objects::IConstAction* action = nullptr);
    ~CSysActionButton() override;

    DataModel::Controls::CActionControl& GetControl() { return mControl; }

protected:
    void OnPushed() override;

private:
    void OnEnabledChanged();
    void OnInfoChanged();

    DataModel::Controls::CActionControl mControl;
    TMemberCommand<CSysActionButton> mEnabledListener{*this, &CSysActionButton::OnEnabledChanged};
    TMemberCommand<CSysActionButton> mInfoListener{*this, &CSysActionButton::OnInfoChanged};
};

} // namespace Velmor::GUI::Widgets
