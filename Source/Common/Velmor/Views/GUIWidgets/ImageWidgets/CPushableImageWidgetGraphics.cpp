#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableImageWidgetGraphics.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state)
    : mState(state)
{
    mImages.GetCatalog().SetImagesCount(PushableWidget::kStatesCount);
    mState.GetValueChangedEventProvider()->AddListener(mStateCommand);
    mImages.GetRedrawEvent().AddListener(mRedrawRelay);
    OnStateChanged();
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    mImages.GetRedrawEvent().PurgeListener(&mRedrawRelay);
    mState.GetValueChangedEventProvider()->PurgeListener(&mStateCommand);
}

void CPushableImageWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    const Core::C2DSize clamped(std::max(0, size.width), std::max(0, size.height));
    mImages.SetSize(clamped);
    C2DGraphicsBase::SetSize(clamped);
}

void CPushableImageWidgetGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                            const Graphics::ISharedBitmap* mask)
{
    mImages.GetCatalog().SetImage(state, image, mask);
    OnStateChanged();
    RedrawAll();
}

void CPushableImageWidgetGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                            const Graphics::ISharedBitmap* mask, std::uint32_t alpha)
{
    mImages.GetCatalog().SetAlphaImage(state, image, mask, alpha);
    OnStateChanged();
    RedrawAll();
}

void CPushableImageWidgetGraphics::OnStateChanged()
{
    // A focused, hovered or pushed state without its own picture shows the normal one, so that
    // touching a one-picture switch neither hides it nor stops its mouse hits; a disabled one
    // without its picture still draws nothing.
    const int state = static_cast<int>(mState.GetValue());
    const bool own = state == PushableWidget::kDisabled || mImages.GetCatalog().GetImage(state) != nullptr;
    mImages.SetImageIndex(own ? state : PushableWidget::kNormal);
}

} // namespace Velmor::DataModel::GUIWidgets
