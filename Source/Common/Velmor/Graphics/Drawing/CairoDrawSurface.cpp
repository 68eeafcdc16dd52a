/*
 * Turns the drawing interfaces into cairo calls: paths, painting, clipping, text, fonts and
 * patterns end up on one shared cairo context. The surface, its path and its source selector hold
 * separate references to that context, so a path built through one object is what the surface then
 * strokes, fills or clips with. Bitmaps come in as temporary cairo surfaces wrapped in patterns.
 * Drawn pixels go back to the native context through FlushToNative, which DetachContext calls, or
 * through the destructor. A stack of clip boxes is pushed and popped together with cairo's own
 * state stack, so the two must stay in step.
 */
#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Graphics/Fonts/CFontDescription.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Bitmaps/IBitmap.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"
#include "Velmor/Graphics/Drawing/IGradientDrawPattern.h"
#include "Velmor/System/SystemTextFunctions.h"

#include "Platform/Fonts/NativeFont.h"
#include "Platform/Fonts/TextFallback.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmor::Graphics
{

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;

// The fold over && is true only if no argument is NaN or infinite, so one bad value makes the
// caller drop the whole operation.
template <class... T>
bool AllFinite(T... values)
{
    return (std::isfinite(values) && ...);
}

// Owns one reference to a cairo pattern and releases it on destruction. Copying is deleted because
// two owners would release the same reference twice.
class CairoPattern : public virtual IDrawPattern
{
public:
    CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern) : mSurface(surface), mPattern(pattern) {}
    ~CairoPattern() override { cairo_pattern_destroy(mPattern); }
    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;

    // Does nothing once the surface has been detached, because the context is looked up at the
    // time of the call rather than stored here.
    void SelectAsSource() override
    {
        if (cairo_t* cr = mSurface.GetCairoContext())
            cairo_set_source(cr, mPattern);
    }
    // AdoptMask takes over a reference, so an extra one is made for it; the mask then stays valid
    // after this object is deleted.
    void SelectAsMask() override { mSurface.AdoptMask(cairo_pattern_reference(mPattern)); }
    void SetExtend(PatternExtend extend) override
    {
        // The cast passes the number straight on, so the PatternExtend values have to match
        // cairo_extend_t. SetFilter relies on the same for cairo_filter_t.
        cairo_pattern_set_extend(mPattern, static_cast<cairo_extend_t>(extend));
    }
    void SetFilter(PatternFilter filter) override
    {
        cairo_pattern_set_filter(mPattern, static_cast<cairo_filter_t>(filter));
    }

protected:
    CairoDrawSurface& mSurface;
    cairo_pattern_t* mPattern;
};

// Adds colour stops to the pattern owned by the base. Virtual inheritance gives both branches a
// single IDrawPattern, which CairoPattern implements.
class CairoGradientPattern final : public CairoPattern, public virtual IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;
    void AddColorStopRGB(double offset, double r, double g, double b) override
    {
        if (AllFinite(offset, r, g, b))
            cairo_pattern_add_color_stop_rgb(mPattern, offset, r, g, b);
    }
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override
    {
        if (AllFinite(offset, r, g, b, a))
            cairo_pattern_add_color_stop_rgba(mPattern, offset, r, g, b, a);
    }
};

// ASCII text is already in composed form: it reaches cairo as it stands, without a copy.
const char* Composed(char** buffer, const char* text)
{
    if (text == nullptr)
        return nullptr;
    // A set high bit marks a byte of a multi-byte UTF-8 character: "é" in composed form is C3 A9,
    // so its first byte already sends the text through the conversion.
    for (const char* p = text; *p != '\0'; ++p)
        if ((static_cast<unsigned char>(*p) & 0x80) != 0)
            return System::AssignPrecomposedString(buffer, text);
    // The result can be the caller's own pointer, so it must not be freed through the returned
    // value.
    return text;
}

