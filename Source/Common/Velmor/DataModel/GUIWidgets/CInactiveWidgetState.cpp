/*
 * Mirrors a light widget's enabled flag into an observable value, refreshed at each state event of
 * the widget.
 */
#include "Velmor/DataModel/GUIWidgets/CInactiveWidgetState.h"

#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

CInactiveWidgetState::CInactiveWidgetState(GUI::CLightWidget& widget) : mWidget(widget)
{
    // Starts as active, so that the first Update raises nothing for an enabled widget.
    SetValue(InactiveWidget::kActive);
    mWidget.GetStateChangedEvent().AddListener(mUpdateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    mWidget.GetStateChangedEvent().PurgeListener(&mUpdateCommand);
}

void CInactiveWidgetState::Update()
{
    SetValue(mWidget.IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive);
}

} // namespace Velmor::DataModel::GUIWidgets
