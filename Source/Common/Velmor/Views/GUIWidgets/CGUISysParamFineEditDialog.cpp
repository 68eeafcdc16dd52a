/*
 * Pop-up panels in which a value is typed: the window base turns creation, keys, focus loss and
 * destruction into calls on a panel that the derived class supplies, one for a parameter and one
 * for a string. Creation opens the panel, and each way of closing leads to ClosePanel, so an edit
 * gesture that was begun is also ended. A derived destructor has to call CloseBeforeTeardown
 * first, because ClosePanel is virtual. The functions at the end find the host window of a widget,
 * build a dialog and place it on the screen.
 */
#include "Velmor/Views/GUIWidgets/CGUISysParamFineEditDialog.h"

#include "Velmor/Views/Controls/IParamControl.h"
#include "Velmor/Views/GUIWidgets/CFineEditDialogOwner.h"
#include "Velmor/Views/GUIWidgets/HostPlacement.h"
#include "Velmor/Views/GUIWidgets/TypedKeys.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** Runs a member of an object once, as a posted command that deletes itself. */
class CDestroyLater final : public Core::ICommand
{
public:
    explicit CDestroyLater(GUI::CWindow& window) : mWindow(window) {}
    void Execute() override { mWindow.Destroy(); }

private:
    GUI::CWindow& mWindow;
};

} // namespace

CFineEditWindow::CFineEditWindow(const GUI::CGUIContext& context) : GUI::Widgets::CStyledWindow(context)
{
    mContent.SetSize(Core::C2DSize(kBoxWidth, kBoxHeight));
    SetContent(&mContent);
    // The window is its own keyboard target through its private base, so the key handlers below
    // receive what is typed.
    SetKeyboardTarget(this);
    GetFocusEvent().AddListener(mFocusCommand);
    GetDestroyedEvent().AddListener(mDestroyedCommand);
}

// Both commands are unhooked before Destroy: OnDestroyed calls ClosePanel, which is pure virtual
// once the derived part is gone, and OnFocusChanged would post a command that refers to a dying
// window.
CFineEditWindow::~CFineEditWindow()
{
    // The panel is gone by now: the derived teardown closed it.
    GetDestroyedEvent().PurgeListener(&mDestroyedCommand);
    GetFocusEvent().PurgeListener(&mFocusCommand);
    SetKeyboardTarget(nullptr);
    Destroy();
}

void CFineEditWindow::CloseBeforeTeardown()
{
    // Destroying a created window already closes the panel through OnDestroyed. The explicit
    // ClosePanel covers a window that raises no such event, so ClosePanel has to tolerate a second
    // call.
    Destroy();
    ClosePanel();
}

void CFineEditWindow::SetWidth(int width)
{
    mContent.SetSize(Core::C2DSize(width, mContent.GetSize().height));
}

bool CFineEditWindow::OnCreate()
{
    // The panel opens first, since the drawing asks IsPanelOpen and the title comes from
    // OpenPanel; the content is invalidated only after that.
    SetTitle(OpenPanel());
    mContent.InvalidateAll();
    SetFocus(true);
    return true;
}

bool CFineEditWindow::HandlesKey(GUI::IKeyEvent&)
{
    // Every key of the panel goes to its text box.
    return IsPanelOpen();
}

void CFineEditWindow::OnKeyDown(GUI::IKeyEvent& event)
{
    std::u32string characters;
    std::uint32_t modifiers = 0;
    ReadTypedKey(event, characters, modifiers);
    PanelKeyDown(event.GetKey(), characters, modifiers);
    AfterKey();
}

void CFineEditWindow::OnKeyUp(GUI::IKeyEvent& event)
{
    PanelKeyUp(event.GetKey());
    AfterKey();
}

// A key handler of the panel does not report that it closed, so the state is asked after every
// press and release. While the panel stays open the whole content is redrawn.
void CFineEditWindow::AfterKey()
{
    // Enter and Escape close the panel; its window goes with it.
    if (!IsPanelOpen())
        Destroy();
    else
        mContent.InvalidateAll();
}

void CFineEditWindow::OnFocusChanged()
{
    // The event comes for gains as well as losses, and only a loss with a native window still
    // present matters.
    if (!HasFocus() && IsCreated())
    {
        // Posted, so that the window is not destroyed in the middle of its own focus notification.
        // If the post is refused the command never runs to delete itself, so it is deleted here.
        auto* later = new CDestroyLater(*this);
        if (!GetThreadInvoker().Post(later, true))
            delete later;
    }
}

void CFineEditWindow::OnDestroyed()
{
    // Closing by any way ends the gesture; losing the focus writes what was typed.
    ClosePanel();
}

void CFineEditWindow::CContent::OnDraw(Graphics::IDrawSurface& surface)
{
    const Core::C2DRectangle bounds = GetBounds();
    GUI::Widgets::ControlPainter::PaintWindowBackground(surface, bounds);
    GUI::Widgets::ControlPainter::PaintTextField(surface, bounds, mOwner.GetBox(), mOwner.IsPanelOpen());
}

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(const GUI::CGUIContext& context,
                                                       Controls::IParamControl& controller)
    : CFineEditWindow(context), mController(controller), mPanel(controller)
{
    mController.GetParamInfoChangedEventProvider()->AddListener(mInfoCommand);
}

// The close comes first, while mPanel and the overrides of this class still exist. The controller
// is used after it, so it has to outlive the dialog.
CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    CloseBeforeTeardown();
    mController.GetParamInfoChangedEventProvider()->PurgeListener(&mInfoCommand);
}

