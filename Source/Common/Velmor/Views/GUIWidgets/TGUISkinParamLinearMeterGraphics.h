/*
 * Lays out and draws a linear meter from two picture drawers: a track, and a thumb whose center
 * follows the viewer's value along it. GetTrackOffset and GetThumbPosition work out both places
 * anew at each call, so drawing, hit testing and the redraw check agree. Value and reverse events
 * lead to UpdatePosition, widget state events to UpdateImages, and the drawers' redraw requests to
 * Relay. Orientation, margins and centers belong before SetSize, which derives the track's length
 * from them.
 */
#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/IParamViewer.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CMultiBitmapLinearDrawer.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <algorithm>
#include <climits>

namespace Velmor::DataModel::GUIWidgets
{

/** A track split at the parameter's position and a thumb placed over it, one picture of each per
    state of the followed light widget. Centers of -1 mean the middle of the picture. */
template <int kStates>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Only subscribes; Start sets the first images and position, because ConvertState is still
    // pure virtual while this constructor runs. One index picks the picture in all three catalogs,
    // so they get the same count.
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, GUI::CLightWidget& widget)
        : mViewer(viewer), mWidget(widget)
    {
        mTrack.GetUnselectedCatalog().SetImagesCount(kStates);
        mTrack.GetSelectedCatalog().SetImagesCount(kStates);
        mThumb.GetCatalog().SetImagesCount(kStates);
        mViewer.GetValueChangedEventProvider()->AddListener(mPositionCommand);
        mViewer.GetReverseEventProvider()->AddListener(mPositionCommand);
        mWidget.GetStateChangedEvent().AddListener(mImagesCommand);
        mTrack.GetRedrawEvent().AddListener(mRedrawRelay);
        mThumb.GetRedrawEvent().AddListener(mRedrawRelay);
    }
    ~TGUISkinParamLinearMeterGraphics() override
    {
        mThumb.GetRedrawEvent().PurgeListener(&mRedrawRelay);
        mTrack.GetRedrawEvent().PurgeListener(&mRedrawRelay);
        mWidget.GetStateChangedEvent().PurgeListener(&mImagesCommand);
        mViewer.GetReverseEventProvider()->PurgeListener(&mPositionCommand);
        mViewer.GetValueChangedEventProvider()->PurgeListener(&mPositionCommand);
    }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        const Core::C2DPoint track = GetTrackOffset();
        surface.GetTransform().Translate(track.x, track.y);
        mTrack.Draw(surface);
        surface.GetTransform().Translate(-track.x, -track.y);
        const Core::C2DPoint thumb = GetThumbPosition();
        // Kept for UpdatePosition, which compares it with the new place to decide on a redraw.
        mDrawnThumb = thumb;
        surface.GetTransform().Translate(thumb.x, thumb.y);
        mThumb.Draw(surface);
        surface.GetTransform().Translate(-thumb.x, -thumb.y);
    }
    bool HitTest(const Core::C2DPoint& point) override
    {
        // Each drawer tests in its own coordinates, so the point is moved back by the same offsets
        // that Draw applies.
        const Core::C2DPoint track = GetTrackOffset();
        if (mTrack.HitTest(Core::C2DPoint(point.x - track.x, point.y - track.y)))
            return true;
        const Core::C2DPoint thumb = GetThumbPosition();
        return mThumb.HitTest(Core::C2DPoint(point.x - thumb.x, point.y - thumb.y));
    }
    bool SetOpacity(double opacity) override
    {
        mTrack.SetOpacity(opacity);
        return mThumb.SetOpacity(opacity);
    }
    bool IsTransparent() override
    {
        // Where the thumb needs more room than the track fills, even an opaque track leaves parts
        // of the area unpainted.
        const Core::C2DSize natural = GetNaturalSize();
        const Core::C2DSize track = mTrack.GetSize();
        return mTrack.IsTransparent() || natural.width > track.width || natural.height > track.height;
    }
    /** The track takes the length that the thumb's overhangs leave. */
    void SetSize(const Core::C2DSize& size) override
    {
        // The base goes first because the length is taken from mSize. With overhangs of 5 at both
        // ends, a width of 111 leaves a track of 101; across its length the track keeps its own
        // size.
        C2DGraphicsBase::SetSize(size);
        const Core::C2DSize track = mTrack.GetSize();
        const int length = std::max(0, (mHorizontal ? mSize.width : mSize.height) - OverhangBefore() - OverhangAfter());
        mTrack.SetSize(mHorizontal ? Core::C2DSize(length, track.height) : Core::C2DSize(track.width, length));
    }

    // Gives the picture index for a widget state, used for both track pictures and the thumb; the
    // catalogs hold kStates entries, so it has to lie in 0 to kStates - 1.
    virtual int ConvertState(GUI::EWidgetState state) = 0;

    CMultiBitmapLinearDrawer& GetTrack() { return mTrack; }
    Graphics::CMultiImageDrawer& GetThumb() { return mThumb; }
    void SetHorizontal(bool horizontal)
    {
        mHorizontal = horizontal;
        mTrack.SetOrientation(horizontal);
        RedrawAll();
    }
    bool IsHorizontal() const { return mHorizontal; }
    // Insets of the thumb center's travel from the ends of the track. Before is the low end, left
    // when horizontal and bottom when vertical; after is the high end, right or top.
    void SetMargins(int before, int after)
    {
        mMarginBefore = before;
        mMarginAfter = after;
        mTrack.SetStartMargin(before);
        mTrack.SetEndMargin(after);
        RedrawAll();
    }
    int GetMarginBefore() const { return mMarginBefore; }
    int GetMarginAfter() const { return mMarginAfter; }
    void SetTrackCenter(Core::C2DPoint center) { mTrackCenter = center; }
    void SetThumbCenter(Core::C2DPoint center) { mThumbCenter = center; }

    // Top left corner of the track, moved in by what the thumb sticks out there: a horizontal
    // thumb center of 10 with a margin of 5 shifts the track by 5. Vertically the top is the high
    // end, hence the after margin.
    Core::C2DPoint GetTrackOffset() const
    {
        const Core::C2DPoint t = TrackCenter(), th = ThumbCenter();
        return mHorizontal ? Core::C2DPoint(std::max(0, th.x - mMarginBefore), std::max(0, th.y - t.y))
                           : Core::C2DPoint(std::max(0, th.x - t.x), std::max(0, th.y - mMarginAfter));
    }
    // Puts the thumb's center on the value's pixel and returns its top left corner. With a
    // horizontal track of 101, margins of 5 and a thumb of 21 (center 10), the travel is 90: a
    // value of 0.5 gives 5 + 5 + 45 - 10 = 45, and 1 gives 90, so the thumb ends at 111.
    Core::C2DPoint GetThumbPosition() const
    {
        const Core::C2DPoint t = TrackCenter(), th = ThumbCenter(), offset = GetTrackOffset();
        const Core::C2DSize track = mTrack.GetSize();
        const float p = static_cast<float>(std::clamp(mViewer.GetValue(), 0.0, 1.0));
        if (mHorizontal)
            return Core::C2DPoint(offset.x + mMarginBefore +
                                      Round((track.width - 1 - mMarginBefore - mMarginAfter) * p) - th.x,
                                  std::max(0, t.y - th.y));
        // Vertical values grow upwards while y grows downwards, hence 1 - p: a value of 1 puts the
        // thumb at the top.
        return Core::C2DPoint(std::max(0, t.x - th.x),
                              offset.y + mMarginAfter +
                                  Round((track.height - 1 - mMarginAfter - mMarginBefore) * (1.0f - p)) - th.y);
    }
    // Room that track and thumb need together. Across the length their centers are aligned, so the
    // larger part on each side of the center counts: a track 10 high (center 4) and a thumb 21
    // high (center 10) need 10 + 11 = 21.
    Core::C2DSize GetNaturalSize() const
    {
        const Core::C2DPoint t = TrackCenter(), th = ThumbCenter();
        const Core::C2DSize track = mTrack.GetSize(), thumb = mThumb.GetMaxImageSize();
        if (mHorizontal)
            return Core::C2DSize(track.width + OverhangBefore() + OverhangAfter(),
                                 std::max(t.y, th.y) + std::max(track.height - t.y, thumb.height - th.y));
        return Core::C2DSize(std::max(t.x, th.x) + std::max(track.width - t.x, thumb.width - th.x),
                             track.height + OverhangBefore() + OverhangAfter());
    }

