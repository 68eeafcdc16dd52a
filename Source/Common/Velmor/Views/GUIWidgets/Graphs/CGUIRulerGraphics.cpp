/*
 * Labels a ruler with the values at a parameter's positions, thinned and shifted so that the
 * labels stay readable. Draw copies the parameter info into the values it formats, lets
 * PlaceLabels decide where labels go, then draws those marked as drawn. PlaceLabels runs
 * ForEachRulerLabel twice, first to find the widest label and then with the spacing that label
 * needs. Positions start at the parameter's default position and step outwards from it. Measuring
 * and drawing use separate value objects, so measuring leaves the text drawer's text alone.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"

#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// Thinning to every k-th step: the least k that keeps labels spacing pixels apart, or, up to
// three times that, one that also lands on the last step on both sides of the origin.
double LabelStride(double origin, double d, double pixels, double spacing)
{
    // Also returns 1 when pixels or spacing is NaN.
    if (!(pixels < spacing))
        return 1.0;
    const double least = std::ceil(spacing / pixels);
    if (!(origin >= -d / 2 && origin <= 1.0 + d / 2))
        return least;
    // Whole steps from the origin to each end; the half step of slack absorbs rounding.
    const double up = std::floor((1.0 + d / 2 - origin) / d);
    const double down = std::floor((origin + d / 2) / d);
    // For 11 positions from origin 0 with 12 pixels per step and spacing 40, least is 4, up is 10
    // and down is 0. Stride 4 would miss the last step, so 5 is chosen. The limit of 64 tries
    // keeps the search short when least is large.
    for (double k = least; k <= 3.0 * least && k < least + 64.0; ++k)
        if (std::fmod(up, k) == 0.0 && std::fmod(down, k) == 0.0)
            return k;
    return least;
}

} // namespace

// Calls label for the origin first, if visible, then for the steps above it and last for those
// below it. PlaceLabels relies on this order for its priorities. Nothing is called for a count of
// 1 or less, or for NaN.
void ForEachRulerLabel(double origin, double count, double length, const std::function<void(double)>& label,
                       double spacing)
{
    if (!(count > 1.0) || !std::isfinite(origin))
        return;
    const double d = 1.0 / (count - 1.0);
    // So many steps away, adding single steps to the origin would lose too much precision.
    if (std::abs(origin) > d * 1e12)
        return;
    // Labels more than half a length beyond the axis lie outside the widget, and labels closer
    // than a few pixels only cover each other.
    const auto visible = [](double p) { return p >= -0.5 && p <= 1.5; };
    const double pixels = d * std::max(length, 1.0);
    const double stride = LabelStride(origin, d, pixels, std::isfinite(spacing) ? spacing : kMinLabelSpacing);
    // A limit on the loops: the visible range is 2 lengths wide, so step 0.1 with stride 5 needs
    // about 4 labels, and 3 are added as reserve.
    const double labels = std::ceil(2.0 / (d * stride)) + 3.0;
    if (visible(origin))
        label(origin);
    // Thinned labels stand on whole strides from the origin.
    const auto first = [stride](double j) { return std::ceil(std::max(1.0, j) / stride) * stride; };
    // Jumps straight to the visible range instead of walking there: origin −3 with step 0.25
    // starts at j = 10, position −0.5. The minimum of 1 in first keeps the origin from being
    // labelled twice.
    double j = first(std::ceil((-0.5 - origin) / d));
    for (double n = 0; n < labels; ++n, j += stride)
    {
        const double p = origin + j * d;
        // Half a step of slack keeps the label at the end of the axis despite rounding.
        if (!(p <= 1.0 + d / 2))
            break;
        if (visible(p))
            label(p);
    }
    j = first(std::ceil((origin - 1.5) / d));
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
    // Needed because Draw leaves automatic sizing on along one axis only.
    mTextDrawer.SetAutoSize(true);
    const Core::C2DSize text = mTextDrawer.GetTextExtents(nullptr);
    // Without any text height the present size is kept.
    if (text.height != 0)
        SetSize(Core::C2DSize(mSize.width, text.height));
}

// Turns a position into a pixel, counting from the left or, for a vertical ruler, upwards from the
// bottom. With length 111 and margin 5, usable is 100: positions 0 and 1 give 5 and 105
// horizontally, 106 and 6 vertically.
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

// Measures a label along the ruler: the box the text drawer will use and where the visible ink
// begins and ends inside it. The surface state is saved around the font selection, so the caller's
// font is unchanged.
CGUIRulerGraphics::SLabelInk CGUIRulerGraphics::MeasureLabel(double position, bool horizontal,
                                                             Graphics::IDrawSurface& surface)
{
    mMeasuredValue.SetValue(mConfig.PositionToValue(position));
    const char* text = mMeasuredText.GetValue();
    if (text == nullptr)
        text = "";
    surface.SaveState();
    surface.GetFont().SelectFont(&mTextDrawer.GetFont());
    const Core::C2DDoubleRectangle line = surface.GetFont().GetTextExtents(text, Graphics::kTextAsTypographicLine);
    const Core::C2DDoubleRectangle ink = surface.GetFont().GetTextExtents(text, Graphics::kTextBoundaries);
    surface.RestoreState();
    const Graphics::CTextFormat format = mTextDrawer.GetTextFormat();
    const Core::C2DSize box = Graphics::GetTextBoxSize(line, format);
    SLabelInk measured;
    measured.box = horizontal ? box.width : box.height;
    // The whole box counts up to its end when the text is rotated or has no ink.
    measured.inkEnd = measured.box;
    // Where the text drawer puts the ink in the box, which it sizes to the text along the axis.
    if (format.rotation == 0.0 && ink.width > 0.0 && ink.height > 0.0)
    {
        const int alignment = horizontal ? format.horizontalAlignment : format.verticalAlignment;
        const double lineLength = horizontal ? line.width : line.height;
        const double shift = alignment == 1 ? (measured.box - lineLength) / 2 : alignment == 2 ? measured.box - lineLength : 0.0;
        measured.inkBegin = horizontal ? shift - line.x + ink.x : shift - line.y + ink.y;
        measured.inkEnd = measured.inkBegin + (horizontal ? ink.width : ink.height);
    }
    return measured;
}

// Returns the candidate labels, including those that lost their place, with drawn telling which to
// show. Spacing alone is not enough, because labels moved inside at the ends can run into their
// neighbours.
std::vector<CGUIRulerGraphics::SLabelPlace> CGUIRulerGraphics::PlaceLabels(Graphics::IDrawSurface& surface,
                                                                           bool horizontal, double count)
{
    const int length = horizontal ? mSize.width : mSize.height;
    const double usable = static_cast<double>(length) - 1.0 - 2.0 * mMargin;
    const double origin = mConfig.GetDefaultPosition(false);
    // The widest label decides how many steps apart labels stand.
    double widest = 0.0;
    ForEachRulerLabel(origin, count, usable, [&](double p) {
        const SLabelInk ink = MeasureLabel(p, horizontal, surface);
        widest = std::max(widest, ink.inkEnd - ink.inkBegin);
    });
    std::vector<SLabelPlace> places;
    ForEachRulerLabel(
        origin, count, usable,
        [&](double p) {
            const SLabelInk ink = MeasureLabel(p, horizontal, surface);
            const double natural = LabelPixel(p, horizontal, length, mMargin) - (mCentered ? ink.box / 2.0 : 0.0);
            // Moved inside so that all its ink shows, a pixel from the ends.
            const double start = std::max(std::min(natural, length - 1.0 - ink.inkEnd), 1.0 - ink.inkBegin);
            places.push_back(SLabelPlace{p, start, ink, std::abs(start - natural) > 1e-9, false});
        },
        std::max(widest + kMinLabelGap, kMinLabelSpacing));
    if (places.empty())
        return places;

    // Kept in order of priority while they keep the gap to those kept before.
    std::size_t lowest = 0, highest = 0;
    for (std::size_t i = 1; i < places.size(); ++i)
    {
        lowest = places[i].position < places[lowest].position ? i : lowest;
        highest = places[i].position > places[highest].position ? i : highest;
    }
    // Lower ranks go first: 0 for outermost labels in place, 1 for inner labels in place, 2 for
    // outermost labels that were moved and 3 for moved inner ones. With centred text a moved
    // outermost label still ranks 0, since centring pushes end labels over the edge. Index 0, the
    // origin if visible, counts as outermost.
    const auto rank = [&](std::size_t i) {
        const bool outermost = i == 0 || i == lowest || i == highest;
        const bool first = !places[i].moved || (mCentered && outermost);
        return (first ? 0 : 2) + (outermost ? 0 : 1);
    };
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so that within a rank the labels nearer the origin in call order are kept first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    // Points into places, which must not grow from here on.
    std::vector<const SLabelPlace*> kept;
    for (std::size_t i : order)
    {
        SLabelPlace& place = places[i];
        const double begin = place.start + place.ink.inkBegin, end = place.start + place.ink.inkEnd;
        place.drawn = std::none_of(kept.begin(), kept.end(), [&](const SLabelPlace* other) {
            const double otherBegin = other->start + other->ink.inkBegin, otherEnd = other->start + other->ink.inkEnd;
            // Two labels collide when each one's ink, widened by the gap, reaches past the other's
            // beginning.
            return end + kMinLabelGap > otherBegin && otherEnd + kMinLabelGap > begin;
        });
        if (place.drawn)
            kept.push_back(&place);
    }
    return places;
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = mConfig.GetParamInfo();
    const bool horizontal = mOrientation == 0;
    const double n = mConfig.GetVisiblePositionsCount();
    // A count of −1 marks a continuous parameter, which gets one position per pixel of width; the
    // spacing then thins these out.
    const double count = n == -1.0 ? mSize.width : n;
    if (info == nullptr || !(count > 1.0))
        return;
    // Both values need the same info before any position is written, so that the measured text
    // matches the drawn one.
    mLabelValue.GetInfoObject().CopyFrom(*info);
    mMeasuredValue.GetInfoObject().CopyFrom(*info);
    // Sized to the text along the ruler only; across it the label takes the ruler's full extent.
    mTextDrawer.SetAutoSizeXY(horizontal, !horizontal);
    for (const SLabelPlace& place : PlaceLabels(surface, horizontal, count))
    {
        WriteLabel(place.position);
        if (!place.drawn)
            continue;
        // Each label is measured: the first may not change the text, and so not the size.
        const Core::C2DSize measured = mTextDrawer.GetTextExtents(&surface);
        mTextDrawer.SetSize(horizontal ? Core::C2DSize(measured.width, mSize.height)
                                       : Core::C2DSize(mSize.width, measured.height));
        // Keeps each label's shift from adding to the next one's.
        surface.SaveState();
        if (horizontal)
            surface.GetTransform().Translate(place.start, 0.0);
        else
            surface.GetTransform().Translate(0.0, place.start);
        mTextDrawer.Draw(surface);
        surface.RestoreState();
    }
}

CGUIRuler::CGUIRuler(const Objects::IConstParamInfo* info) : mConfig(info), mGraphics(mConfig)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler()
{
    // Must happen while mGraphics still exists, so not in the base class destructor.
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
