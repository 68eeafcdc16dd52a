/*
 * Reduces a widget's enabled, hover and focus flags and its pushed flag to one visual state,
 * worked out again at each widget event and each change of the pushed flag.
 */
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"

#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

CPushableWidgetState::CPushableWidgetState(GUI::CLightWidget& widget) : mWidget(widget)
{
    // Start as an idle widget, so that a first computed kNormal raises nothing.
    SetValue(PushableWidget::kNormal);
    mWidget.GetStateChangedEvent().AddListener(mUpdateCommand);
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    mWidget.GetStateChangedEvent().PurgeListener(&mUpdateCommand);
}

void CPushableWidgetState::Update()
{
    using namespace PushableWidget;
    // The first match wins: a disabled widget shows kDisabled even while pushed, and kPushed hides
    // hover and focus.
    EStateValue state = kNormal;
    if (!mWidget.IsEnabled())
        state = kDisabled;
    else if (mPushed)
        state = kPushed;
    else if (mWidget.IsMouseOver())
        state = kHover;
    else if (mWidget.HasFocus())
        state = kFocus;
    SetValue(state);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    if (pushed == mPushed)
        return;
    mPushed = pushed;
    Update();
    // Raised after Update, so listeners already find the new visual state.
    mPushedChanged.Notify();
}

} // namespace Velmor::DataModel::GUIWidgets
