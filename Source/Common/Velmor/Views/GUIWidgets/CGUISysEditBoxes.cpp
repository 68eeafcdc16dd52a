/*
 * Carries the focus, mouse, keyboard and painting behaviour shared by the system-style edit boxes.
 * The text and caret live in the box returned by GetBox; the handlers here translate widget events
 * into calls on it and then ask for a repaint. A model event can be followed as well, and Detach
 * ends that link.
 */
#include "Velmor/Views/GUIWidgets/CGUISysEditBoxes.h"

#include "Velmor/Views/GUIWidgets/TypedKeys.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"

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
    // Both connections are undone while the graphics and the focus command are still alive.
    DisconnectGraphics();
    GetFocusChangedEvent().PurgeListener(&mFocusCommand);
}

// A previous event is not released here, so Detach has to come before following another one. Null
// is allowed and follows nothing.
void CGUISysEditBoxBase::FollowModel(Core::IEventProvider* changed)
{
    mModelChanged = changed;
    if (mModelChanged != nullptr)
        mModelChanged->AddListener(mModelCommand);
}

void CGUISysEditBoxBase::Detach()
{
    // The focus goes first, so that a resulting focus change still reaches the box before the
    // model link is cut.
    SetFocus(false);
    if (mModelChanged != nullptr)
        mModelChanged->PurgeListener(&mModelCommand);
    // Clearing the pointer lets Detach be called again without purging twice.
    mModelChanged = nullptr;
}

void CGUISysEditBoxBase::SetLook(const GUI::Widgets::ControlPainter::STextFieldLook& look)
{
    mGraphics.look = look;
    mGraphics.Changed();
}

void CGUISysEditBoxBase::OnFocusChanged()
{
    // Reset on gain and loss alike, so each new focus period starts with a press that leaves the
    // full selection alone.
    mPressedSinceFocus = false;
    if (HasFocus())
    {
        GetBox().OnFocusGained();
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
    // The first press since the box took the focus (on it, or by the mouse coming over it) keeps
    // all of it selected; later ones place the caret, a second the word, a third all.
    mBox.SetFocus(true);
    // The flag is read after SetFocus, because gaining the focus clears it, and before it is set
    // for the next press.
    const bool first = !mBox.mPressedSinceFocus;
    mBox.mPressedSinceFocus = true;
    if (!first)
    {
        const auto* input = static_cast<const GUI::SBackendInput*>(event.GetNativeEvent().GetBackendInput());
        GUI::Widgets::CTextEditBox& box = mBox.GetBox();
        // The offset is measured in the same rectangle that Draw paints, so the caret lands where
        // the text appears. Without backend input the press time is 0.
        box.OnPress(GUI::Widgets::ControlPainter::GetTextFieldOffset(Core::C2DRectangle(Core::C2DPoint(0, 0), mBox.GetSize()),
                                                                      box, event.GetPosition().x),
                    input != nullptr ? input->timeMs : 0, event.IsKeyDown(GUI::kModifierShift));
        mBox.mGraphics.Changed();
    }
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
    // Editing commands have priority: the key goes on as ordinary typing only when OnEditKey
    // reports that it did not use it.
    if (!mBox.GetBox().OnEditKey(ReadEditKey(event), modifiers))
        mBox.GetBox().OnKeyDown(event.GetKey(), characters, modifiers);
    mBox.mGraphics.Changed();
}

void CGUISysEditBoxBase::CKeyboard::OnKeyUp(GUI::IKeyEvent& event)
{
    mBox.GetBox().OnKeyUp(event.GetKey());
    mBox.mGraphics.Changed();
}

} // namespace Velmor::DataModel::GUIWidgets
