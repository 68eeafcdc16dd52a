/*
 * Draws a push button and turns mouse and keyboard input into a click. A left press sets the
 * pressed state, and the release clears it and calls Click when the pointer is still inside; Space
 * and Enter call Click on key up.
 */
#include "Velmor/Views/Widgets/CButton.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

namespace Velmor::GUI::Widgets
{

CButton::CButton()
{
    SetSize(Core::C2DSize(kDefaultWidth, kDefaultHeight));
    SetCanTakeFocus(true);
}

CButton::~CButton() = default;

void CButton::SetText(const std::string& text)
{
    if (text == mTitle)
        return;
    mTitle = text;
    InvalidateAll();
}

void CButton::SetDefault(bool isDefault)
{
    if (isDefault == mDefault)
        return;
    mDefault = isDefault;
    InvalidateAll();
}

void CButton::Click()
{
    // A listener may destroy the button (a dialog's Ok closes it).
    const std::shared_ptr<char> life = mLifeToken;
    OnPushed();
    // The local copy and the member make a count of 2 while the button exists; 1 means OnPushed
    // destroyed it, and mPushedEvent with it.
    if (life.use_count() > 1)
        mPushedEvent.Notify();
}

void CButton::SetPressed(bool pressed)
{
    if (pressed == mPressed)
        return;
    mPressed = pressed;
    InvalidateAll();
}

void CButton::OnDraw(Graphics::IDrawSurface& surface)
{
    ControlPainter::PaintButton(surface, GetBounds(), mTitle.c_str(), mPressed, mDefault, IsEnabled());
}

void CButton::CMouse::OnLeftButtonDown(IMouseEvent&)
{
    if (mButton.IsEnabled())
        mButton.SetPressed(true);
}

void CButton::CMouse::OnLeftButtonUp(IMouseEvent& event)
{
    // False when the press began elsewhere or the pointer left meanwhile.
    if (!mButton.mPressed)
        return;
    mButton.SetPressed(false);
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DSize size = mButton.GetSize();
    // Click comes last, as it may destroy the button. At the default 80 by 25, x 0 to 79 and y 0
    // to 24 count as inside.
    if (at.x >= 0 && at.y >= 0 && at.x < size.width && at.y < size.height)
        mButton.Click();
}

void CButton::CMouse::OnMouseLeave(IEvent&)
{
    mButton.SetPressed(false);
}

bool CButton::CKeyboard::HandlesKey(IKeyEvent& event)
{
    return event.GetKey() == Keys::kVirtualKeySpace || event.GetKey() == Keys::kVirtualKeyEnter;
}

void CButton::CKeyboard::OnKeyUp(IKeyEvent&)
{
    if (mButton.IsEnabled())
        mButton.Click();
}

} // namespace Velmor::GUI::Widgets
