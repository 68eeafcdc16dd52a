/*
 * Turns a press on a linear slider into a value, then hands the press to the knob's relative drag.
 * The mouse target measures the press against the track or, without graphics, against the whole
 * widget, and writes it as a fraction of the travel before the base class takes over. The widget
 * keeps the pixel range of mouse and keys equal to the thumb's travel, recomputed on each track
 * resize.
 */
#include "Velmor/Views/GUIWidgets/CSkinLinearParamSlider.h"

namespace Velmor::DataModel::GUIWidgets
{

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* target, GUI::CLightWidget& widget,
                                                 Controls::IParamControl& control, CPushableWidgetState* state,
                                                 CSkinParamLinearSliderGraphics* graphics)
    : CParamKnobMouseControl(target, widget, control, state), mGraphics(graphics)
{
}

void CParamSliderMouseTarget::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    const Core::C2DPoint at = event.GetPosition();
    Controls::IParamControl& control = GetControl();
    if (mGraphics != nullptr)
    {
        const Core::C2DPoint thumb = mGraphics->GetThumbPosition();
        // The thumb is tested in its own coordinates, so its position is subtracted first. A press
        // that hits it writes nothing here, so a thumb grabbed off-centre does not jump.
        const bool onThumb = mGraphics->GetThumb().HitTest(Core::C2DPoint(at.x - thumb.x, at.y - thumb.y));
        if (!onThumb && !IsResetModifierDown(event))
        {
            const Core::C2DPoint offset = mGraphics->GetTrackOffset();
            const Core::C2DSize track = mGraphics->GetTrack().GetSize();
            const int before = mGraphics->GetMarginBefore(), after = mGraphics->GetMarginAfter();
            const double length = (mGraphics->IsHorizontal() ? track.width : track.height) - before - after;
            double position = 0.0;
            // Vertical values grow upwards, with the after margin at the top. With a 120 pixel
            // track, margins of 10 and no offset, length is 100: a press at 35 gives 0.25
            // horizontally and 1 - 0.25 = 0.75 vertically.
            if (length > 0.0)
                position = mGraphics->IsHorizontal() ? (at.x - before - offset.x) / length
                                                     : 1.0 - (at.y - after - offset.y) / length;
            control.BeginCapture();
            control.SetValue(position);
        }
    }
    else if (!IsResetModifierDown(event))
    {
        const Core::C2DSize size = GetWidget().GetGraphics().GetSize();
        const double length = IsHorizontal() ? size.width : size.height;
        double position = 0.0;
        if (length > 0.0)
            position = IsHorizontal() ? at.x / length : 1.0 - at.y / length;
        control.BeginCapture();
        control.SetValue(position);
    }
    // The drag continues from the value just written.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

CSkinLinearParamSlider::CSkinLinearParamSlider(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mGraphics(mControl, *this),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState, &mGraphics),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    mGraphics.GetTrack().GetSizeChangedEvent().AddListener(mSizeCommand);
    ConnectGraphics();
    SetAutoFocus(true);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    DisconnectGraphics();
    // mSizeCommand is declared after mGraphics and so is destroyed first; the track has to drop it
    // while both still exist.
    mGraphics.GetTrack().GetSizeChangedEvent().PurgeListener(&mSizeCommand);
}

void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
    mGraphics.SetHorizontal(horizontal);
    mMouse.SetHorizontal(horizontal);
    OnTrackSizeChanged();
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

// A range set through SetPixelRange lasts until this runs again, on the next track resize or
// SetHorizontal.
void CSkinLinearParamSlider::OnTrackSizeChanged()
{
    const Core::C2DSize track = mGraphics.GetTrack().GetSize();
    SetPixelRange((mGraphics.IsHorizontal() ? track.width : track.height) - mGraphics.GetMarginBefore() -
                  mGraphics.GetMarginAfter());
}

} // namespace Velmor::DataModel::GUIWidgets
