/*
 * Connects check box, text field and drop-down models to views that draw them and pass user input
 * on, and adds a plain text label. Listeners registered in the constructors tie a view to changes
 * of its model and are purged in the destructors. Mouse and key handlers turn events into calls on
 * the text box and then invalidate the view, while drawing goes through ControlPainter.
 */
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"

#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

namespace Velmor::GUI::Widgets
{

namespace
{
// Builds the backend's modifier bits from the event's key states, for key events that carry no
// backend input to read them from.
std::uint32_t BackendModifiers(IKeyEvent& event)
{
    std::uint32_t bits = 0;
    bits |= event.IsKeyDown(kModifierAlt) ? kBackendModifierAlt : 0u;
    bits |= event.IsKeyDown(kModifierShift) ? kBackendModifierShift : 0u;
    bits |= event.IsKeyDown(kModifierCmd) ? kBackendModifierCmd : 0u;
    bits |= event.IsKeyDown(kModifierCtrl) ? kBackendModifierCtrl : 0u;
    return bits;
}
} // namespace

CSysParamCheckBoxView::CSysParamCheckBoxView(DataModel::Controls::IParamObject* param) : mBox(param)
{
    mBox.GetControl().GetValueChangedEventProvider()->AddListener(mRedraw);
}

CSysParamCheckBoxView::~CSysParamCheckBoxView()
{
    // The listener is a member of this view and is registered by address, so it must be removed
    // before the view's memory goes away.
    mBox.GetControl().GetValueChangedEventProvider()->PurgeListener(&mRedraw);
}

void CSysParamCheckBoxView::SetTitle(const std::string& title)
{
    mTitle = title;
    InvalidateAll();
}

void CSysParamCheckBoxView::SetPushButtonStyle(bool push)
{
    mPush = push;
    InvalidateAll();
}

void CSysParamCheckBoxView::Click()
{
    if (!IsEnabled())
        return;
    mBox.Click();
    InvalidateAll();
}

void CSysParamCheckBoxView::OnDraw(Graphics::IDrawSurface& surface)
{
    mBox.InvalidateAll();
    // As a push button the checked state shows as a pressed button.
    if (mPush)
        ControlPainter::PaintButton(surface, GetBounds(), mTitle.c_str(), mBox.IsChecked(), false, IsEnabled());
    else
        ControlPainter::PaintCheckBox(surface, GetBounds(), mTitle.c_str(), mBox.IsChecked());
}

CTextEditBoxView::CTextEditBoxView(CTextEditBox& box) : mTextBox(box)
{
    SetCanTakeFocus(true);
    mTextBox.GetChangeEvent().AddListener(mRedraw);
}

CTextEditBoxView::~CTextEditBoxView()
{
    mTextBox.GetChangeEvent().PurgeListener(&mRedraw);
}

void CTextEditBoxView::OnDraw(Graphics::IDrawSurface& surface)
{
    ControlPainter::PaintTextField(surface, GetBounds(), mTextBox, HasFocus());
}

void CTextEditBoxView::CMouse::OnLeftButtonDown(IMouseEvent& event)
{
    if (!mView.IsEnabled())
        return;
    mView.Focus();
    const auto* input = static_cast<const SBackendInput*>(event.GetNativeEvent().GetBackendInput());
    // GetTextFieldOffset uses the same layout as PaintTextField, so both need the same bounds for
    // the press to land on the character boundary nearest to the pointer. Without backend input
    // the press time is passed as 0.
    mView.mTextBox.OnPress(ControlPainter::GetTextFieldOffset(mView.GetBounds(), mView.mTextBox, event.GetPosition().x),
                           input != nullptr ? input->timeMs : 0, event.IsKeyDown(kModifierShift));
    mView.InvalidateAll();
}

bool CTextEditBoxView::CMouse::OnMouseMove(IMouseEvent& event)
{
    // False leaves the move unused: only a move with button 0 held on an enabled view is a drag.
    if (!mView.IsEnabled() || !event.IsButtonDown(0))
        return false;
    mView.mTextBox.OnDrag(ControlPainter::GetTextFieldOffset(mView.GetBounds(), mView.mTextBox, event.GetPosition().x));
    mView.InvalidateAll();
    return true;
}

void CTextEditBoxView::CKeyboard::OnKeyDown(IKeyEvent& event)
{
    std::u32string characters;
    std::uint32_t modifiers = 0;
    if (const auto* input = static_cast<const SBackendInput*>(event.GetNativeEvent().GetBackendInput()))
    {
        // Edit keys come first; one that the text box accepts ends the handling here, so it is not
        // also passed to OnKeyDown as typed text.
        if (mView.mTextBox.OnEditKey(input->editKey, input->modifiers))
        {
            mView.InvalidateAll();
            return;
        }
        characters = input->characters;
        modifiers = input->modifiers;
    }
    else
    {
        // Without backend input only a character key with a positive code gives text. For other
        // keys the string stays empty, and OnKeyDown still gets the key and its modifiers.
        if (event.GetKey() == Keys::kVirtualKeyCharacter && event.GetCharacter() > 0)
            characters.push_back(static_cast<char32_t>(event.GetCharacter()));
        modifiers = BackendModifiers(event);
    }
    mView.mTextBox.OnKeyDown(event.GetKey(), characters, modifiers);
    mView.InvalidateAll();
}

void CTextEditBoxView::CKeyboard::OnKeyUp(IKeyEvent& event)
{
    mView.mTextBox.OnKeyUp(event.GetKey());
    mView.InvalidateAll();
}

void CTextEditBoxView::CKeyboard::OnFocusGained(IEvent&)
{
    mView.mTextBox.OnFocusGained();
    mView.InvalidateAll();
}

void CTextEditBoxView::CKeyboard::OnFocusLost(IEvent&)
{
    mView.mTextBox.OnFocusLost();
    mView.InvalidateAll();
}

// The holder must be built before CTextEditBoxView, which takes the held box, and must outlive it,
// because that view's destructor still purges its listener from the box.
CSysParamTextEditBoxView::CSysParamTextEditBoxView(DataModel::Controls::IParamObject* param)
    : Detail::TMemberHolder<CSysParamTextEditBox>(param), CTextEditBoxView(held.GetBox())
{
}

CSysParamDropDownListView::CSysParamDropDownListView(DataModel::Controls::IParamObject* param) : mList(param)
{
    mList.GetControl().GetValueChangedEventProvider()->AddListener(mFollow);
}

CSysParamDropDownListView::~CSysParamDropDownListView()
{
    mList.GetControl().GetValueChangedEventProvider()->PurgeListener(&mFollow);
}

void CSysParamDropDownListView::AddParamItem(const char* text)
{
    // The item goes into both the parameter's list and the visible one. Follow passes the selected
    // index from the first to the second, so both need the same items in the same order.
    mList.AddItem(text);
    AddItem(text);
    Follow();
}

void CSysParamDropDownListView::Follow()
{
    mList.InvalidateAll();
    SelectItem(mList.GetSelectedItem());
    InvalidateAll();
}

void CLabelView::SetText(const std::string& text)
{
    // A redraw is requested even when the new text equals the old one.
    mText = text;
    InvalidateAll();
}

void CLabelView::OnDraw(Graphics::IDrawSurface& surface)
{
    ControlPainter::PaintLabel(surface, GetBounds(), mText.c_str(), mBold);
}

} // namespace Velmor::GUI::Widgets