protected:
    /** Call at the end of the derived constructor: ConvertState is not ready before. */
    void Start()
    {
        UpdateImages();
        UpdatePosition();
    }

private:
    static int Round(float z) { return static_cast<int>(z + 0.5f); }
    Core::C2DPoint TrackCenter() const
    {
        // An even size takes the lower middle: 20 gives 9, 21 gives 10. Each coordinate falls back
        // on its own, and an empty picture gives 0.
        const Core::C2DSize s = mTrack.GetSize();
        return Core::C2DPoint(mTrackCenter.x == -1 ? (s.width - 1) / 2 : mTrackCenter.x,
                              mTrackCenter.y == -1 ? (s.height - 1) / 2 : mTrackCenter.y);
    }
    Core::C2DPoint ThumbCenter() const
    {
        // Measured on the largest picture size, not the shown one, so that a state change does not
        // shift the thumb.
        const Core::C2DSize s = mThumb.GetMaxImageSize();
        return Core::C2DPoint(mThumbCenter.x == -1 ? (s.width - 1) / 2 : mThumbCenter.x,
                              mThumbCenter.y == -1 ? (s.height - 1) / 2 : mThumbCenter.y);
    }
    /** How far the thumb reaches past the track at the value's low end, then at its high end; a
        thumb without a picture reaches nowhere. */
    int OverhangBefore() const
    {
        const Core::C2DSize thumb = mThumb.GetMaxImageSize();
        if ((mHorizontal ? thumb.width : thumb.height) == 0)
            return 0;
        const Core::C2DPoint th = ThumbCenter();
        // The low end of a vertical meter is its bottom, so the part below the thumb's center
        // counts: a height of 21, center 10 and margin 5 give 21 - 1 - 10 - 5 = 5.
        return mHorizontal ? std::max(0, th.x - mMarginBefore) : std::max(0, thumb.height - 1 - th.y - mMarginBefore);
    }
    int OverhangAfter() const
    {
        const Core::C2DSize thumb = mThumb.GetMaxImageSize();
        if ((mHorizontal ? thumb.width : thumb.height) == 0)
            return 0;
        const Core::C2DPoint th = ThumbCenter();
        return mHorizontal ? std::max(0, thumb.width - 1 - th.x - mMarginAfter) : std::max(0, th.y - mMarginAfter);
    }
    void UpdateImages()
    {
        const int index = ConvertState(mWidget.GetState());
        mTrack.SetImageIndex(index);
        mThumb.SetImageIndex(index);
        RedrawAll();
    }
    /** The track redraws itself when its drawing changes; a thumb with a picture when it is off
        the place it was last drawn at (it rounds apart from the track). */
    void UpdatePosition()
    {
        mTrack.SetValue(static_cast<float>(std::clamp(mViewer.GetValue(), 0.0, 1.0)));
        mTrack.SetReverse(mViewer.IsReverse());
        const Core::C2DSize thumb = mThumb.GetMaxImageSize();
        if (thumb.width > 0 && thumb.height > 0 && GetThumbPosition() != mDrawnThumb)
            RedrawAll();
    }
    // Any rectangle that covers the change will do: the whole area is small.
    void Relay(const Core::C2DRectangle&) { RedrawAll(); }

    Core::C2DPoint mTrackCenter{-1, -1};
    Core::C2DPoint mThumbCenter{-1, -1};
    // Where the thumb was last drawn; nowhere at first.
    Core::C2DPoint mDrawnThumb{INT_MIN, INT_MIN};
    CMultiBitmapLinearDrawer mTrack;
    Graphics::CMultiImageDrawer mThumb;
    Controls::IParamViewer& mViewer;
    GUI::CLightWidget& mWidget;
    bool mHorizontal = false;
    int mMarginBefore = 0;
    int mMarginAfter = 0;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> mPositionCommand{
        this, &TGUISkinParamLinearMeterGraphics::UpdatePosition};
    Core::TCommand<TGUISkinParamLinearMeterGraphics> mImagesCommand{this,
                                                                    &TGUISkinParamLinearMeterGraphics::UpdateImages};
    Core::TArgCommand<TGUISkinParamLinearMeterGraphics, const Core::C2DRectangle&> mRedrawRelay{
        this, &TGUISkinParamLinearMeterGraphics::Relay};
};

/** The slider shows the light widget's own state (no pushed picture). */
class CSkinParamLinearSliderGraphics final : public TGUISkinParamLinearMeterGraphics<4>
{
public:
    CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer, GUI::CLightWidget& widget)
        : TGUISkinParamLinearMeterGraphics<4>(viewer, widget)
    {
        Start();
    }
    // The enum's values serve directly as picture indexes, so the four pictures follow its order.
    int ConvertState(GUI::EWidgetState state) override { return state; }
};

} // namespace Velmor::DataModel::GUIWidgets