// Tells whether a new pattern can be used, and releases it if not. After false the caller must
// neither touch nor destroy the pattern. cairo reports a failed creation through an error object
// rather than null, hence the status test.
bool IsUsable(cairo_pattern_t* pattern)
{
    if (pattern == nullptr)
        return false;
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS)
    {
        cairo_pattern_destroy(pattern);
        return false;
    }
    return true;
}

} // namespace

// ---- path

CairoPath::CairoPath(cairo_t* cr) : mContext(cairo_reference(cr)) {}

CairoPath::~CairoPath()
{
    cairo_destroy(mContext);
    Core::FreeCharBuffer(&mText);
}

// Coordinates are in user space, so the transformation in force at the time of the call is applied
// to them.
void CairoPath::MoveTo(double x, double y)
{
    if (AllFinite(x, y))
        cairo_move_to(mContext, x, y);
}

void CairoPath::LineTo(double x, double y)
{
    if (AllFinite(x, y))
        cairo_line_to(mContext, x, y);
}

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (AllFinite(x1, y1, x2, y2, x3, y3))
        cairo_curve_to(mContext, x1, y1, x2, y2, x3, y3);
}

// Angles come in degrees and cairo wants radians: 90 becomes about 1.5708. The arc runs towards
// increasing angles, while ArcNegative runs towards decreasing ones.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    if (AllFinite(xc, yc, radius, angle1, angle2))
        cairo_arc(mContext, xc, yc, radius, angle1 * kDegreesToRadians, angle2 * kDegreesToRadians);
}

void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    if (AllFinite(xc, yc, radius, angle1, angle2))
        cairo_arc_negative(mContext, xc, yc, radius, angle1 * kDegreesToRadians, angle2 * kDegreesToRadians);
}

void CairoPath::Rectangle(double x, double y, double width, double height)
{
    if (AllFinite(x, y, width, height))
        cairo_rectangle(mContext, x, y, width, height);
}

void CairoPath::RelMoveTo(double dx, double dy)
{
    // A relative step without a current point would put the cairo context in an error state that
    // blocks later drawing, so it is ignored. RelLineTo and RelCurveTo keep the same rule.
    if (AllFinite(dx, dy) && cairo_has_current_point(mContext))
        cairo_rel_move_to(mContext, dx, dy);
}

void CairoPath::RelLineTo(double dx, double dy)
{
    if (AllFinite(dx, dy) && cairo_has_current_point(mContext))
        cairo_rel_line_to(mContext, dx, dy);
}

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    if (AllFinite(dx1, dy1, dx2, dy2, dx3, dy3) && cairo_has_current_point(mContext))
        cairo_rel_curve_to(mContext, dx1, dy1, dx2, dy2, dx3, dy3);
}

// Adds the outlines of the text to the path instead of painting it. When the current font lacks a
// character, the fallback builds the path. Null text adds nothing.
void CairoPath::Text(const char* text)
{
    const char* composed = Composed(&mText, text);
    if (composed == nullptr)
        return;
    if (Platform::Fonts::FontCoversText(mContext, composed))
        cairo_text_path(mContext, composed);
    else
        Platform::Fonts::TextPathWithFallback(mContext, composed);
}

void CairoPath::NewSubPath() { cairo_new_sub_path(mContext); }

void CairoPath::Close() { cairo_close_path(mContext); }

void CairoPath::Clear() { cairo_new_path(mContext); }

// Answers in user space and leaves line width and clipping out of account; an empty path gives
// four zeros.
void CairoPath::GetExtents(double& x1, double& y1, double& x2, double& y2)
{
    cairo_path_extents(mContext, &x1, &y1, &x2, &y2);
}

// ---- selectors

