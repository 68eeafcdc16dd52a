/*
 * Passes focus changes and keys from a skin widget to the toolkit text box that the derived class
 * supplies through GetBox(), and redraws after each of them. A derived class joins its model's
 * event with FollowModel and leaves it with Detach.
 */
#include "Velmor/DataModel/GUIWidgets/CGUISysEditBoxes.h"

#include "Velmor/DataModel/GUIWidgets/TypedKeys.h"
#include "Velmor/GUI/IEvent.h"

#include <string>

namespace Velmor::DataModel::GUIWidgets
{

CGUISysEditBoxBase::CGUISysEditBoxBase()
    : mMouse(&CLightWidget::GetUserMouseTarget(), *this), mKeyboard(&CLightWidget::GetUserKeyboardTarget(), *this)
{
    SetAcceptFocus(true);
    SetAutoFocus(true);
    GetFocusChangedEvent().AddListener(mFocusCommand);
    ConnectGraphics();
}

CGUISysEditBoxBase::~CGUISysEditBoxBase()
{
    DisconnectGraphics();
    GetFocusChangedEvent().PurgeListener(&mFocusCommand);
}

// Holds one event at a time, so call Detach before following another; null follows nothing.
void CGUISysEditBoxBase::FollowModel(Core::IEventProvider* changed)
{
    mModelChanged = changed;
    if (mModelChanged != nullptr)
        mModelChanged->AddListener(mModelCommand);
}

// Call this from the derived class's destructor: dropping the focus can lead to GetBox(), which no
// longer reaches the derived class once the base destructor runs. The pointer is cleared, so a
// second call purges nothing.
void CGUISysEditBoxBase::Detach()
{
    SetFocus(false);
    if (mModelChanged != nullptr)
        mModelChanged->PurgeListener(&mModelCommand);
    mModelChanged = nullptr;
}

void CGUISysEditBoxBase::SetLook(const GUI::Widgets::ControlPainter::STextFieldLook& look)
{
    mGraphics.look = look;
    mGraphics.Changed();
}

void CGUISysEditBoxBase::OnFocusChanged()
{
    if (HasFocus())
    {
        GetBox().OnFocusGained();
        // With everything selected, the first typed character replaces the old text.
        GetBox().SelectAll();
    }
    else
        GetBox().OnFocusLost();
    mGraphics.Changed();
}

void CGUISysEditBoxBase::CGraphics::Draw(Graphics::IDrawSurface& surface)
{
    GUI::Widgets::ControlPainter::PaintTextField(surface, Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()),
                                                 mOwner.GetBox(), mOwner.HasFocus(), look);
}

void CGUISysEditBoxBase::CMouse::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    mBox.SetFocus(true);
    GUI::CMouseTarget::OnLeftButtonDown(event);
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
    // Redrawn after each key, since the caret or the selection may move without a change of text.
    mBox.mGraphics.Changed();
}

void CGUISysEditBoxBase::CKeyboard::OnKeyUp(GUI::IKeyEvent& event)
{
    mBox.GetBox().OnKeyUp(event.GetKey());
    mBox.mGraphics.Changed();
}

} // namespace Velmor::DataModel::GUIWidgets
