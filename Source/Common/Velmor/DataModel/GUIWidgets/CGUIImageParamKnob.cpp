#include "Velmor/DataModel/GUIWidgets/CGUIImageParamKnob.h"

#include "Velmor/Graphics/CImageCatalog.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer,
                                       Core::TIConstValue<PushableWidget::EStateValue>& state)
    : mViewer(viewer), mState(state)
{
    mStrip.GetCatalog().SetImagesCount(PushableWidget::kStatesCount);
    mStrip.SetFrameCount(mFramesCount);
    mViewer.GetValueChangedEventProvider()->AddListener(mUpdateCommand);
    mState.GetValueChangedEventProvider()->AddListener(mUpdateCommand);
    mStrip.GetRedrawEvent().AddListener(mRedrawRelay);
    UpdateFrame();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
    mStrip.GetRedrawEvent().PurgeListener(&mRedrawRelay);
    mState.GetValueChangedEventProvider()->PurgeListener(&mUpdateCommand);
    mViewer.GetValueChangedEventProvider()->PurgeListener(&mUpdateCommand);
}

void CParamKnobGraphics::SetSize(const Core::C2DSize& size)
{
    const Core::C2DSize clamped(std::max(0, size.width), std::max(0, size.height));
    mStrip.SetSize(clamped);
    C2DGraphicsBase::SetSize(clamped);
}

void CParamKnobGraphics::UpdateFrame()
{
    const double position = std::clamp(mViewer.GetValue(), 0.0, 1.0);
    mFrame = static_cast<int>((mFramesCount - 1) * position + 0.5);
    mStrip.SetFrameIndex(mFrame);
    mStrip.SetImageIndex(mState.GetValue());
}

void CParamKnobGraphics::SetImagesCount(int count)
{
    mStrip.GetCatalog().SetImagesCount(PushableWidget::kStatesCount);
    mViewer.SetPositionsCount(count);
    mFramesCount = std::max(1, count);
    mStrip.SetFrameCount(mFramesCount);
    UpdateFrame();
}

void CParamKnobGraphics::SetImageOrientation(int orientation)
{
    mStrip.SetVertical(orientation != 0);
}

void CParamKnobGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                  const Graphics::ISharedBitmap* mask)
{
    mStrip.GetCatalog().SetImage(state, image, mask);
    RedrawAll();
}

void CParamKnobGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                  const Graphics::ISharedBitmap* mask, uint32_t alpha)
{
    mStrip.GetCatalog().SetAlphaImage(state, image, mask, alpha);
    RedrawAll();
}

void CParamKnobGraphics::FitSize()
{
    mStrip.FitSizeToFrames();
    SetSize(mStrip.GetSize());
}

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
    DisconnectGraphics();
}

void CGUIImageParamKnob::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

} // namespace Velmor::DataModel::GUIWidgets
