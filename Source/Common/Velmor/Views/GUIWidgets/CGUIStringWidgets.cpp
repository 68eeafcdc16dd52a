#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"

#include "Velmor/Views/GUIWidgets/CFineEditDialogOwner.h"

namespace Velmor::DataModel::GUIWidgets
{

CGUIStringViewer::CGUIStringViewer(Controls::IConstStringObject* string, bool transparent)
    : mViewer(string), mText(mViewer)
{
    mText.SetTransparent(transparent);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Controls::IStringObject* string, bool transparent)
    : mControl(string), mText(mControl), mMouse(&CLightWidget::GetUserMouseTarget(), *this)
{
    mText.SetTransparent(transparent);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(GUI::IMouseTarget* target, CGUIStringEditableViewer& widget)
    : GUI::CMouseTarget(target), mWidget(widget), mMaker(&OpenStringFineEditDialog)
{
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(GUI::IMouseEvent& event)
{
    OpenEditor(event);
    GUI::CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OpenEditor(GUI::IMouseEvent& event)
{
    mEditor.reset();
    // The dialog edits through the widget's own control, so whatever the skin connects later
    // is what an open dialog edits.
    if (mMaker)
        mEditor = mMaker(mWidget, event.GetPosition(), mWidget.mControl);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(GUI::IMouseEvent&)
{
    Controls::CStringControl& control = mWidget.mControl;
    control.BeginCapture();
    // Copied first: writing may replace the info the default text lives in.
    const Core::CCharString text(control.GetInfo().GetDefaultValue());
    control.SetValue(text.GetString());
    control.EndCapture();
}

} // namespace Velmor::DataModel::GUIWidgets
