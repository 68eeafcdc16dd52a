/*
 * Draws each picture in a fixed table with vector shapes and saves it as a PNG. WriteAll walks the
 * table and has Draw make one bitmap per picture, its frames stacked downwards; Draw clips and
 * shifts the surface for each frame, and DrawFrame picks the drawing that fits the picture's kind.
 * The drawings share the surface's current path, source and line settings, so each one sets the
 * colour and width it needs and must leave no outline behind for the next. Sizes are fractions of
 * the frame's sides, which lets the same code serve every scale.
 */
#include "SkinArt.h"

#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPattern.h"
#include "Velmor/Graphics/Drawing/IDrawPatternFactory.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Drawing/IGradientDrawPattern.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace Velmor::Tools::SkinArt
{

namespace
{

using Graphics::IDrawSurface;

// Knobs sweep 270 degrees with the gap at the bottom; cairo's angles run clockwise from +x.
constexpr double kPi = std::numbers::pi;
// With y growing downwards, 0.75 pi (135 degrees) points to the lower left, where a knob's minimum
// lies.
constexpr double kSweepStart = 0.75 * kPi;
// The sweep ends at 2.25 pi, the lower right, and its middle is 1.5 pi, straight up, which
// DrawKnob uses as the centre of a bipolar knob.
constexpr double kSweep = 1.5 * kPi;
// Enough frames that a knob turns smoothly; the largest strip stays far below the bitmap bound.
constexpr int kKnobFrames = 64;

// Channels run from 0 to 1, the range SetRGBA and the gradient stops are given.
struct SColor
{
    double r, g, b;
};

// Splits 0xRRGGBB into channels: 0xFF9A2E gives 255, 154 and 46, so about 1.0, 0.604 and 0.180.
// Bits above the lower 24 are masked away.
constexpr SColor Hex(unsigned rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The panel's palette: one warm accent on dark greys.
constexpr SColor kAccent = Hex(0xFF9A2E);
constexpr SColor kAccentDeep = Hex(0xC8640F);
constexpr SColor kHot = Hex(0xFF4D3D);
constexpr SColor kTrack = Hex(0x3A3D43);
constexpr SColor kBodyLight = Hex(0x4A4E55);
constexpr SColor kBodyDark = Hex(0x222428);
constexpr SColor kRim = Hex(0x111214);
constexpr SColor kPointer = Hex(0xF2F2F2);
constexpr SColor kBox = Hex(0x2B2D32);
constexpr SColor kBoxEdge = Hex(0x4A4D54);
constexpr SColor kIcon = Hex(0xC9CDD2);
constexpr SColor kLabel = Hex(0x9AA0A6);
constexpr SColor kWell = Hex(0x141517);

// One row is enough to have a picture written, as long as DrawFrame handles its kind. Width and
// height are those of a single frame: the switch, 30 by 16 with 2 frames, becomes a 60 by 64 pixel
// file at scale 2. A meter's track and its lit parts keep the same size, so that their outlines
// match.
constexpr SPicture kPictures[] = {
    {"knob_large.png", EArt::Knob, 76, 76, kKnobFrames},
    {"knob_medium.png", EArt::Knob, 48, 48, kKnobFrames},
    {"knob_medium_bipolar.png", EArt::BipolarKnob, 48, 48, kKnobFrames},
    {"knob_small.png", EArt::Knob, 36, 36, kKnobFrames},
    {"knob_small_bipolar.png", EArt::BipolarKnob, 36, 36, kKnobFrames},
    {"switch.png", EArt::Switch, 30, 16, 2},
    // Bar meters in three heights: the empty track, its lit part and, for gain reduction, the
    // part that lights from the top; one thumb line serves them all.
    {"meter_tall.png", EArt::Meter, 10, 380, 1},
    {"meter_tall_selected.png", EArt::MeterFill, 10, 380, 1},
    {"meter_tall_reduction.png", EArt::MeterReduction, 10, 380, 1},
    {"meter_short.png", EArt::Meter, 10, 116, 1},
    {"meter_short_selected.png", EArt::MeterFill, 10, 116, 1},
    {"meter_short_reduction.png", EArt::MeterReduction, 10, 116, 1},
    {"meter_mini.png", EArt::Meter, 10, 46, 1},
    {"meter_mini_selected.png", EArt::MeterFill, 10, 46, 1},
    {"meter_mini_amount.png", EArt::MeterAmount, 10, 46, 1},
    {"meter_thumb.png", EArt::MeterThumb, 10, 2, 1},
    {"handle.png", EArt::Handle, 12, 12, 1},
    {"handle_hover.png", EArt::HandleHover, 12, 12, 1},
    {"dropdown.png", EArt::DropDown, 72, 20, 1},
    {"dropdown_small.png", EArt::DropDown, 56, 20, 1},
    {"namebox.png", EArt::NameBox, 220, 22, 1},
    {"button.png", EArt::NameBox, 64, 22, 1},
    {"mark.png", EArt::Mark, 8, 8, 2},
    {"previous.png", EArt::Previous, 22, 22, 1},
    {"next.png", EArt::Next, 22, 22, 1},
    {"presets.png", EArt::Presets, 22, 22, 1},
    {"menu.png", EArt::Menu, 22, 22, 1},
    {"undo.png", EArt::Undo, 22, 22, 1},
    {"redo.png", EArt::Redo, 22, 22, 1},
};

// Replaces whatever source was selected, a gradient included, so it has to come after any step
// that selects one and before the fill or stroke it is meant for.
void SetColor(IDrawSurface& surface, const SColor& c, double alpha = 1.0)
{
    surface.GetSource().SetRGBA(c.r, c.g, c.b, alpha);
}

// The surface measures arcs in degrees; the drawings here think in radians.
void Arc(IDrawSurface& surface, double cx, double cy, double radius, double from, double to)
{
    constexpr double kDegrees = 180.0 / kPi;
    surface.GetPath().Arc(cx, cy, radius, from * kDegrees, to * kDegrees);
}

// Fills and strokes keep the path; each shape here starts a new one.
void Fill(IDrawSurface& surface)
{
    surface.FillPath();
    surface.GetPath().Clear();
}

void Stroke(IDrawSurface& surface)
{
    surface.StrokePath();
    surface.GetPath().Clear();
}

// Only the corners are drawn, clockwise from the top right; the path joins each arc's end to the
// next arc's start, which makes the right, bottom and left sides, and closing it adds the top. The
// new subpath keeps the first corner from being joined to an earlier point. The radius must not
// exceed half the shorter side.
void RoundedRectangle(IDrawSurface& surface, double x, double y, double w, double h, double r)
{
    Graphics::IDrawPath& path = surface.GetPath();
    path.NewSubPath();
    Arc(surface, x + w - r, y + r, r, -0.5 * kPi, 0.0);
    Arc(surface, x + w - r, y + h - r, r, 0.0, 0.5 * kPi);
    Arc(surface, x + r, y + h - r, r, 0.5 * kPi, kPi);
    Arc(surface, x + r, y + r, r, kPi, 1.5 * kPi);
    path.Close();
}

/** Fills the current path with a vertical gradient; the pattern goes before the surface. */
void FillVertical(IDrawSurface& surface, double top, double bottom, const SColor& from, const SColor& to)
{
    std::unique_ptr<Graphics::IGradientDrawPattern> gradient(
        surface.GetPatterns().NewLinearGradient(0.0, top, 0.0, bottom));
    gradient->AddColorStopRGB(0.0, from.r, from.g, from.b);
    gradient->AddColorStopRGB(1.0, to.r, to.g, to.b);
    gradient->SelectAsSource();
    Fill(surface);
}

/** One knob frame of side s at the origin; t runs from 0 (minimum) to 1 (maximum). */
void DrawKnob(IDrawSurface& surface, double s, double t, bool bipolar)
{
    const double c = s / 2.0;
    Graphics::IDrawSettings& settings = surface.GetSettings();
    Graphics::IDrawPath& path = surface.GetPath();
    // The stroke is centred on this radius, so the track's outer edge is at 0.43 + 0.0375 = 0.4675
    // of the side, inside the 0.5 where the frame ends.
    const double arcRadius = 0.43 * s;
    const double arcWidth = 0.075 * s;
    settings.SetLineCap(0);

    // The track over the whole sweep, then the lit part.
    settings.SetLineWidth(arcWidth);
    path.Clear();
    Arc(surface, c, c, arcRadius, kSweepStart, kSweepStart + kSweep);
    SetColor(surface, kTrack);
    Stroke(surface);

    // At t = 0 this is 0.75 pi, at t = 1 it is 2.25 pi. The lit arc and the pointer both use it,
    // so they agree in every frame.
    const double value = kSweepStart + t * kSweep;
    const double from = bipolar ? 1.5 * kPi : kSweepStart;
    // A plain knob's first frame has its value at the start of the arc, so there is nothing to
    // light.
    if (std::abs(value - from) > 1e-9)
    {
        path.Clear();
        // Arcs run towards growing angles, so the smaller one goes first. A bipolar knob at t =
        // 0.25 has its value at 1.125 pi and lights 67.5 degrees up to the top; with the ends
        // swapped the arc would go the long way round.
        if (value > from)
            Arc(surface, c, c, arcRadius, from, value);
        else
            Arc(surface, c, c, arcRadius, value, from);
        SetColor(surface, kAccent);
        Stroke(surface);
    }

    // The body: a soft shadow, the cap lit from above, a dark rim.
    const double bodyRadius = 0.325 * s;
    path.Clear();
    // The shadow is larger than the cap by 0.02 of the side and lowered by as much, so it meets
    // the cap's edge at the top and shows 0.04 below it.
    Arc(surface, c, c + 0.02 * s, bodyRadius + 0.02 * s, 0.0, 2.0 * kPi);
    SetColor(surface, Hex(0x000000), 0.45);
    Fill(surface);
    path.Clear();
    Arc(surface, c, c, bodyRadius, 0.0, 2.0 * kPi);
    FillVertical(surface, c - bodyRadius, c + bodyRadius, kBodyLight, kBodyDark);
    path.Clear();
    // The inset is 0.5 * 0.075 * 0.4 = 0.015 of the side, half the rim's width of 0.03, so the
    // rim's outer edge falls exactly on the cap's edge.
    Arc(surface, c, c, bodyRadius - 0.5 * arcWidth * 0.4, 0.0, 2.0 * kPi);
    settings.SetLineWidth(0.03 * s);
    SetColor(surface, kRim, 0.9);
    Stroke(surface);
    path.Clear();
    // A faint highlight just within the rim, 126 degrees wide and centred on the top, matching the
    // light from above.
    Arc(surface, c, c, bodyRadius - 0.035 * s, 1.15 * kPi, 1.85 * kPi);
    settings.SetLineWidth(0.02 * s);
    SetColor(surface, Hex(0xFFFFFF), 0.12);
    Stroke(surface);

    // The pointer, from near the centre to near the rim.
    settings.SetLineCap(1);
    settings.SetLineWidth(0.06 * s);
    path.Clear();
    // Both ends lie on the ray at the value's angle, at 0.1 and 0.28 of the side from the centre.
    // Sine is added to y as it is, because y and the angles both follow the downward axis.
    path.MoveTo(c + 0.1 * s * std::cos(value), c + 0.1 * s * std::sin(value));
    path.LineTo(c + 0.28 * s * std::cos(value), c + 0.28 * s * std::sin(value));
    SetColor(surface, kPointer);
    Stroke(surface);
}

void DrawSwitch(IDrawSurface& surface, double w, double h, bool on)
{
    const double line = h * 0.06;
    RoundedRectangle(surface, line, line, w - 2 * line, h - 2 * line, h * 0.22);
    FillVertical(surface, 0.0, h, on ? Hex(0x3A3129) : Hex(0x34373C), on ? Hex(0x2A241F) : Hex(0x26282C));
    // FillVertical has cleared the outline, so it is built again for the border.
    RoundedRectangle(surface, line, line, w - 2 * line, h - 2 * line, h * 0.22);
    surface.GetSettings().SetLineWidth(line);
    SetColor(surface, on ? kAccentDeep : kBoxEdge);
    Stroke(surface);

    // The lamp: a bar across the middle, glowing when on.
    const double lampW = w * 0.42, lampH = h * 0.2;
    const double x = (w - lampW) / 2, y = (h - lampH) / 2;
    if (on)
    {
        // The glow reaches 0.6 of the lamp's height beyond it on every side, which makes it 2.2
        // lamp heights tall; the radius of 1.1 is half of that and gives round ends. It is drawn
        // first so that the lamp lies on top.
        RoundedRectangle(surface, x - lampH * 0.6, y - lampH * 0.6, lampW + lampH * 1.2, lampH * 2.2, lampH * 1.1);
        SetColor(surface, kAccent, 0.22);
        Fill(surface);
    }
    RoundedRectangle(surface, x, y, lampW, lampH, lampH / 2);
    SetColor(surface, on ? kAccent : Hex(0x50545B));
    Fill(surface);
}

// The lit kinds fill the same outline as the track's well. Each kind returns once it is drawn, and
// what is left at the end is MeterFill.
void DrawMeter(IDrawSurface& surface, double w, double h, EArt art)
{
    const double line = w * 0.1;
    if (art == EArt::MeterThumb)
    {
        // Inset by the width of the track's border, so the thumb spans just the well between the
        // two edges.
        surface.GetPath().Rectangle(line, 0.0, w - 2 * line, h);
        SetColor(surface, kPointer, 0.85);
        Fill(surface);
        return;
    }
    RoundedRectangle(surface, 0.0, 0.0, w, h, w * 0.25);
    if (art == EArt::Meter)
    {
        SetColor(surface, kWell);
        Fill(surface);
        RoundedRectangle(surface, line / 2, line / 2, w - line, h - line, w * 0.25);
        surface.GetSettings().SetLineWidth(line);
        SetColor(surface, Hex(0x2C2E33));
        Stroke(surface);
        return;
    }
    if (art == EArt::MeterAmount)
    {
        // An amount may stand full for good: no hot end that would read as clipping.
        FillVertical(surface, 0.0, h, kIcon, kLabel);
        return;
    }
    if (art == EArt::MeterReduction)
    {
        // Gain reduction lights downwards from the top, in one colour.
        FillVertical(surface, 0.0, h, Hex(0xFFC46B), kAccent);
        return;
    }
    // Lit from the bottom: accent, brighter towards the top, hot at the last tenth.
    std::unique_ptr<Graphics::IGradientDrawPattern> gradient(surface.GetPatterns().NewLinearGradient(0.0, h, 0.0, 0.0));
    // This gradient runs from h up to 0, so offset 0 is the bottom. The blend into the hot colour
    // takes only 0.9 to 0.92: on a meter 760 pixels tall that is about 15 pixels, with the top 61
    // fully hot.
    gradient->AddColorStopRGB(0.0, kAccentDeep.r, kAccentDeep.g, kAccentDeep.b);
    gradient->AddColorStopRGB(0.75, kAccent.r, kAccent.g, kAccent.b);
    gradient->AddColorStopRGB(0.9, Hex(0xFFC46B).r, Hex(0xFFC46B).g, Hex(0xFFC46B).b);
    gradient->AddColorStopRGB(0.92, kHot.r, kHot.g, kHot.b);
    gradient->AddColorStopRGB(1.0, kHot.r, kHot.g, kHot.b);
    gradient->SelectAsSource();
    Fill(surface);
}

// One circle serves the fill and both strokes, so the first two use the surface's own calls, which
// keep the path, and only the last clears it.
void DrawHandle(IDrawSurface& surface, double s, bool lit)
{
    // A ring, its middle only tinted so that the curve under it still shows where the point is
    // (and opaque enough that the mouse takes the whole of it).
    const double c = s / 2.0;
    const double line = 0.16 * s;
    surface.GetPath().Clear();
    Arc(surface, c, c, c - line, 0.0, 2.0 * kPi);
    SetColor(surface, kWell, 0.3);
    surface.FillPath();
    // The dark stroke is twice the ring's width and reaches exactly to the frame's edge. The ring
    // drawn over it leaves a dark margin of half a line on either side, which sets it off from
    // what lies behind.
    surface.GetSettings().SetLineWidth(2.0 * line);
    SetColor(surface, kWell, 0.6);
    surface.StrokePath();
    surface.GetSettings().SetLineWidth(line);
    SetColor(surface, lit ? kAccent : kPointer);
    Stroke(surface);
}

void DrawBox(IDrawSurface& surface, double w, double h, bool caret)
{
    // At least one pixel, so the border does not fade at small scales. Insetting the outline by
    // half of it keeps the whole stroke inside the frame.
    const double line = std::max(1.0, h * 0.05);
    RoundedRectangle(surface, line / 2, line / 2, w - line, h - line, h * 0.2);
    FillVertical(surface, 0.0, h, Hex(0x303237), kBox);
    RoundedRectangle(surface, line / 2, line / 2, w - line, h - line, h * 0.2);
    surface.GetSettings().SetLineWidth(line);
    SetColor(surface, kBoxEdge);
    Stroke(surface);
    if (!caret)
        return;
    // Measured from the right edge by the height, so boxes of different widths have the caret in
    // the same place: with h = 40 its centre is 22 pixels from the edge.
    const double cx = w - h * 0.55, cy = h * 0.5, r = h * 0.16;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    path.MoveTo(cx - r, cy - r * 0.5);
    path.LineTo(cx + r, cy - r * 0.5);
    path.LineTo(cx, cy + r * 0.7);
    path.Close();
    SetColor(surface, kLabel);
    Fill(surface);
}

void DrawMark(IDrawSurface& surface, double s, bool on)
{
    // The off frame stays as Draw cleared it.
    if (!on)
        return;
    Arc(surface, s / 2, s / 2, s * 0.36, 0.0, 2.0 * kPi);
    SetColor(surface, kAccent);
    Fill(surface);
}

/** A header button: the box, then its symbol in a 22-unit square scaled to the side s. */
void DrawButton(IDrawSurface& surface, double s, EArt art)
{
    DrawBox(surface, s, s, false);
    const double u = s / 22.0;
    Graphics::IDrawPath& path = surface.GetPath();
    Graphics::IDrawSettings& settings = surface.GetSettings();
    path.Clear();
    // Set after DrawBox, which leaves its border colour as the source.
    SetColor(surface, kIcon);
    settings.SetLineCap(1);
    settings.SetLineJoin(1);
    switch (art)
    {
    case EArt::Previous:
        path.MoveTo(14 * u, 6 * u);
        path.LineTo(7.5 * u, 11 * u);
        path.LineTo(14 * u, 16 * u);
        path.Close();
        Fill(surface);
        break;
    case EArt::Next:
        path.MoveTo(8 * u, 6 * u);
        path.LineTo(14.5 * u, 11 * u);
        path.LineTo(8 * u, 16 * u);
        path.Close();
        Fill(surface);
        break;
    case EArt::Presets:
        // A list: three lines with bullets.
        for (const double y : {7.0, 11.0, 15.0})
        {
            // Bullet and line start half their own height above y, so both are centred on it. All
            // six rectangles gather in one path for a single fill.
            path.Rectangle(6 * u, (y - 0.9) * u, 1.8 * u, 1.8 * u);
            path.Rectangle(9 * u, (y - 0.75) * u, 7.5 * u, 1.5 * u);
        }
        Fill(surface);
        break;
    case EArt::Menu:
        // Three dots.
        for (const double x : {6.5, 11.0, 15.5})
        {
            // Without a new subpath the dots would be joined by lines.
            path.NewSubPath();
            Arc(surface, x * u, 11 * u, 1.5 * u, 0.0, 2.0 * kPi);
        }
        Fill(surface);
        break;
    case EArt::Undo:
    case EArt::Redo:
    {
        // A hooked arrow; redo is undo mirrored.
        surface.SaveState();
        if (art == EArt::Redo)
        {
            // Together these map x to s - x. The mirroring alone would put the symbol at negative
            // x, outside the frame; the saved state undoes both afterwards.
            surface.GetTransform().Translate(s, 0.0);
            surface.GetTransform().Scale(-1.0, 1.0);
        }
        settings.SetLineWidth(1.7 * u);
        // Starts at the circle's left, passes over the top and ends 54 degrees beyond the right;
        // the arrowhead goes on the left end.
        Arc(surface, 11.5 * u, 12.5 * u, 4.5 * u, 1.0 * kPi, 2.3 * kPi);
        Stroke(surface);
        path.Clear();
        path.MoveTo(4.2 * u, 12.5 * u);
        path.LineTo(9.4 * u, 12.5 * u);
        path.LineTo(6.8 * u, 8.6 * u);
        path.Close();
        Fill(surface);
        surface.RestoreState();
        break;
    }
    // A kind without a symbol shows as an empty box. DrawFrame sends every kind it does not name
    // here, so a new kind missing from both switches gives no error.
    default: break;
    }
}

void DrawFrame(IDrawSurface& surface, const SPicture& picture, double w, double h, int frame)
{
    // Dividing by frames - 1 makes the last frame exactly 1: frame 63 of 64 is the maximum. A
    // single frame takes 0 and avoids a division by zero. Only the knobs use t; the two-state
    // pictures test the frame number.
    const double t = picture.frames > 1 ? static_cast<double>(frame) / (picture.frames - 1) : 0.0;
    switch (picture.art)
    {
    case EArt::Knob:
    case EArt::BipolarKnob: DrawKnob(surface, std::min(w, h), t, picture.art == EArt::BipolarKnob); break;
    case EArt::Switch: DrawSwitch(surface, w, h, frame == 1); break;
    case EArt::Meter:
    case EArt::MeterFill:
    case EArt::MeterReduction:
    case EArt::MeterAmount:
    case EArt::MeterThumb: DrawMeter(surface, w, h, picture.art); break;
    case EArt::Handle:
    case EArt::HandleHover: DrawHandle(surface, std::min(w, h), picture.art == EArt::HandleHover); break;
    case EArt::DropDown: DrawBox(surface, w, h, true); break;
    case EArt::NameBox: DrawBox(surface, w, h, false); break;
    case EArt::Mark: DrawMark(surface, std::min(w, h), frame == 1); break;
    default: DrawButton(surface, std::min(w, h), picture.art); break;
    }
}

} // namespace

// The span looks into the constant table, so it stays valid for the whole run.
std::span<const SPicture> Pictures()
{
    return kPictures;
}

std::unique_ptr<Graphics::CDIBBitmap> Draw(const SPicture& picture, double scale)
{
    // One frame is rounded before stacking, so each frame starts on a whole pixel. A scale that
    // rounds a side to 0 yields null instead of an empty bitmap.
    const int w = static_cast<int>(std::lround(picture.width * scale));
    const int h = static_cast<int>(std::lround(picture.height * scale));
    if (w < 1 || h < 1 || picture.frames < 1)
        return nullptr;
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(Core::C2DSize(w, h * picture.frames), 32);
    bitmap->Clear();
    // Declared after the bitmap, so it is destroyed first, while the bitmap it draws on still
    // exists.
    std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface());
    if (surface == nullptr || bitmap->GetPixels() == nullptr)
        return nullptr;
    // Each frame in its own clipped square, so that no stroke reaches a neighbour.
    for (int frame = 0; frame < picture.frames; ++frame)
    {
        surface->SaveState();
        surface->GetPath().Clear();
        // The clip is set before the shift and so is in strip coordinates: at 152 pixels a frame,
        // frame 2 begins at y = 304.
        surface->GetPath().Rectangle(0.0, frame * h, w, h);
        surface->ClipWithPath();
        // DrawSwitch and DrawMeter add their outlines without clearing first and count on an empty
        // path here.
        surface->GetPath().Clear();
        surface->GetTransform().Translate(0.0, frame * h);
        DrawFrame(*surface, picture, w, h, frame);
        surface->GetPath().Clear();
        // Drops the shift and the clip. Clips only narrow, so a clip left in place would leave the
        // next frame nothing to draw on.
        surface->RestoreState();
    }
    surface->FlushToNative();
    return bitmap;
}

// Stops at the first failure and leaves the files already written in place. A bitmap that could
// not be made and a file that could not be saved give the same message.
bool WriteAll(const std::string& folder, std::string& error)
{
    for (const SPicture& picture : kPictures)
    {
        const std::string path = (std::filesystem::path(folder) / picture.file).string();
        const std::unique_ptr<Graphics::CDIBBitmap> bitmap = Draw(picture, kDrawScale);
        if (bitmap == nullptr || !Graphics::WriteBitmapToPNGFile(*bitmap, path.c_str()))
        {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

} // namespace Velmor::Tools::SkinArt
