/*
 * Derives the visual state from the light widget and a pushed flag. The first match wins:
 * disabled, pushed, hover, focus, then normal, so a disabled widget never looks pushed.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"

namespace Velmor::DataModel::GUIWidgets
{

CPushableWidgetState::CPushableWidgetState(GUI::CLightWidget& widget)
    : TWidgetStateValue(widget, PushableWidget::kNormal)
{
    Update();
}

PushableWidget::EStateValue CPushableWidgetState::Compute()
{
    using namespace PushableWidget;
    GUI::CLightWidget& widget = GetWidget();
    if (!widget.IsEnabled())
        return kDisabled;
    if (mPushed)
        return kPushed;
    if (widget.IsMouseOver())
        return kHover;
    if (widget.HasFocus())
        return kFocus;
    return kNormal;
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    if (pushed == mPushed)
        return;
    mPushed = pushed;
    // Refreshed before the event, so that its listeners find the state up to date.
    Update();
    mPushedChanged.Notify();
}

} // namespace Velmor::DataModel::GUIWidgets