void CairoDrawSurface::CairoMaskPatternSelector::SetRGB(double r, double g, double b)
{
    // A value that is not finite leaves the previous mask in place. Otherwise the reference from
    // the creation call passes to the surface, so nothing is destroyed here.
    if (AllFinite(r, g, b))
        mSurface.AdoptMask(cairo_pattern_create_rgb(r, g, b));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetRGBA(double r, double g, double b, double a)
{
    if (AllFinite(r, g, b, a))
        mSurface.AdoptMask(cairo_pattern_create_rgba(r, g, b, a));
}

void CairoDrawSurface::CairoMaskPatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                           PatternExtend extend, PatternFilter filter)
{
    cairo_t* cr = mSurface.GetCairoContext();
    if (cr == nullptr || !AllFinite(x, y))
        return;
    // The context's target is passed along so the bitmap's surface can be made with the drawing
    // target at hand.
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(cr));
    if (s == nullptr)
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    if (IsUsable(pattern))
    {
        cairo_matrix_t matrix;
        // A pattern matrix maps user space to pattern space: with x = 10, user column 0 samples
        // bitmap column 10. This agrees with the source selector, which places the bitmap at -x,
        // -y.
        cairo_matrix_init_translate(&matrix, x, y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(filter));
        cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(extend));
        // The mask takes over the pattern's only reference, so there is no cairo_pattern_destroy
        // on this path.
        mSurface.AdoptMask(pattern);
    }
    // The pattern keeps its own reference to the surface. This release also runs when the pattern
    // was unusable, so the surface is not leaked.
    cairo_surface_destroy(s);
}

CairoDrawSurface::CairoSourcePatternSelector::CairoSourcePatternSelector(cairo_t* cr) : mContext(cairo_reference(cr)) {}

CairoDrawSurface::CairoSourcePatternSelector::~CairoSourcePatternSelector() { cairo_destroy(mContext); }

void CairoDrawSurface::CairoSourcePatternSelector::SetRGB(double r, double g, double b)
{
    if (AllFinite(r, g, b))
        cairo_set_source_rgb(mContext, r, g, b);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetRGBA(double r, double g, double b, double a)
{
    if (AllFinite(r, g, b, a))
        cairo_set_source_rgba(mContext, r, g, b, a);
}

void CairoDrawSurface::CairoSourcePatternSelector::SetBitmap(const IBitmap& bitmap, double x, double y,
                                                             PatternExtend extend, PatternFilter filter)
{
    if (!AllFinite(x, y))
        return;
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, cairo_get_target(mContext));
    if (s == nullptr)
        return;
    // Puts the bitmap's origin at -x, -y in user space, so x and y name the bitmap point that
    // lands on the user origin.
    cairo_set_source_surface(mContext, s, -x, -y);
    cairo_surface_destroy(s);
    // Filter and extend belong to the pattern that cairo_set_source_surface has just created, so
    // they can only be set after it. cairo_get_source lends the pattern without a reference, and
    // it must not be destroyed here.
    cairo_pattern_t* source = cairo_get_source(mContext);
    cairo_pattern_set_filter(source, static_cast<cairo_filter_t>(filter));
    cairo_pattern_set_extend(source, static_cast<cairo_extend_t>(extend));
}

// ---- surface

CairoDrawSurface::CairoDrawSurface(cairo_t* cr)
    : mContext(cairo_reference(cr)), mPath(cr), mMaskSelector(*this), mSourceSelector(cr)
{
    InitClipBoxes();
}

// Starts the clip stack with the clip already on the context. The identity matrix makes cairo
// answer in device space, and save and restore give the caller's transformation back. From here on
// the stack holds at least one box, which the uses of back() depend on.
void CairoDrawSurface::InitClipBoxes()
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_save(mContext);
    cairo_identity_matrix(mContext);
    cairo_clip_extents(mContext, &x1, &y1, &x2, &y2);
    cairo_restore(mContext);
    mClipBoxes.assign(1, SClipBox{x1, y1, x2, y2});
}

// Converted pixels are written back while the context still exists. After DetachContext the
// context is null and this step is skipped, as the flush has already happened. The path and the
// source selector drop their own references when the members are destroyed after this body.
CairoDrawSurface::~CairoDrawSurface()
{
    if (mContext != nullptr)
    {
        FlushConvertedSurface(cairo_get_target(mContext));
        cairo_destroy(mContext);
    }
    if (mMask != nullptr)
        cairo_pattern_destroy(mMask);
    delete mTargetBitmap;
    Core::FreeCharBuffer(&mText);
}

