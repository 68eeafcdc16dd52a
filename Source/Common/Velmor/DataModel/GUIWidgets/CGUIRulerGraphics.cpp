/*
 * Draws the value labels of a ruler along a parameter's axis. Label positions are stepped outwards
 * from the parameter's default position, thinned when they would crowd, turned into text through
 * the viewer config and placed by pixel. One value object and one text drawer serve all labels, so
 * each label must be written, measured and drawn before the next. A change of the config or of a
 * layout setting triggers a redraw.
 */
#include "Velmor/DataModel/GUIWidgets/CGUIRulerGraphics.h"

#include "Velmor/Graphics/IDrawSurface.h"
#include "Velmor/Graphics/IDrawTransform.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

// Calls label for the origin first, then for the steps above it, then for those below. Five
// positions give a step of 0.25, so an origin of 0.5 yields 0.5, 0.75, 1, 0.25 and 0 when there is
// room for all of them.
void ForEachRulerLabel(double origin, double count, double length, const std::function<void(double)>& label)
{
    // Fewer than two positions leave no step to divide by. The negated test also turns away NaN.
    if (!(count > 1.0) || !std::isfinite(origin))
        return;
    const double d = 1.0 / (count - 1.0);
    // So many steps from zero, the origin uses up the digits of a double that tell neighbouring
    // steps apart.
    if (std::abs(origin) > d * 1e12)
        return;
    // Labels more than half a length beyond the axis lie outside the widget, and labels closer
    // than a few pixels only cover each other.
    const auto visible = [](double p) { return p >= -0.5 && p <= 1.5; };
    const double pixels = d * std::max(length, 1.0);
    // A step a quarter as wide as the minimum spacing gives a stride of 4, so every fourth
    // position is labelled.
    const double stride = pixels < kMinLabelSpacing ? std::ceil(kMinLabelSpacing / pixels) : 1.0;
    // The visible span from -0.5 to 1.5 is 2 wide, which bounds the passes of each loop: a step of
    // 0.25 with stride 1 gives 8 + 3 = 11.
    const double labels = std::ceil(2.0 / (d * stride)) + 3.0;
    if (visible(origin))
        label(origin);
    // Jumps straight to the first step that can be visible: origin -2 with step 0.25 starts at j =
    // 6, position -0.5. It is at least 1 because the origin has had its label.
    double j = std::max(1.0, std::ceil((-0.5 - origin) / d));
    for (double n = 0; n < labels; ++n, j += stride)
    {
        const double p = origin + j * d;
        // Half a step of slack keeps the label meant for 1 when rounding pushes it slightly over.
        if (!(p <= 1.0 + d / 2))
            break;
        if (visible(p))
            label(p);
    }
    // The same walk downwards, starting from the first step at or below 1.5.
    j = std::max(1.0, std::ceil((origin - 1.5) / d));
    for (double n = 0; n < labels; ++n, j += stride)
    {
        const double p = origin - j * d;
        if (!(p >= -d / 2))
            break;
        if (visible(p))
            label(p);
    }
}

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config)
    : mConfig(config), mLabelText(&mLabelValue), mTextDrawer(mLabelText)
{
    mTextDrawer.SetTransparent(true);
    mTextDrawer.SetAutoSize(true);
    mConfig.GetConfigChangedEventProvider()->AddListener(mRedrawCommand);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
    // mRedrawCommand is destroyed with this object, while the config is only referenced and lives
    // on.
    mConfig.GetConfigChangedEventProvider()->PurgeListener(&mRedrawCommand);
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    mTextDrawer.SetFont(font);
    RedrawAll();
}

void CGUIRulerGraphics::SetOrientation(std::int32_t orientation)
{
    if (orientation == mOrientation)
        return;
    mOrientation = orientation;
    RedrawAll();
}

void CGUIRulerGraphics::SetMargin(std::int32_t margin)
{
    if (margin == mMargin)
        return;
    mMargin = margin;
    RedrawAll();
}

void CGUIRulerGraphics::SetTextCentered(bool centered)
{
    if (centered == mCentered)
        return;
    mCentered = centered;
    RedrawAll();
}

void CGUIRulerGraphics::FitHeightToText()
{
    // Draw changes the auto-size flags, so they are set again before measuring.
    mTextDrawer.SetAutoSize(true);
    const Core::C2DSize text = mTextDrawer.GetTextExtents(nullptr);
    // A text without height would collapse the widget, so the old size stays.
    if (text.height != 0)
        SetSize(Core::C2DSize(mSize.width, text.height));
}

// Vertical rulers count from the far end, so larger positions lie higher. With length 101 and
// margin 0, position 0.25 gives 25 horizontally and 101 - 25 = 76 vertically.
double CGUIRulerGraphics::LabelPixel(double position, bool horizontal, int length, int margin)
{
    const double usable = static_cast<double>(length) - 1.0 - 2.0 * margin;
    const double near = std::trunc(position * usable + 0.5);
    return horizontal ? near + margin : (static_cast<double>(length) - margin) - near;
}

void CGUIRulerGraphics::WriteLabel(double position)
{
    mLabelValue.SetValue(mConfig.PositionToValue(position));
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = mConfig.GetParamInfo();
    const bool horizontal = mOrientation == 0;
    const double n = mConfig.GetVisiblePositionsCount();
    // A count of -1 is a marker and not a number of positions; the width in pixels takes its
    // place.
    const double count = n == -1.0 ? mSize.width : n;
    if (info == nullptr || !(count > 1.0))
        return;
    // Copied at every draw and before any label is written, so the text follows the parameter's
    // current info.
    mLabelValue.GetInfoObject().CopyFrom(*info);
    // Only the size along the ruler follows the text; across it, the label takes the widget's own
    // size.
    mTextDrawer.SetAutoSizeXY(horizontal, !horizontal);
    const int length = horizontal ? mSize.width : mSize.height;
    const double usable = static_cast<double>(length) - 1.0 - 2.0 * mMargin;
    ForEachRulerLabel(mConfig.GetDefaultPosition(false), count, usable, [&](double p) {
        WriteLabel(p);
        // Each label is measured: the first may not change the text, and so not the size.
        const Core::C2DSize measured = mTextDrawer.GetTextExtents(&surface);
        const Core::C2DSize text = horizontal ? Core::C2DSize(measured.width, mSize.height)
                                              : Core::C2DSize(mSize.width, measured.height);
        mTextDrawer.SetSize(text);
        double at = LabelPixel(p, horizontal, length, mMargin);
        // A text 30 wide at pixel 50 then starts at 35.
        if (mCentered)
            at -= (horizontal ? text.width : text.height) / 2.0;
        // Without saving and restoring, the translations would add up from label to label.
        surface.SaveState();
        if (horizontal)
            surface.GetTransform().Translate(at, 0.0);
        else
            surface.GetTransform().Translate(0.0, at);
        mTextDrawer.Draw(surface);
        surface.RestoreState();
    });
}

// The graphics joins the config's event when built and leaves it when destroyed, so mConfig has to
// be built first and destroyed last.
CGUIRuler::CGUIRuler(const Objects::IConstParamInfo* info) : mConfig(info), mGraphics(mConfig)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
