/*
 * Lets a parameter be set from a popup menu, the wheel or keys. Execute formats the items through
 * a private parameter, so the real one is not written while the menu is built; a callback later
 * writes the chosen position, ends the capture and lowers the running count. The user control
 * bypasses the menu: it converts wheel notches and key repeats into fractions of the 0 to 1 range.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamDropDownList.h"

#include "Velmor/Views/GUIWidgets/HostPlacement.h"
#include "Velmor/GUI/CMenu.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** The position of item i of n; one item stands for position 0. */
double ItemPosition(int item, int count)
{
    // Item 2 of 5 is at 2 / 4 = 0.5; a count of 1 would divide zero by zero.
    return count > 1 ? static_cast<double>(item) / (count - 1) : 0.0;
}

} // namespace

CDropDownListButtonAction::CDropDownListButtonAction(Controls::IParamObject* param)
    : mControl(param), mTextViewer(&mPrivate)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction()
{
    mTextViewer.Disconnect();
}

void CDropDownListButtonAction::Execute()
{
    // A second call would replace mMenu and so destroy the menu that is still open.
    if (mMenu != nullptr && mMenu->IsBeingTracked())
        return;
    // Listeners hear of the change from 0 to 1 and back; a call that finds nothing to show
    // notifies both.
    if (mRunning++ == 0)
        mRunningChanged.Notify();
    const auto stop = [this] {
        if (--mRunning == 0)
            mRunningChanged.Notify();
    };
    SHostPlacement placement;
    const int n = mControl.GetZoomedPositionsCount();
    // The null test has to precede *mWidget. A count of 4096 still gets a menu, 4097 does not.
    if (mWidget == nullptr || n <= 0 || n > kMaxItems || !FindHostPlacement(*mWidget, placement))
    {
        stop();
        return;
    }
    mMenu = std::make_unique<GUI::CPopupMenu>();
    // The private parameter speaks the parameter's texts.
    if (const Objects::IConstParamInfo* info = mControl.GetParamInfo())
        mPrivate.GetInfoObject().CopyFrom(*info);
    for (int i = 0; i < n; ++i)
    {
        // The viewer is updated after the value is written and before its text is read, or an item
        // would get the text of the one before.
        mPrivate.SetValue(mControl.PositionToValue(ItemPosition(i, n)));
        mTextViewer.Update();
        mMenu->AddTextItem(mTextViewer.GetValue(), nullptr);
    }
    // With 5 items and a value of 0.6, int(2.4 + 0.5) checks item 2.
    mMenu->CheckItem(n > 1 ? static_cast<int>(mControl.GetValue() * (n - 1) + 0.5) : 0, true);
    mControl.BeginCapture();
    const Core::C2DSize size = mWidget->GetSize();
    // The menu counts from its owner window's corner; the action deleted first deletes the
    // menu, which then calls nothing.
    mMenu->Popup(placement.window, placement.widgetInWindow.x + size.width / 2,
                 placement.widgetInWindow.y + size.height / 2, [this, n, stop](std::int32_t index) {
                     // Index -1 writes nothing, yet the capture and the running count are still
                     // closed. The captured n keeps the index in step with the items added, even
                     // if the positions count has changed since.
                     if (index != -1)
                         mControl.SetValue(ItemPosition(index, n));
                     mControl.EndCapture();
                     stop();
                 });
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseTarget,
                                                             GUI::IKeyboardTarget* keyboardTarget,
                                                             Controls::IParamControl& control)
    : GUI::CMouseTarget(mouseTarget), GUI::CKeyboardTarget(keyboardTarget), mControl(control)
{
}

void CSkinParamDropDownUserControl::OnRightClick(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightClick(event);
    mControl.BeginCapture();
    mControl.ResetToDefault();
    mControl.EndCapture();
}

void CSkinParamDropDownUserControl::OnMouseWheel(GUI::IMouseWheelEvent& event)
{
    GUI::CMouseTarget::OnMouseWheel(event);
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    double notches = event.GetWheelDelta();
    if (mReverseWheel)
        notches = -notches;
    // With 5 visible positions, one notch moves the value by 1 / 4 = 0.25.
    const double n = mControl.GetVisiblePositionsCount();
    // One item has nothing to step to: no write, no gesture.
    if (n > 1.0 && notches != 0.0)
    {
        mWheel.BeginNotch();
        mControl.SetValue(mControl.GetValue() + notches / (n - 1.0));
        mWheel.EndNotch();
    }
    mControl.SetPositionsZoomed(false);
}

void CSkinParamDropDownUserControl::StepBy(double items)
{
    const int m = mControl.GetPositionsCount();
    // Leaves before the division by m - 1, which is 0 for one position.
    if (m < 2)
        return;
    // The capture is not ended here but in OnKeyUp.
    mControl.BeginCapture();
    mControl.SetValue(mControl.GetValue() + items / (m - 1));
}

void CSkinParamDropDownUserControl::OnKeyDown(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    // A repeat count of 3 becomes one write that moves three items.
    const double r = event.GetRepeatCount();
    switch (event.GetKey())
    {
    case kVirtualKeyArrowUp:
    case kVirtualKeyArrowLeft: StepBy(-r); break;
    case kVirtualKeyArrowDown:
    case kVirtualKeyArrowRight: StepBy(r); break;
    case kVirtualKeyCharacter:
    {
        // Reverse swaps plus and minus; the arrows keep their direction.
        const double k = mControl.IsReverse() ? -r : r;
        switch (event.GetCharacter())
        {
        case '+': StepBy(k); break;
        case '-': StepBy(-k); break;
        case 'd':
        case 'D':
            mControl.BeginCapture();
            mControl.ResetToDefault();
            mControl.EndCapture();
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(GUI::IKeyEvent& event)
{
    if (HandlesKey(event))
        mControl.EndCapture();
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CSkinParamDropDownUserControl::HandlesKey(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    // The keys named here match those OnKeyDown acts on; others are left to the base class.
    switch (event.GetKey())
    {
    case kVirtualKeyArrowUp:
    case kVirtualKeyArrowDown:
    case kVirtualKeyArrowLeft:
    case kVirtualKeyArrowRight: return true;
    case kVirtualKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
        case '-':
        case 'd':
        case 'D': return true;
        default: break;
        }
        break;
    default: break;
    }
    return GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace Velmor::DataModel::GUIWidgets