// Answers known ids with borrowed pointers and anything else with null. Ids are compared by
// content, not by address. The caller must not release the results; the target bitmap is deleted
// with the surface.
void* CairoDrawSurface::QueryInterface(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    if (std::strcmp(interfaceId, kCairoContextInterfaceId) == 0)
        return mContext;
    if (std::strcmp(interfaceId, kNativeContextInterfaceId) == 0)
        return GetNativeContext(mContext);
    if (std::strcmp(interfaceId, kTargetBitmapInterfaceId) == 0)
    {
        // Made on the first request and kept, so later requests get the same object. A null result
        // is not remembered, and the next request tries again.
        if (mTargetBitmap == nullptr)
            mTargetBitmap = GetTargetBitmap(mContext);
        return mTargetBitmap;
    }
    return nullptr;
}

// The const is cast away because answering may create and store the target bitmap.
const void* CairoDrawSurface::QueryInterface(const char* interfaceId) const
{
    return const_cast<CairoDrawSurface*>(this)->QueryInterface(interfaceId);
}

// Selecting the current mask again works because SelectAsMask adds its reference before the old
// one is released here.
void CairoDrawSurface::AdoptMask(cairo_pattern_t* mask)
{
    if (mMask != nullptr)
        cairo_pattern_destroy(mMask);
    mMask = mask;
}

void CairoDrawSurface::DetachContext()
{
    if (mContext == nullptr)
        return;
    // Must come before the context is released, as FlushToNative does nothing without one. A
    // second call to this method returns at the test above.
    FlushToNative();
    cairo_destroy(mContext);
    mContext = nullptr;
}

const char* CairoDrawSurface::Compose(const char* text)
{
    return Composed(&mText, text);
}

void CairoDrawSurface::Paint() { cairo_paint(mContext); }

void CairoDrawSurface::PaintWithAlpha(double alpha)
{
    if (AllFinite(alpha))
        cairo_paint_with_alpha(mContext, alpha);
}

// Paints the current source through the mask, or over the whole clip when no mask has been set.
void CairoDrawSurface::PaintWithMask()
{
    if (mMask != nullptr)
        cairo_mask(mContext, mMask);
    else
        cairo_paint(mContext);
}

// The path survives stroking, filling and clipping, so one path can be filled and then stroked.
// The caller has to clear it before starting an unrelated one.
void CairoDrawSurface::StrokePath() { cairo_stroke_preserve(mContext); }

void CairoDrawSurface::FillPath() { cairo_fill_preserve(mContext); }

