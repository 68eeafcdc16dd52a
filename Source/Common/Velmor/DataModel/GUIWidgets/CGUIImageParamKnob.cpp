/*
 * Ties one parameter control to the knob's graphics, mouse and keyboard handling, and sets the
 * pixel range on both inputs together.
 */
#include "Velmor/DataModel/GUIWidgets/CGUIImageParamKnob.h"

namespace Velmor::DataModel::GUIWidgets
{

CGUIImageParamKnob::CGUIImageParamKnob(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mGraphics(mControl, mState),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    ConnectGraphics();
    SetAutoFocus(true);
    mGraphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    // Runs in the destructor body, while mGraphics and the other members still exist; they are
    // destroyed after it.
    DisconnectGraphics();
}

void CGUIImageParamKnob::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

} // namespace Velmor::DataModel::GUIWidgets
