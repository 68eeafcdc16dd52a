/*
 * Shows a label, a drop-down list and two buttons, and turns the button pushed into an accepted
 * flag and a list index. The texts are only collected at first; OnCreate copies them into the
 * list, so they have to be added before the window is made. A pushed button reaches Finish, which
 * stores the result and posts the closing of the window, and Run or RunAsync hands the stored
 * result on once the modal state has ended. Enter takes the same way through the default button.
 */
#include "Velmor/Views/Dialogs/CDropDownDialog.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/CWidgetLayoutCell.h"
#include "Velmor/Views/Widgets/ControlPainter.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/CLayoutOptions.h"

#include <cstring>

namespace Velmor::GUI::Dialogs
{

namespace
{
// The cells take the layout type as a plain integer, which a scoped enum does not convert to by
// itself.
constexpr std::int32_t kHorizontal = static_cast<std::int32_t>(Layout::ELayoutType::Horizontal);
constexpr std::int32_t kVertical = static_cast<std::int32_t>(Layout::ELayoutType::Vertical);
} // namespace

CDropDownDialog::CDropDownDialog(const CGUIContext& context)
    : Widgets::CStyledWindow(context), mLabelHost(GetDisplayBackend(), &mLabel, false)
{
    // With automatic sizing the label's size follows its text, and Layout relies on that when it
    // sizes the host.
    mLabel.GetDrawer().SetAutoSize(true);
    mLabel.GetText().SetValue("");
    mDefaultButtons.AddButton(mOk);
    mDefaultButtons.AddButton(mCancel);
    // Escape closes the window without passing through Finish, so mSelected stays at -1.
    SetCloseOnEscape(true);
    SetKeyboardTarget(&mKeys);
    SetContent(&mContent);
}

CDropDownDialog::~CDropDownDialog()
{
    mDefaultButtons.RemoveAll();
    // The commands exist only if OnCreate has run, hence the checks.
    if (mOkCommand)
        mOk.GetPushedEvent().PurgeListener(mOkCommand.get());
    if (mCancelCommand)
        mCancel.GetPushedEvent().PurgeListener(mCancelCommand.get());
    // The window goes before the widgets it shows.
    Destroy();
    SetContent(nullptr);
}

void CDropDownDialog::SetLabel(const char* text)
{
    mLabel.GetText().SetValue(text != nullptr ? text : "");
}

void CDropDownDialog::AddItem(const char* text)
{
    mItems.emplace_back(text != nullptr ? text : "");
    if (text != nullptr)
    {
        // Counted in bytes and capped at the largest 32-bit signed value: after "Red" and "Green"
        // the longest item is 5.
        const std::size_t length = std::strlen(text);
        if (length > static_cast<std::size_t>(mLongestItem))
            mLongestItem = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(length);
    }
    ++mItemCount;
}

bool CDropDownDialog::Run(std::int32_t& index)
{
    // Only the index is reset. mAccepted keeps the answer of the last button, so a caller has to
    // look at the index too.
    mSelected = -1;
    DoModal();
    index = mSelected;
    return mAccepted;
}

bool CDropDownDialog::RunAsync(std::function<void(bool accepted, std::int32_t index)> onDone)
{
    mSelected = -1;
    mAccepted = false;
    // The members are read when the callback runs, after Finish has written them; the dialog must
    // stay alive until then.
    return DoModalAsync(0, [this, onDone = std::move(onDone)] { onDone(mAccepted, mSelected); });
}

bool CDropDownDialog::OnCreate()
{
    CWidget* content = GetContent();
    if (content == nullptr)
        return false;
    mList.CreateInWidget(*content);
    // The window can be made more than once, and without clearing the list a second creation would
    // show every item twice.
    mList.RemoveAllItems();
    mList.ReserveItems(mItemCount, mLongestItem);
    for (const std::string& item : mItems)
        mList.AddItem(item.c_str());
    // The first item starts out selected, so pushing Ok at once answers index 0 when there are
    // items.
    mList.SelectItem(0);
    mOk.CreateInWidget(*content);
    mCancel.CreateInWidget(*content);
    mLabelHost.CreateInWidget(*content);
    mDefaultButtons.SetDefaultButton(&mOk);
    mOk.SetText("Ok");
    mCancel.SetText("Cancel");
    // Texts come first, then Layout, which fits the content to its parts, and centring last, when
    // the size is settled.
    Layout();
    CenterOnScreen();
    // Listeners are added once, however often the window is made.
    if (!mOkCommand)
    {
        mOkCommand = std::make_unique<Core::TCommand<CDropDownDialog>>(this, &CDropDownDialog::OnOk);
        mOk.GetPushedEvent().AddListener(mOkCommand.get());
    }
    if (!mCancelCommand)
    {
        mCancelCommand = std::make_unique<Core::TCommand<CDropDownDialog>>(this, &CDropDownDialog::OnCancel);
        mCancel.GetPushedEvent().AddListener(mCancelCommand.get());
    }
    // The content is shown in the window only after this returns: the focus follows from the loop.
    GetThreadInvoker().Post(&mFocusCommand, false);
    return true;
}

void CDropDownDialog::Layout()
{
    mLabelHost.SetSize(mLabel.GetSize());
    // Cells that live for this one layout.
    Widgets::CWidgetLayoutCell root(mContent, 20, 10, 5, kVertical);
    Widgets::CWidgetLayoutCell labelCell(mLabelHost, 0, 0, 0, kVertical);
    Widgets::CWidgetLayoutCell listCell(mList, 0, 0, 0, kVertical);
    Layout::CGroupLayoutCell spacer(Core::C2DSize(0, 0), 0, 0, 0, kVertical);
    Layout::CGroupLayoutCell buttons(Core::C2DSize(0, 0), 0, 0, 10, kHorizontal);
    Widgets::CWidgetLayoutCell okCell(mOk, 0, 0, 0, kVertical);
    Widgets::CWidgetLayoutCell cancelCell(mCancel, 0, 0, 0, kVertical);
    const Layout::CLayoutOptions defaults;
    Layout::CLayoutOptions fullWidth;
    fullWidth.SetWidth(1.0f);
    Layout::CLayoutOptions rightAligned;
    rightAligned.SetHAlign(2);
    rightAligned.SetVAlign(1);
    buttons.AddCell(&okCell, defaults, 0);
    buttons.AddCell(&cancelCell, defaults, 0);
    root.AddCell(&labelCell, defaults, 0);
    root.AddCell(&listCell, fullWidth, 0);
    root.AddCell(&spacer, defaults, 0);
    root.AddCell(&buttons, rightAligned, 0);
    root.SetFitWidth(true);
    root.SetFitHeight(true);
    root.UpdateSize();
    root.Place(Core::C2DDoubleVector(0.0, 0.0), Core::C2DPoint(0, 0));
    // The groups hold pointers to cells that are locals here. Locals are destroyed in reverse
    // order, the cells before root, so each group has to let go of its children first.
    buttons.RemoveCell(&okCell, false);
    buttons.RemoveCell(&cancelCell, false);
    root.RemoveCell(&labelCell, false);
    root.RemoveCell(&listCell, false);
    root.RemoveCell(&spacer, false);
    root.RemoveCell(&buttons, false);
}

void CDropDownDialog::OnOk()
{
    Finish(true);
}

void CDropDownDialog::OnCancel()
{
    Finish(false);
}

void CDropDownDialog::Finish(bool accepted)
{
    mAccepted = accepted;
    // Read while the list still has its window, and for Cancel as well: a cancelled run can answer
    // false together with a valid index.
    mSelected = mList.GetSelectedItem();
    // The button's window is still dispatching the click: the window goes from the loop.
    if (!GetThreadInvoker().Post(&mCloseCommand, false))
        OnClose();
}

void CDropDownDialog::OnClose()
{
    Destroy();
}

void CDropDownDialog::OnFocusList()
{
    // Runs from the loop after OnCreate has returned, when the list is on screen and can take the
    // focus.
    mList.Focus();
}

void CDropDownDialog::CContent::OnDraw(Graphics::IDrawSurface& surface)
{
    Widgets::ControlPainter::PaintWindowBackground(surface, GetBounds());
}

bool CDropDownDialog::CKeys::HandlesKey(IKeyEvent& event)
{
    return event.GetKey() == Keys::kVirtualKeyEnter;
}

void CDropDownDialog::CKeys::OnKeyUp(IKeyEvent&)
{
    // Acts on the release of the key and asks for the default button at that moment; there may be
    // none.
    if (IButton* button = mDialog.mDefaultButtons.GetDefaultButton())
        button->Click();
}

} // namespace Velmor::GUI::Dialogs
