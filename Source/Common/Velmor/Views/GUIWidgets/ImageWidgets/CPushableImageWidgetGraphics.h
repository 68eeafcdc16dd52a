/*
 * Shows the one picture that fits the present pushable state by wrapping a multi-image drawer. A
 * change of state or of a picture selects the image index again; drawing, hit testing, opacity and
 * transparency go straight to the inner drawer. Redraw requests travel the other way, from the
 * inner drawer through Relay to this object's own listeners.
 */
#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"

#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** One picture per pushable state; a disabled state without a picture shows nothing, the others
    without theirs show the normal one. */
class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state);
    ~CPushableImageWidgetGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override { mImages.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return mImages.HitTest(point); }
    bool SetOpacity(double opacity) override { return mImages.SetOpacity(opacity); }
    bool IsTransparent() override { return mImages.IsTransparent(); }
    // Negative dimensions become 0, and the inner drawer gets the same size as the base.
    void SetSize(const Core::C2DSize& size) override;

    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask);
    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask, std::uint32_t alpha);
    /** The largest width and the largest height over the pictures. */
    void FitSize() { SetSize(mImages.GetMaxImageSize()); }

private:
    // A missing hover picture turns index 3 into 1, while disabled keeps index 0 even without a
    // picture.
    void OnStateChanged();
    void Relay(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }

    // Must outlive this object, whose destructor removes its listener from it.
    Core::TIConstValue<PushableWidget::EStateValue>& mState;
    Graphics::CMultiImageDrawer mImages;
    Core::TCommand<CPushableImageWidgetGraphics> mStateCommand{this, &CPushableImageWidgetGraphics::OnStateChanged};
    Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> mRedrawRelay{
        this, &CPushableImageWidgetGraphics::Relay};
};

} // namespace Velmor::DataModel::GUIWidgets
