#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/Views/Controls/IParamViewer.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"

#include <algorithm>
#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** One frame of a film strip per position, one strip per visual state (the state value is the
    strip's index). The frames count is also the viewer's positions count, so that drags and
    steps land on frames. */
template <class TState, int kStates>
class TParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
    TParamFilmStripGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<TState>& state)
        : mViewer(viewer), mState(state)
    {
        mStrip.GetCatalog().SetImagesCount(kStates);
        mStrip.SetFrameCount(mFramesCount);
        mViewer.GetValueChangedEventProvider()->AddListener(mUpdateCommand);
        mState.GetValueChangedEventProvider()->AddListener(mUpdateCommand);
        mStrip.GetRedrawEvent().AddListener(mRedrawRelay);
        UpdateFrame();
    }
    ~TParamFilmStripGraphics() override
    {
        mStrip.GetRedrawEvent().PurgeListener(&mRedrawRelay);
        mState.GetValueChangedEventProvider()->PurgeListener(&mUpdateCommand);
        mViewer.GetValueChangedEventProvider()->PurgeListener(&mUpdateCommand);
    }

    void Draw(Graphics::IDrawSurface& surface) override { mStrip.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return mStrip.HitTest(point); }
    bool SetOpacity(double opacity) override { return mStrip.SetOpacity(opacity); }
    bool IsTransparent() override { return mStrip.IsTransparent(); }
    void SetSize(const Core::C2DSize& size) override
    {
        const Core::C2DSize clamped(std::max(0, size.width), std::max(0, size.height));
        mStrip.SetSize(clamped);
        C2DGraphicsBase::SetSize(clamped);
    }

    void SetImagesCount(int count)
    {
        mStrip.GetCatalog().SetImagesCount(kStates);
        mViewer.SetPositionsCount(count);
        mFramesCount = std::max(1, count);
        mStrip.SetFrameCount(mFramesCount);
        UpdateFrame();
    }
    int GetImagesCount() const { return mFramesCount; }
    /** 0 frames side by side, 1 frames stacked. */
    void SetImageOrientation(int orientation) { mStrip.SetVertical(orientation != 0); }
    void SetImage(TState state, const Graphics::ISharedBitmap* image, const Graphics::ISharedBitmap* mask)
    {
        mStrip.GetCatalog().SetImage(state, image, mask);
        UpdateFrame();
        RedrawAll();
    }
    void SetImage(TState state, const Graphics::ISharedBitmap* image, const Graphics::ISharedBitmap* mask,
                  std::uint32_t alpha)
    {
        mStrip.GetCatalog().SetAlphaImage(state, image, mask, alpha);
        UpdateFrame();
        RedrawAll();
    }
    /** The widget is one frame of its largest strip. */
    void FitSize()
    {
        mStrip.FitSizeToFrames();
        SetSize(mStrip.GetSize());
    }
    int GetFrameIndex() const { return mFrame; }

private:
    void UpdateFrame()
    {
        const double position = std::clamp(mViewer.GetValue(), 0.0, 1.0);
        mFrame = static_cast<int>((mFramesCount - 1) * position + 0.5);
        mStrip.SetFrameIndex(mFrame);
        // A focused, hovered or pushed state without its own strip shows the normal one, so that
        // touching a control drawn from one picture neither hides it nor stops its mouse hits. A
        // disabled control without its strip still draws nothing.
        const int state = static_cast<int>(mState.GetValue());
        const bool own = state == kDisabledSlot || mStrip.GetCatalog().GetImage(state) != nullptr;
        mStrip.SetImageIndex(own ? state : kNormalSlot);
    }
    void Relay(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }

    static constexpr int kDisabledSlot = 0;
    static constexpr int kNormalSlot = 1;

    Controls::IParamViewer& mViewer;
    Core::TIConstValue<TState>& mState;
    Graphics::CMultiFilmStripDrawer mStrip;
    int mFramesCount = 2;
    int mFrame = 0;
    Core::TCommand<TParamFilmStripGraphics> mUpdateCommand{this, &TParamFilmStripGraphics::UpdateFrame};
    Core::TArgCommand<TParamFilmStripGraphics, const Core::C2DRectangle&> mRedrawRelay{this,
                                                                                       &TParamFilmStripGraphics::Relay};
};

} // namespace Velmor::DataModel::GUIWidgets
