/*
 * Shows a pushable widget through a set of images with one catalog slot per state. It listens both
 * to the state, to follow its changes, and to the images, to relay their redraws.
 */
#include "Velmor/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

// The state is held by reference and must outlive this object, whose destructor still uses its
// event.
CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state)
    : mState(state)
{
    mImages.GetCatalog().SetImagesCount(PushableWidget::kStatesCount);
    mState.GetValueChangedEventProvider()->AddListener(mStateCommand);
    mImages.GetRedrawEvent().AddListener(mRedrawRelay);
    // The event reports later changes only, so the initial state is taken over here.
    OnStateChanged();
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    mImages.GetRedrawEvent().PurgeListener(&mRedrawRelay);
    mState.GetValueChangedEventProvider()->PurgeListener(&mStateCommand);
}

void CPushableImageWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    // Negative sides become 0, so (-5, 20) turns into (0, 20). The images and this graphics get
    // the same clamped size.
    const Core::C2DSize clamped(std::max(0, size.width), std::max(0, size.height));
    mImages.SetSize(clamped);
    C2DGraphicsBase::SetSize(clamped);
}

void CPushableImageWidgetGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                            const Graphics::ISharedBitmap* mask)
{
    mImages.GetCatalog().SetImage(state, image, mask);
    RedrawAll();
}

void CPushableImageWidgetGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                            const Graphics::ISharedBitmap* mask, std::uint32_t alpha)
{
    mImages.GetCatalog().SetAlphaImage(state, image, mask, alpha);
    RedrawAll();
}

} // namespace Velmor::DataModel::GUIWidgets
