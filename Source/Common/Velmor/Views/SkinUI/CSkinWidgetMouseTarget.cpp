/*
 * Picks the command a click on the skin's root runs, preferring the skin's own action to the
 * default, and passes a plain left click on to the base target.
 */
#include "Velmor/Views/SkinUI/CSkinWidgetMouseTarget.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::AppEngine
{

CSkinWidgetMouseTarget::CSkinWidgetMouseTarget(GUI::IMouseTarget* next) : GUI::CMouseTarget(next) {}

CSkinWidgetMouseTarget::~CSkinWidgetMouseTarget() = default;

void CSkinWidgetMouseTarget::SetAction(const DataModel::Objects::IConstAction* action, bool owned)
{
    // Setting the held action again must not delete it: the pointer is released first, then taken
    // back if owned is true. With owned false, ownership goes back to the caller.
    if (mOwned != nullptr && mOwned.get() != action)
        mOwned.reset();
    else if (mOwned != nullptr)
        (void)mOwned.release();
    if (owned && action != nullptr)
        mOwned.reset(action);
    mAction = action;
}

Core::ICommand* CSkinWidgetMouseTarget::GetEffectiveAction() const
{
    // The cast is needed because running a command is a non-const operation, while the action is
    // stored as const.
    if (mAction != nullptr)
        return const_cast<DataModel::Objects::IConstAction*>(mAction);
    return mDefault;
}

void CSkinWidgetMouseTarget::Run()
{
    if (Core::ICommand* action = GetEffectiveAction())
        action->Execute();
}

void CSkinWidgetMouseTarget::OnLeftClick(GUI::IMouseEvent& event)
{
    // Ctrl + click is the right click of a one-button mouse.
    if (event.IsKeyDown(GUI::kModifierCtrl))
    {
        Run();
        return;
    }
    GUI::CMouseTarget::OnLeftClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(GUI::IMouseEvent&)
{
    Run();
}

} // namespace Velmor::AppEngine