// Narrows both the kept clip box and cairo's clip by the current path. The box is the device-space
// bounding rectangle of the path's extents, so for a curved or rotated path it can be larger than
// the real clip.
void CairoDrawSurface::ClipWithPath()
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(mContext, &x1, &y1, &x2, &y2);
    const double xs[4] = {x1, x2, x1, x2};
    const double ys[4] = {y1, y1, y2, y2};
    SClipBox box{0, 0, 0, 0};
    // All four corners are transformed, since under a rotation any of them can become the smallest
    // or largest.
    for (int i = 0; i < 4; ++i)
    {
        double x = xs[i], y = ys[i];
        cairo_user_to_device(mContext, &x, &y);
        box = i == 0 ? SClipBox{x, y, x, y}
                     : SClipBox{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
    SClipBox& current = mClipBoxes.back();
    // Intersects with the box in force: a current x range of 0 to 100 and a path from 10.5 to 120
    // leave 10.5 to 100.
    current = SClipBox{std::max(current.x1, box.x1), std::max(current.y1, box.y1), std::min(current.x2, box.x2),
                       std::min(current.y2, box.y2)};
    // Boxes that do not overlap give a reversed range; it becomes a box without size, which
    // GetClipExtents reads as empty.
    if (current.x2 < current.x1 || current.y2 < current.y1)
        current = SClipBox{current.x1, current.y1, current.x1, current.y1};
    cairo_clip_preserve(mContext);
}

void CairoDrawSurface::WriteText(const char* text)
{
    const char* composed = Compose(text);
    if (composed == nullptr)
        return;
    // cairo draws a character its font lacks as a box: such text goes through the fallback.
    if (Platform::Fonts::FontCoversText(mContext, composed))
        cairo_show_text(mContext, composed);
    else
        Platform::Fonts::ShowTextWithFallback(mContext, composed);
}

// Copies the top clip box along with cairo's state, so clipping done after this call changes only
// the copy and RestoreState brings the old box back.
void CairoDrawSurface::SaveState()
{
    cairo_save(mContext);
    mClipBoxes.push_back(mClipBoxes.back());
}

void CairoDrawSurface::RestoreState()
{
    cairo_restore(mContext);
    // The first box stays even when there are more restores than saves, so back() still has an
    // element to return.
    if (mClipBoxes.size() > 1)
        mClipBoxes.pop_back();
}

// cairo_push_group saves the graphics state as well, so the clip stack needs an entry here too.
// PopGroup removes both.
void CairoDrawSurface::PushGroup()
{
    cairo_push_group(mContext);
    mClipBoxes.push_back(mClipBoxes.back());
}

// Ends the group and hands its drawing to the caller as a new pattern, which the caller owns. The
// clip box is dropped even when cairo fails and the answer is null.
IDrawPattern* CairoDrawSurface::PopGroup()
{
    cairo_pattern_t* pattern = cairo_pop_group(mContext);
    if (mClipBoxes.size() > 1)
        mClipBoxes.pop_back();
    return IsUsable(pattern) ? new CairoPattern(*this, pattern) : nullptr;
}

void CairoDrawSurface::ShowPage() { cairo_show_page(mContext); }

void CairoDrawSurface::FlushToNative()
{
    if (mContext == nullptr)
        return;
    cairo_surface_t* target = cairo_get_target(mContext);
    if (target == nullptr)
        return;
    // The native context's own state is never changed by cairo here, so there is nothing to reset.
    FlushConvertedSurface(target);
}

// Tells cairo that the target's pixels were changed by something other than cairo, so that it does
// not rely on what it has cached of them.
void CairoDrawSurface::MarkDirty()
{
    if (cairo_surface_t* target = cairo_get_target(mContext))
        cairo_surface_mark_dirty(target);
}

// Combines the user transformation with the surface's device scale: a user scale of 2 on a surface
// with device scale 2 gives 4. Without a context or target both results are 0.
void CairoDrawSurface::GetDeviceScale(double& x, double& y)
{
    x = y = 0.0;
    if (mContext == nullptr)
        return;
    cairo_surface_t* target = cairo_get_target(mContext);
    if (target == nullptr)
        return;
    double dx = 1.0, dy = 1.0, sx = 1.0, sy = 1.0;
    cairo_user_to_device_distance(mContext, &dx, &dy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    x = dx * sx;
    y = dy * sy;
}

// The mode is cast without a check, so callers must pass cairo's own enumeration numbers. Blend
// mode, fill rule, line cap and line join work the same way.
void CairoDrawSurface::SetAntialias(int mode) { cairo_set_antialias(mContext, static_cast<cairo_antialias_t>(mode)); }

void CairoDrawSurface::SetBlendMode(int mode) { cairo_set_operator(mContext, static_cast<cairo_operator_t>(mode)); }

void CairoDrawSurface::SetFillRule(int rule) { cairo_set_fill_rule(mContext, static_cast<cairo_fill_rule_t>(rule)); }

void CairoDrawSurface::SetTolerance(double tolerance)
{
    if (AllFinite(tolerance))
        cairo_set_tolerance(mContext, tolerance);
}

void CairoDrawSurface::SetLineWidth(double width)
{
    if (AllFinite(width))
        cairo_set_line_width(mContext, width);
}

void CairoDrawSurface::SetLineCap(int cap) { cairo_set_line_cap(mContext, static_cast<cairo_line_cap_t>(cap)); }

void CairoDrawSurface::SetLineJoin(int join) { cairo_set_line_join(mContext, static_cast<cairo_line_join_t>(join)); }

// Everything is checked before cairo is called, so a bad entry leaves the old dash pattern whole.
// A count of 0 turns dashing off, and the array may then be null.
void CairoDrawSurface::SetDash(const double* dashes, int count, double offset)
{
    if (count < 0 || (count > 0 && dashes == nullptr) || !AllFinite(offset))
        return;
    for (int i = 0; i < count; ++i)
        if (!AllFinite(dashes[i]))
            return;
    cairo_set_dash(mContext, dashes, count, offset);
}

void CairoDrawSurface::Translate(double tx, double ty)
{
    if (AllFinite(tx, ty))
        cairo_translate(mContext, tx, ty);
}

void CairoDrawSurface::Scale(double sx, double sy)
{
    if (AllFinite(sx, sy))
        cairo_scale(mContext, sx, sy);
}

void CairoDrawSurface::Rotate(double angle)
{
    if (!AllFinite(angle))
        return;
    // Brings the angle into one turn, since fmod keeps the sign: -90 becomes 270 and 450 becomes
    // 90.
    double r = std::fmod(angle, 360.0);
    if (r < 0.0)
        r += 360.0;
    cairo_matrix_t matrix;
    if (r == 0.0)
        return;
    // Quarter turns get exact matrices. The cosine of a rounded 90 degrees is about 6e-17 rather
    // than 0, which would leave axis-parallel edges very slightly tilted.
    if (r == 90.0)
        cairo_matrix_init(&matrix, 0.0, 1.0, -1.0, 0.0, 0.0, 0.0);
    else if (r == 180.0)
        cairo_matrix_init(&matrix, -1.0, 0.0, 0.0, -1.0, 0.0, 0.0);
    else if (r == 270.0)
        cairo_matrix_init(&matrix, 0.0, -1.0, 1.0, 0.0, 0.0, 0.0);
    else
        cairo_matrix_init_rotate(&matrix, r * (M_PI / 180.0));
    cairo_transform(mContext, &matrix);
}

// Maps the kept device box back to user space and trims it with cairo's answer. With a scale of 2,
// a box from 10.5 to 20.5 gives 5.25 to 10.25, where whole pixels 10 to 21 would give 5 to 10.5.
Core::C2DDoubleRectangle CairoDrawSurface::GetClipExtents()
{
    // cairo answers whole pixels; the box kept beside it is exact.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(mContext, &x1, &y1, &x2, &y2);
    const SClipBox& box = mClipBoxes.back();
    // An empty clip in either record yields a rectangle of no size at cairo's corner, before any
    // corner is transformed.
    if (box.x2 - box.x1 <= 0.0 || box.y2 - box.y1 <= 0.0 || x2 - x1 <= 0.0 || y2 - y1 <= 0.0)
        return Core::C2DDoubleRectangle(x1, y1, 0.0, 0.0);
    const double xs[4] = {box.x1, box.x2, box.x1, box.x2};
    const double ys[4] = {box.y1, box.y1, box.y2, box.y2};
    double ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
    for (int i = 0; i < 4; ++i)
    {
        double x = xs[i], y = ys[i];
        cairo_device_to_user(mContext, &x, &y);
        ux1 = i == 0 ? x : std::min(ux1, x);
        uy1 = i == 0 ? y : std::min(uy1, y);
        ux2 = i == 0 ? x : std::max(ux2, x);
        uy2 = i == 0 ? y : std::max(uy2, y);
    }
    // Never wider than cairo's own answer.
    ux1 = std::max(ux1, x1);
    uy1 = std::max(uy1, y1);
    ux2 = std::min(ux2, x2);
    uy2 = std::min(uy2, y2);
    // Trimming can leave the far edge before the near one; such a size is reported as 0 rather
    // than negative.
    return Core::C2DDoubleRectangle(ux1, uy1, std::max(0.0, ux2 - ux1), std::max(0.0, uy2 - uy1));
}

// Asks cairo's real clip, so unlike the kept box it respects curved and rotated clip paths. The
// point is in user space.
bool CairoDrawSurface::IsInClip(double x, double y) { return AllFinite(x, y) && cairo_in_clip(mContext, x, y) != 0; }

// Measures from the text origin to the advance, so trailing spaces count. A bearing of -2 with an
// advance of 30 gives x = -2 and width 32; a bearing of 3 gives x = 0 and width 30. Null text
// leaves the measurements at zero.
Core::C2DDoubleRectangle CairoDrawSurface::GetTextExtents(const char* text, TextExtentMode mode)
{
    const char* composed = Compose(text);
    cairo_text_extents_t te{};
    if (composed != nullptr && Platform::Fonts::FontCoversText(mContext, composed))
        cairo_text_extents(mContext, composed, &te);
    else if (composed != nullptr)
        Platform::Fonts::TextExtentsWithFallback(mContext, composed, te);
    Core::C2DDoubleRectangle result(te.x_bearing < 0.0 ? te.x_bearing : 0.0, te.y_bearing,
                                    std::max(-te.x_bearing, 0.0) + te.x_advance, te.height);
    if (mode == kTextAsTypographicLine)
    {
        cairo_font_extents_t fe{};
        cairo_scaled_font_extents(cairo_get_scaled_font(mContext), &fe);
        // In line mode the height comes from the font, not the characters: ascent 12 and descent 4
        // give y = -12 and height 16, for empty text too. The baseline is at y = 0.
        result.y = -fe.ascent;
        result.height = fe.ascent + fe.descent;
    }
    return result;
}

void CairoDrawSurface::GetTextSize(const char* text, TextExtentMode mode, double& width, double& height)
{
    const Core::C2DDoubleRectangle extents = GetTextExtents(text, mode);
    width = extents.width;
    height = extents.height;
}

void CairoDrawSurface::SelectFontFace(const char* family, FontSlant slant, FontWeight weight)
{
    Platform::Fonts::LoadFontConfiguration();
    // A null name would be an error to cairo, so an empty string stands in for it.
    cairo_select_font_face(mContext, family != nullptr ? family : "", static_cast<cairo_font_slant_t>(slant),
                           static_cast<cairo_font_weight_t>(weight));
}

void CairoDrawSurface::SetFontSize(double size)
{
    if (AllFinite(size))
        cairo_set_font_size(mContext, size);
}

void CairoDrawSurface::SelectFont(Platform::Fonts::CNativeFont* nativeFont)
{
    if (nativeFont == nullptr)
    {
        // Null brings back cairo's default face; the size and the font options stay as they were.
        cairo_set_font_face(mContext, nullptr);
        return;
    }
    CFontDescription description;
    FillFontDescription(nativeFont, description);
    SelectNative(nativeFont, description);
}

void CairoDrawSurface::SelectFont(const IFont* font)
{
    if (font == nullptr)
    {
        // The cast picks the native font overload, as a plain nullptr would fit both.
        SelectFont(static_cast<Platform::Fonts::CNativeFont*>(nullptr));
        return;
    }
    SelectNative(font->GetNativeFont(), font->GetDescription());
}

// Applies the smoothing first and then the face. A native font also brings its size; without one
// the face is chosen by name, slant and weight, and the current size remains.
void CairoDrawSurface::SelectNative(Platform::Fonts::CNativeFont* nativeFont, const IFontDescription& description)
{
    cairo_font_options_t* options = cairo_font_options_create();
    // Starts from the options already set on the context, so that only the antialiasing changes. A
    // quality outside 0 to 3 keeps even that.
    cairo_get_font_options(mContext, options);
    switch (description.GetQuality())
    {
    case 0:
    case 2:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        break;
    case 1:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        break;
    case 3:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        break;
    default:
        break;
    }
    cairo_set_font_options(mContext, options);
    cairo_font_options_destroy(options);
    if (nativeFont != nullptr)
    {
        cairo_font_face_t* face = Platform::Fonts::GetCairoFontFace(nativeFont);
        // The new smoothing is already in force at this point, but the previous face and size
        // remain.
        if (face == nullptr)
            return;
        cairo_set_font_face(mContext, face);
        SetFontSize(Platform::Fonts::GetFontSize(nativeFont));
        return;
    }
    // Only two weights are told apart: 400 stays normal, 500 becomes bold.
    SelectFontFace(description.GetFace(), description.IsItalic() ? kFontSlantItalic : kFontSlantNormal,
                   description.GetWeight() > 400 ? kFontWeightBold : kFontWeightNormal);
}

// The caller owns the returned pattern and must delete it before this surface, which it refers to.
// Values that are not finite or a cairo failure give null.
IDrawPattern* CairoDrawSurface::NewRGB(double r, double g, double b)
{
    if (!AllFinite(r, g, b))
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_rgb(r, g, b);
    return IsUsable(pattern) ? new CairoPattern(*this, pattern) : nullptr;
}

IDrawPattern* CairoDrawSurface::NewRGBA(double r, double g, double b, double a)
{
    if (!AllFinite(r, g, b, a))
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(r, g, b, a);
    return IsUsable(pattern) ? new CairoPattern(*this, pattern) : nullptr;
}

IDrawPattern* CairoDrawSurface::NewBitmap(const IBitmap& bitmap, double x, double y)
{
    if (!AllFinite(x, y))
        return nullptr;
    cairo_surface_t* s = CreateCairoSurfaceForBitmap(bitmap, mContext != nullptr ? cairo_get_target(mContext) : nullptr);
    if (s == nullptr)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    // The pattern holds its own reference, so the surface can be released at once and no later
    // return has to take care of it.
    cairo_surface_destroy(s);
    if (!IsUsable(pattern))
        return nullptr;
    cairo_matrix_t matrix;
    // Here x and y are the place of the bitmap in user space: with x = 10, user column 10 samples
    // bitmap column 0. The selectors' SetBitmap shifts the other way.
    cairo_matrix_init_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    return new CairoPattern(*this, pattern);
}

// The gradient starts without colour stops; the caller adds them through the returned interface
// before using it.
IGradientDrawPattern* CairoDrawSurface::NewLinearGradient(double x0, double y0, double x1, double y1)
{
    if (!AllFinite(x0, y0, x1, y1))
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    return IsUsable(pattern) ? new CairoGradientPattern(*this, pattern) : nullptr;
}

IGradientDrawPattern* CairoDrawSurface::NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                                          double cy1, double radius1)
{
    if (!AllFinite(cx0, cy0, radius0, cx1, cy1, radius1))
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx0, cy0, radius0, cx1, cy1, radius1);
    return IsUsable(pattern) ? new CairoGradientPattern(*this, pattern) : nullptr;
}

