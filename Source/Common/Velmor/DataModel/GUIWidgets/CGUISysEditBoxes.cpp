#include "Velmor/DataModel/GUIWidgets/CGUISysEditBoxes.h"

#include "Velmor/DataModel/GUIWidgets/TypedKeys.h"

#include <string>

namespace Velmor::DataModel::GUIWidgets
{

CGUISysEditBoxBase::CGUISysEditBoxBase()
{
    SetCanTakeFocus(true);
}

// A widget destroyed while it has the keyboard gives it up first, so that the box's editing
// (and the model's gesture) ends while the box still exists: each box does it in its own teardown.
CGUISysEditBoxBase::~CGUISysEditBoxBase() = default;

CGUISysStringEditBox::~CGUISysStringEditBox()
{
    SetFocus(false);
}

CGUISysParamTextEditBox::~CGUISysParamTextEditBox()
{
    SetFocus(false);
}

void CGUISysEditBoxBase::SetLook(const GUI::Widgets::ControlPainter::STextFieldLook& look)
{
    mLook = look;
    InvalidateAll();
}

void CGUISysEditBoxBase::OnDraw(Graphics::IDrawSurface& surface)
{
    GUI::Widgets::ControlPainter::PaintTextField(surface, GetBounds(), GetBox(), HasFocus(), mLook);
}

void CGUISysEditBoxBase::OnFocusChanged(bool focused)
{
    if (focused)
    {
        GetBox().OnFocusGained();
        GetBox().SelectAll();
    }
    else
        GetBox().OnFocusLost();
    InvalidateAll();
}

void CGUISysEditBoxBase::CMouse::OnLeftButtonDown(GUI::IMouseEvent&)
{
    mBox.Focus();
}

bool CGUISysEditBoxBase::CKeyboard::HandlesKey(GUI::IKeyEvent&)
{
    // Every key of a focused text box is the box's.
    return true;
}

void CGUISysEditBoxBase::CKeyboard::OnKeyDown(GUI::IKeyEvent& event)
{
    std::u32string characters;
    std::uint32_t modifiers = 0;
    ReadTypedKey(event, characters, modifiers);
    mBox.GetBox().OnKeyDown(event.GetKey(), characters, modifiers);
    mBox.InvalidateAll();
}

void CGUISysEditBoxBase::CKeyboard::OnKeyUp(GUI::IKeyEvent& event)
{
    mBox.GetBox().OnKeyUp(event.GetKey());
    mBox.InvalidateAll();
}

} // namespace Velmor::DataModel::GUIWidgets