std::string CGUISysParamFineEditDialog::OpenPanel()
{
    mPanel.Open();
    return mPanel.GetTitle();
}

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(const GUI::CGUIContext& context,
                                                         Controls::IStringObject* string)
    : CFineEditWindow(context), mText(string), mString(string)
{
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    CloseBeforeTeardown();
}

std::string CGUISysStringFineEditDialog::OpenPanel()
{
    // A second call while open only answers the name, so the gesture is begun once. The capture
    // begins before the box gets the focus, which keeps every later write inside the gesture, and
    // selecting everything lets the first typed character replace the old text.
    if (!mOpen)
    {
        mOpen = true;
        if (mString != nullptr)
            mString->BeginCapture();
        mText.GetBox().InvalidateAll();
        mText.GetBox().OnFocusGained();
        mText.GetBox().SelectAll();
        mText.GetBox().GetEnterEvent().AddListener(mEnterCommand);
    }
    // A std::string cannot be built from a null pointer, so a missing name becomes an empty title.
    const char* name = mText.GetControl().GetInfo().GetName();
    return name != nullptr ? name : "";
}

void CGUISysStringFineEditDialog::ClosePanel()
{
    if (!mOpen)
        return;
    // Cleared before anything else, so that a call arriving while the box loses its focus, or from
    // OnDestroyed afterwards, returns at the check above. The box loses the focus before
    // EndCapture because that may still write text, which belongs to the gesture.
    mOpen = false;
    mText.GetBox().GetEnterEvent().PurgeListener(&mEnterCommand);
    mText.GetBox().OnFocusLost();
    if (mString != nullptr)
        mString->EndCapture();
}

void CGUISysStringFineEditDialog::PanelKeyDown(std::int32_t key, const std::u32string& characters,
                                               std::uint32_t modifiers)
{
    if (key == GUI::Keys::kVirtualKeyEsc)
    {
        // What was typed is already written.
        ClosePanel();
        return;
    }
    // Enter is not tested here: the box raises its enter event, and OnEnter closes the panel.
    mText.GetBox().OnKeyDown(key, characters, modifiers);
}

void CGUISysStringFineEditDialog::PanelKeyUp(std::int32_t key)
{
    // The press may already have closed the panel; its release must not reach a box that has lost
    // the focus.
    if (mOpen)
        mText.GetBox().OnKeyUp(key);
}

// Defined here, where the dialog's class is complete, as destroying the pointer to it requires.
CFineEditDialogOwner::CFineEditDialogOwner() = default;
CFineEditDialogOwner::~CFineEditDialogOwner() = default;

namespace
{
/** Shows a made panel with its top-left at the point of the widget, owned by the widget's window,
    shifted inside the monitor of that point where it would cross an edge. */
bool ShowPanelAt(CFineEditWindow& panel, const SHostPlacement& placement, Core::C2DPoint at)
{
    // Hidden until it has its final place, so it is not seen jumping there.
    panel.Show(false);
    const Core::C2DPoint point(placement.widgetOnScreen.x + at.x, placement.widgetOnScreen.y + at.y);
    panel.SetPosition(point);
    if (!panel.CreateNativeWindow(placement.window))
        return false;
    // The monitor is looked up by the requested point, not by the panel. An empty rectangle means
    // no limits are known, and the panel stays at the point.
    const GUI::SBackendRect monitor = placement.context->GetBackend().GetMonitorBounds(point.x, point.y);
    const Core::C2DSize size = panel.GetSize();
    if (monitor.width > 0 && monitor.height > 0)
    {
        // With a monitor from 0 to 1920 and a panel 110 wide, a point at 1850 becomes min(1850,
        // 1810) = 1810. The outer max makes the left and top edges win when the panel is larger
        // than the monitor.
        const Core::C2DPoint inside(std::max(monitor.x, std::min(point.x, monitor.x + monitor.width - size.width)),
                                    std::max(monitor.y, std::min(point.y, monitor.y + monitor.height - size.height)));
        if (inside != point)
            panel.SetPosition(inside);
    }
    // Shown first: a display gives the keyboard only to a window on the screen.
    panel.Show(true);
    panel.BringToFront();
    return true;
}
} // namespace

bool CFineEditDialogOwner::Open(GUI::CLightWidget& widget, Controls::IParamControl& control, Core::C2DPoint at)
{
    // A failed lookup returns before the reset below, so a panel that is already open stays as it
    // is.
    SHostPlacement placement;
    if (!FindHostPlacement(widget, placement))
        return false;
    // The previous panel goes first, so that its gesture ends before the new one begins.
    mDialog.reset();
    mDialog = std::make_unique<CGUISysParamFineEditDialog>(*placement.context, control);
    return ShowPanelAt(*mDialog, placement, at);
}

// The caller owns the returned window: closing it does not delete it, and dropping the pointer
// closes the panel. Null means that no host was found or that the native window could not be
// created, and the dialog is then already deleted.
std::unique_ptr<GUI::CWindow> OpenStringFineEditDialog(GUI::CLightWidget& widget, Core::C2DPoint at,
                                                       Controls::IStringObject& string)
{
    SHostPlacement placement;
    if (!FindHostPlacement(widget, placement))
        return nullptr;
    auto dialog = std::make_unique<CGUISysStringFineEditDialog>(*placement.context, &string);
    if (!ShowPanelAt(*dialog, placement, at))
        return nullptr;
    return dialog;
}

} // namespace Velmor::DataModel::GUIWidgets