// ---- adapted surface

IAdaptedDrawSurface* CAdaptedCairoSurface::Create(Platform::Bitmap::CBitmapContext* context, int width, int height)
{
    if (context == nullptr)
        return nullptr;
    cairo_t* cr = CreateCairoContextForNativeContext(context, width, height);
    if (cr == nullptr)
        return nullptr;
    auto* surface = new CAdaptedCairoSurface(cr, context);
    // The new surface has taken its own references, so the one from creation is dropped here.
    // Keeping it would leave the context alive after the surface is gone.
    cairo_destroy(cr);
    return surface;
}

CAdaptedCairoSurface::CAdaptedCairoSurface(cairo_t* cr, Platform::Bitmap::CBitmapContext* context)
    : CairoDrawSurface(cr), mContextAdopted(context)
{
}

// Flushes through Detach if that has not happened yet. The base destructor then finds no context
// and does not flush again.
CAdaptedCairoSurface::~CAdaptedCairoSurface() { Detach(); }

// Writes the pixels back and then hands out the native context, which this class never releases
// itself. A second call returns null.
Platform::Bitmap::CBitmapContext* CAdaptedCairoSurface::Detach()
{
    Platform::Bitmap::CBitmapContext* context = mContextAdopted;
    DetachContext();
    mContextAdopted = nullptr;
    return context;
}

} // namespace Velmor::Graphics
