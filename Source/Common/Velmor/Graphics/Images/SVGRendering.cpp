/*
 * Parses SVG markup and paints the resulting shapes onto a drawing surface, either straight into a
 * new bitmap or through drawables that scale a picture to their own size. Shapes flow from the
 * parse through a path writer, which cuts oversized curves against the clip, to fills and strokes
 * whose paint is selected just before use. The inline-markup drawable composes a document from its
 * attributes, size, scale and margins, then hands the parsed picture to an inner drawable. Both
 * drawables work lazily: setters raise a flag, and drawing, hit testing or the transparency
 * question does the pending work first.
 */
#include "Velmor/Graphics/Images/SVGRendering.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPattern.h"
#include "Velmor/Graphics/Drawing/IDrawPatternFactory.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Drawing/IGradientDrawPattern.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Velmor/System/Files/COutsideFile.h"

#include "Platform/SVG/SVGParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Velmor::Graphics
{

namespace PS = Platform::SVG;

namespace
{

// One byte of a packed colour as a fraction from 0 to 1: 0x8000 with shift 8 gives 128 / 255,
// about 0.502.
double Channel(uint32_t color, int shift) { return ((color >> shift) & 0xFF) / 255.0; }

/** Selects the paint as source; answers a pattern for the caller to delete, or null. */
IDrawPattern* SelectSVGPaint(IDrawSurface& surface, const PS::SPaint& paint, double opacity)
{
    if (paint.type == PS::kPaintColor)
    {
        // Red sits in the low byte and alpha in the high one. The shape's opacity multiplies alpha
        // alone: alpha 128 at opacity 0.5 becomes about 0.251. A plain colour needs no pattern
        // object, hence the null answer.
        surface.GetSource().SetRGBA(Channel(paint.color, 0), Channel(paint.color, 8), Channel(paint.color, 16),
                                    ((paint.color >> 24) & 0xFF) * opacity / 255.0);
        return nullptr;
    }
    if ((paint.type != PS::kPaintLinearGradient && paint.type != PS::kPaintRadialGradient) || paint.gradient == nullptr)
        return nullptr;
    const PS::SGradient& g = *paint.gradient;
    // Gradient space to user space; a matrix that cannot be inverted counts as the identity.
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    // The parser's matrix maps user space to gradient space, while the surface wants its end
    // points in user space, so the matrix is inverted here. The products are taken in double
    // because float rounding could swamp a small determinant.
    const double det = static_cast<double>(g.xform[0]) * g.xform[3] - static_cast<double>(g.xform[2]) * g.xform[1];
    if (det <= -1e-6 || det >= 1e-6)
    {
        const double inv = 1.0 / det;
        xx = g.xform[3] * inv;
        yx = -g.xform[1] * inv;
        xy = -g.xform[2] * inv;
        yy = g.xform[0] * inv;
        x0 = (static_cast<double>(g.xform[2]) * g.xform[5] - static_cast<double>(g.xform[3]) * g.xform[4]) * inv;
        y0 = (static_cast<double>(g.xform[1]) * g.xform[4] - static_cast<double>(g.xform[0]) * g.xform[5]) * inv;
    }
    IGradientDrawPattern* pattern = nullptr;
    // Offsets run along the gradient space's y axis: the start is the image of (0, 0) and the end
    // the image of (0, 1). For a matrix that halves both axes, the inverse doubles them and the
    // axis runs from (0, 0) to (0, 2).
    if (paint.type == PS::kPaintLinearGradient)
        pattern = surface.GetPatterns().NewLinearGradient(x0, y0, xy + x0, yy + y0);
    else
    {
        const double cx = x0, cy = y0;
        // The radius is the length of the unit y vector once mapped to user space, so a matrix
        // that scales the axes differently still yields a circle, not an ellipse.
        const double r = std::sqrt(xy * xy + yy * yy);
        double fx = xx * g.fx + xy * g.fy, fy = yx * g.fx + yy * g.fy;
        double dx = fx - cx, dy = fy - cy;
        if (r > 0 && dx * dx + dy * dy > r * r)
        {
            // The focal point is pulled just inside the circle, on the same side.
            if (dx * dx >= dy * dy)
            {
                // Dividing by the larger of the two distances keeps the slope within -1 to 1 and
                // never divides by zero, since a point beyond a positive radius has at least one
                // non-zero distance.
                const double k = dy / dx;
                // Solves for the point on the line to the focus whose squared distance is 0.999
                // r². With r = 10 and the focus 20 to the right, k is 0 and s is about 9.995.
                double s = std::sqrt(0.999 * r * r / (1 + k * k));
                if (fx < cx)
                    s = -s;
                fx = cx + s;
                fy = cy + k * s;
            }
            else
            {
                const double k = dx / dy;
                double s = std::sqrt(0.999 * r * r / (1 + k * k));
                if (fy < cy)
                    s = -s;
                fx = cx + k * s;
                fy = cy + s;
            }
        }
        pattern = surface.GetPatterns().NewRadialGradient(fx, fy, 0, cx, cy, r);
    }
    if (pattern == nullptr)
        return nullptr;
    // A gradient has no opacity of its own here, so the shape's opacity is folded into the alpha
    // of each stop, as it is for a plain colour.
    for (const PS::SGradientStop& stop : g.stops)
        pattern->AddColorStopRGBA(stop.offset, Channel(stop.color, 0), Channel(stop.color, 8), Channel(stop.color, 16),
                                  ((stop.color >> 24) & 0xFF) * opacity / 255.0);
    pattern->SetExtend(g.spread == 1 ? kExtendReflect : g.spread == 2 ? kExtendRepeat : kExtendPad);
    // The pattern is now the surface's source, so the caller paints first and deletes it
    // afterwards.
    pattern->SelectAsSource();
    return pattern;
}

/** Hands a picture's cubic segments to a path. A surface cuts a curve into lines in proportion to
    the square root of its size on the device: an arc of a huge radius through the view would keep
    it busy for minutes. Such a curve is halved here until each piece is either outside the view's
    surroundings (the view and one view's side around it), where a line to its end point fills and
    clips alike, or no larger than those surroundings. */
class CSVGPathWriter
{
public:
    // Takes the clip once, so the surface's transform and clip must be final before the writer is
    // made. A view of 100 by 50 at the origin has side 100: the surroundings span -100 to 200
    // across and -100 to 150 down, the size limit is 300, and x is clamped to -6351 to 6451. When
    // the extents are not finite or are too large, cutting and clamping are both off and curves
    // pass through whole.
    CSVGPathWriter(IDrawPath& path, const Core::C2DDoubleRectangle& view, SSVGDrawWork& work)
        : mPath(path), mWork(work)
    {
        const double side = std::max(view.width, view.height);
        mCut = std::isfinite(view.x) && std::isfinite(view.y) && std::isfinite(side) && side >= 0 && side < 1e15;
        if (!mCut)
            return;
        mNear[0] = view.x - side;
        mNear[1] = view.y - side;
        mNear[2] = view.x + view.width + side;
        mNear[3] = view.y + view.height + side;
        mNearSide = 3 * side;
        // Points of lines far outside are pulled in, so that no coordinate leaves the surface's
        // fixed-point range; those lines stay outside the surroundings.
        const double far = 64 * side + 1;
        mFar[0] = view.x + view.width / 2 - far;
        mFar[1] = view.y + view.height / 2 - far;
        mFar[2] = view.x + view.width / 2 + far;
        mFar[3] = view.y + view.height / 2 + far;
    }

    void MoveTo(double x, double y)
    {
        // The current point is stored as clamped, so that the next curve starts where the
        // surface's path really stands.
        ++mWork.subpaths;
        Clamp(x, y);
        mPath.MoveTo(x, y);
        ++mWork.elements;
        mX = x;
        mY = y;
    }

    /** q: the two control points and the end point, from the current point. */
    void CurveTo(const float* q)
    {
        ++mWork.segments;
        SPiece whole{{mX, mY, q[0], q[1], q[2], q[3], q[4], q[5]}};
        if (!mCut)
        {
            Curve(whole);
            return;
        }
        // The stack replaces recursion, and its storage is reused from one curve to the next.
        mStack.clear();
        mStack.push_back(whole);
        // Counts the pieces this segment ends up as: a halving turns one into two and so adds one.
        // At the limit, pieces still too large become lines, which bounds the elements per
        // segment.
        size_t pieces = 1;
        while (!mStack.empty())
        {
            const SPiece piece = mStack.back();
            mStack.pop_back();
            double box[4] = {piece.p[0], piece.p[1], piece.p[0], piece.p[1]};
            for (int i = 2; i < 8; i += 2)
            {
                box[0] = std::min(box[0], piece.p[i]);
                box[1] = std::min(box[1], piece.p[i + 1]);
                box[2] = std::max(box[2], piece.p[i]);
                box[3] = std::max(box[3], piece.p[i + 1]);
            }
            // Strictly beyond one edge of the surroundings; a box that merely touches an edge
            // still counts as near and keeps its curve.
            const bool outside = box[2] < mNear[0] || box[0] > mNear[2] || box[3] < mNear[1] || box[1] > mNear[3];
            const bool small = std::max(box[2] - box[0], box[3] - box[1]) <= mNearSide;
            // The curve lies within its control box: outside the surroundings, its chord fills
            // the surroundings alike.
            if (outside || (!small && pieces >= kMaxSVGCurvePieces))
                Line(piece.p[6], piece.p[7]);
            else if (small)
                Curve(piece);
            else
            {
                SPiece first{}, second{};
                Halve(piece, first, second);
                // The second half goes in first, so that the first half is popped next and the
                // pieces reach the path in order along the curve.
                mStack.push_back(second);
                mStack.push_back(first);
                ++pieces;
            }
        }
    }

private:
    struct SPiece
    {
        double p[8];
    };

    // De Casteljau's construction at the midpoint, one axis at a time. Coordinates 0, 0, 8, 8
    // split into 0, 0, 2, 4 and 4, 6, 8, 8. Both halves share the middle value exactly, so no gap
    // opens between them.
    static void Halve(const SPiece& a, SPiece& first, SPiece& second)
    {
        for (int k = 0; k < 2; ++k)
        {
            const double p0 = a.p[k], p1 = a.p[2 + k], p2 = a.p[4 + k], p3 = a.p[6 + k];
            const double p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
            const double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, mid = (p012 + p123) / 2;
            first.p[k] = p0;
            first.p[2 + k] = p01;
            first.p[4 + k] = p012;
            first.p[6 + k] = mid;
            second.p[k] = mid;
            second.p[2 + k] = p123;
            second.p[4 + k] = p23;
            second.p[6 + k] = p3;
        }
    }

    void Clamp(double& x, double& y) const
    {
        // Without cutting, the far bounds are still all zero and clamping would collapse the
        // picture onto the origin.
        if (!mCut)
            return;
        x = std::clamp(x, mFar[0], mFar[2]);
        y = std::clamp(y, mFar[1], mFar[3]);
    }

    void Line(double x, double y)
    {
        Clamp(x, y);
        mPath.LineTo(x, y);
        ++mWork.elements;
        mX = x;
        mY = y;
    }

    // With cutting on, a piece that gets here touches the surroundings and is at most three sides
    // long, so it lies within 4.5 sides of the view's centre. The clamp at 64 sides therefore
    // leaves its shape alone.
    void Curve(const SPiece& piece)
    {
        double xs[3] = {piece.p[2], piece.p[4], piece.p[6]}, ys[3] = {piece.p[3], piece.p[5], piece.p[7]};
        for (int i = 0; i < 3; ++i)
            Clamp(xs[i], ys[i]);
        mPath.CurveTo(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]);
        ++mWork.elements;
        // Measured from the current point as well as the three new ones, since the control box
        // includes the curve's start.
        const double side = std::max(std::max({mX, xs[0], xs[1], xs[2]}) - std::min({mX, xs[0], xs[1], xs[2]}),
                                     std::max({mY, ys[0], ys[1], ys[2]}) - std::min({mY, ys[0], ys[1], ys[2]}));
        mWork.largestCurve = std::max(mWork.largestCurve, side);
        mX = xs[2];
        mY = ys[2];
    }

    IDrawPath& mPath;
    SSVGDrawWork& mWork;
    bool mCut = false;
    // Both boxes are held as left, top, right, bottom.
    double mNear[4] = {0, 0, 0, 0};
    double mNearSide = 0;
    double mFar[4] = {0, 0, 0, 0};
    // The last point handed to the path, after clamping.
    double mX = 0, mY = 0;
    std::vector<SPiece> mStack;
};

// Paints the shapes in list order, so later ones cover earlier ones. The work record is reset
// first and thus describes this draw alone.
void DrawSVGShapes(IDrawSurface& surface, const PS::SImage& image, SSVGDrawWork& work)
{
    work = SSVGDrawWork{};
    IDrawPath& path = surface.GetPath();
    CSVGPathWriter writer(path, surface.GetClipping().GetClipExtents(), work);
    for (const PS::SShape& shape : image.shapes)
    {
        // Bit 0 of the flags marks a shape as shown; a shape with neither fill nor stroke is
        // skipped before any path is built.
        if ((shape.flags & 1) == 0 || (shape.fill.type == PS::kPaintNone && shape.stroke.type == PS::kPaintNone))
            continue;
        if (shape.fillRule == 0 || shape.fillRule == 1)
            surface.GetSettings().SetFillRule(shape.fillRule);
        path.Clear();
        for (const PS::SPath& p : shape.paths)
        {
            path.NewSubPath();
            // Points are x, y pairs: a start point, then three per curve. Seven points give two
            // curves, from points 1 to 3 and 4 to 6; with six points the loop runs once and the
            // incomplete second group is ignored.
            const size_t count = p.points.size() / 2;
            if (count >= 2)
            {
                writer.MoveTo(p.points[0], p.points[1]);
                for (size_t i = 0; i + 3 < count; i += 3)
                    writer.CurveTo(&p.points[2 * (i + 1)]);
            }
            if (p.closed)
                path.Close();
        }
        if (shape.fill.type != PS::kPaintNone)
        {
            // The pattern must outlive the painting call, as it is the surface's source until
            // then. The path has to survive the fill too, because the stroke below uses it again.
            IDrawPattern* pattern = SelectSVGPaint(surface, shape.fill, shape.opacity);
            surface.FillPath();
            delete pattern;
        }
        if (shape.stroke.type != PS::kPaintNone)
        {
            surface.GetSettings().SetLineWidth(shape.strokeWidth);
            IDrawPattern* pattern = SelectSVGPaint(surface, shape.stroke, shape.opacity);
            surface.StrokePath();
            delete pattern;
        }
        path.Clear();
    }
}

// Sizes that come from markup: rounded, and held within what a bitmap may be (NaN as 0), so that
// no conversion to int overflows.
int RoundToUnits(double value)
{
    const double rounded = std::round(value);
    return rounded >= 0.0 ? static_cast<int>(std::min(rounded, static_cast<double>(kMaxBitmapSide))) : 0;
}

} // namespace

// Takes sole ownership of the parsed picture.
CSVGImage::CSVGImage(std::unique_ptr<PS::SImage> image) : mImage(std::move(image)) {}

CSVGImage::~CSVGImage() = default;

CSVGImage* CSVGImage::Create(const char* text) { return text != nullptr ? Create(text, std::strlen(text)) : nullptr; }

// The caller owns the result; a failed parse gives null rather than an empty picture.
CSVGImage* CSVGImage::Create(const char* text, size_t length)
{
    std::unique_ptr<PS::SImage> image = PS::ParseSVG(text, length);
    return image != nullptr ? new CSVGImage(std::move(image)) : nullptr;
}

double CSVGImage::GetWidth() const { return mImage != nullptr ? mImage->width : 0.0; }

double CSVGImage::GetHeight() const { return mImage != nullptr ? mImage->height : 0.0; }

// Although const, this overwrites the mutable work record, so GetLastDrawWork speaks for the
// latest draw.
void CSVGImage::Draw(IDrawSurface& surface) const
{
    if (mImage != nullptr)
        DrawSVGShapes(surface, *mImage, mLastDrawWork);
}

BitmapContextRef RenderSVGFileToBitmap(const char* path, bool* transparent, double scale)
{
    // Set before the first return, so the caller gets an answer on failure as well.
    if (transparent != nullptr)
        *transparent = true;
    if (path == nullptr)
        return nullptr;
    // Read whole from one descriptor: a regular file within the picture bound, never a pipe or
    // a device's endless bytes.
    std::vector<char> bytes;
    System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::Picture);
    if (!file.ReadAll(bytes))
        return nullptr;
    return RenderSVGDataToBitmap(bytes.data(), bytes.size(), transparent, scale);
}

BitmapContextRef RenderSVGDataToBitmap(const void* data, size_t size, bool* transparent, double scale)
{
    if (transparent != nullptr)
        *transparent = true;
    if (data == nullptr)
        return nullptr;
    std::unique_ptr<CSVGImage> image(CSVGImage::Create(static_cast<const char*>(data), size));
    if (image == nullptr)
        return nullptr;
    // Whole pixels are needed. The test below is written as a negated comparison so that NaN fails
    // it too, and the budget is charged last, once both sides are known to fit an integer. At four
    // bytes a pixel, 100 by 50 takes 20000.
    const double w = std::round(image->GetWidth() * scale), h = std::round(image->GetHeight() * scale);
    // Sizes come from the file and the skin: checked before anything is made.
    if (!(w >= 1) || !(h >= 1) || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        !CPictureDecodeBudget::Take(static_cast<int64_t>(w) * static_cast<int64_t>(h) * 4))
        return nullptr;
    BitmapContextRef context = CreateFlippedBitmapContext(Core::C2DSize(static_cast<int>(w), static_cast<int>(h)), 32);
    if (context == nullptr)
        return nullptr;
    // From here the adapter owns the context, so early returns need no cleanup; Detach passes
    // ownership to the caller.
    CBitmapAdapter adapter(context);
    std::unique_ptr<IDrawSurface> surface(adapter.CreateDrawSurface());
    if (surface == nullptr)
        return nullptr; // the adapter frees the context
    // Uses the rounded size rather than the scale, so the picture reaches the bitmap's edges:
    // width 10.4 at scale 2 gives 21 pixels and a factor of about 2.019.
    surface->GetTransform().Scale(w / image->GetWidth(), h / image->GetHeight());
    image->Draw(*surface);
    // The surface draws into the context, so it goes before the context leaves the adapter.
    surface.reset();
    return adapter.Detach();
}

// ---- CSVGGraphics

void CSVGGraphics::SetImage(IConstSVGImage* image)
{
    // Deletes the former picture; the cache is redrawn at the next question, not here.
    mImage.reset(image);
    mDirty = true;
}

void CSVGGraphics::Draw(IDrawSurface& surface)
{
    if (mImage == nullptr)
        return;
    // A picture without a positive size would mean dividing by zero, so it is drawn unscaled. The
    // scale stays on the surface when this returns.
    if (mImage->GetWidth() > 0 && mImage->GetHeight() > 0)
        surface.GetTransform().Scale(mSize.width / mImage->GetWidth(), mSize.height / mImage->GetHeight());
    mImage->Draw(surface);
}

// Redraws the cache when the picture or the size has changed, then scans it once so that later
// transparency questions cost nothing.
void CSVGGraphics::UpdateCache()
{
    if (!mDirty && mCache.GetSize() == mSize)
        return;
    mCache.Resize(mSize);
    mCache.Clear();
    {
        std::unique_ptr<IDrawSurface> surface(mCache.CreateDrawSurface());
        if (surface == nullptr)
        {
            // Clearing the flag even here avoids a new attempt at every question while the cache
            // matches the size; with nothing to inspect, the answer stays transparent.
            mDirty = false;
            mTransparent = true;
            return;
        }
        if (mImage != nullptr)
            Draw(*surface);
    }
    // The inner scope has ended the drawing surface by now, so its drawing is finished before the
    // pixels are read.
    mDirty = false;
    mTransparent = true;
    const auto* words = static_cast<const uint32_t*>(mCache.GetPixels());
    if (words == nullptr)
        return;
    mTransparent = false;
    const size_t count = static_cast<size_t>(mSize.width) * mSize.height;
    // The top byte of a pixel is alpha; a single value below 255 settles the answer and ends the
    // scan.
    for (size_t i = 0; i < count; ++i)
        if ((words[i] >> 24) < 255)
        {
            mTransparent = true;
            break;
        }
}

bool CSVGGraphics::HitTest(const Core::C2DPoint& point)
{
    UpdateCache();
    if (point.x < 0 || point.y < 0 || point.x >= mSize.width || point.y >= mSize.height)
        return false;
    std::unique_ptr<IRGBPixelAccess> access(mCache.CreatePixelAccess());
    if (access == nullptr)
        return false;
    const SRGBColor c = access->GetPixel(point);
    // Green counts double in the brightness, and alpha plays no part. Pure red gives 255 / 4 = 63,
    // about 0.247, and hits; opaque black gives 0 and misses.
    const int grey = (c.r + 2 * c.g + c.b) / 4;
    return static_cast<float>(grey) * 0.003921569f > 0.2f;
}

bool CSVGGraphics::IsTransparent()
{
    UpdateCache();
    return mTransparent;
}

// ---- CSVGSourceGraphics

void CSVGSourceGraphics::SetSource(const char* markup, const Containers::CNamedAttributes& attributes)
{
    // Null markup is stored as empty text, so the document is then a bare root element.
    mSource = markup != nullptr ? markup : "";
    mAttributes = attributes;
    mNeedsRebuild = true;
    RedrawAll();
}

// NaN is refused because it equals nothing, itself included: once stored, it would make every
// later call look like a change and put NaN into the document.
#define VELMOR_SVG_SETTER(Name, field)                                                                                 \
    void CSVGSourceGraphics::Name(double value)                                                                        \
    {                                                                                                                  \
        if (value == field || std::isnan(value))                                                                       \
            return;                                                                                                    \
        field = value;                                                                                                 \
        mNeedsRebuild = true;                                                                                          \
        RedrawAll();                                                                                                   \
    }
VELMOR_SVG_SETTER(SetScale, mScale)
VELMOR_SVG_SETTER(SetHMargin, mHMargin)
VELMOR_SVG_SETTER(SetVMargin, mVMargin)
#undef VELMOR_SVG_SETTER

void CSVGSourceGraphics::SetSize(const Core::C2DSize& size)
{
    if (size == mSize)
        return;
    // The document states its width and height, so a new size calls for a new document and not
    // just a new scale.
    mNeedsRebuild = true;
    // What both margins leave, cut to whole pixels: side 100 with margin 10.3 leaves 79.4, so 79.
    // Margins that use up the side give 0, as does NaN, which fails the first comparison.
    const auto inner = [](int side, double margin) {
        const double v = std::trunc(side - 2 * margin);
        return v > 0 && v < 2147483647.0 ? static_cast<int>(v) : 0;
    };
    mPicture.SetSize(Core::C2DSize(inner(size.width, mHMargin), inner(size.height, mVMargin)));
    C2DGraphicsBase::SetSize(size);
    RedrawAll();
}

// Writes the root element with the stored attributes, optionally the size, and then the markup
// unchanged. Names and values come from two iterators stepped together, and the loop ends with the
// shorter.
std::string CSVGSourceGraphics::BuildDocument(bool withSize) const
{
    std::string document = "<svg";
    auto names = mAttributes.CreateNamesIterator();
    auto values = mAttributes.CreateValuesIterator();
    bool hasViewBox = false;
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
        const char* name = names->GetValue();
        const char* value = values->GetValue();
        if (std::strcmp(name, "viewBox") == 0 && value != nullptr && *value != '\0')
            hasViewBox = true;
        char* escaped = CoreUtilities::EscapeXMLText(value);
        document += ' ';
        document += name;
        document += "=\"";
        document += escaped != nullptr ? escaped : "";
        document += '"';
        // The escaped text is a buffer owned here, freed once copied into the document.
        Core::FreeCharBuffer(&escaped);
    }
    if (withSize)
    {
        double w = 0, h = 0;
        if (mScale > 0)
        {
            w = std::round(mSize.width / mScale);
            h = std::round(mSize.height / mScale);
        }
        // Sizes are in SVG units, so pixels and margins are divided by the scale. A drawable of
        // 200 by 100 at scale 2 with margins 10 and 5 gives 100 - 10 = 90 by 50 - 5 = 45.
        const double W = w - 2 * mHMargin / (mScale > 0 ? mScale : 1.0);
        const double H = h - 2 * mVMargin / (mScale > 0 ? mScale : 1.0);
        char text[160];
        std::snprintf(text, sizeof(text), " width=\"%f\" height=\"%f\"", W, H);
        document += text;
        // Without a view box of its own, the document gets one equal to its size, so one markup
        // unit stays one SVG unit.
        if (!hasViewBox)
        {
            std::snprintf(text, sizeof(text), " viewBox=\"0 0 %f %f\"", W, H);
            document += text;
        }
    }
    document += ">\n";
    document += mSource.GetString() != nullptr ? mSource.GetString() : "";
    document += "</svg>\n";
    return document;
}

// Does nothing unless a setter has raised the flag. Markup that fails to parse leaves a null
// picture, which draws nothing, and the flag is still cleared, so the same text is not parsed
// again on the next draw.
void CSVGSourceGraphics::RebuildImage(bool withSize)
{
    if (!mNeedsRebuild)
        return;
    const std::string document = BuildDocument(withSize);
    mPicture.SetImage(CSVGImage::Create(document.c_str(), document.size()));
    mPicture.NotifyRedraw();
    mNeedsRebuild = false;
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
    RebuildImage(true);
    // The margins are applied before the inner picture's scale, so they stay in the drawable's own
    // units.
    surface.GetTransform().Translate(mHMargin, mVMargin);
    mPicture.Draw(surface);
}

bool CSVGSourceGraphics::HitTest(const Core::C2DPoint& point)
{
    RebuildImage(true);
    return mPicture.HitTest(point);
}

bool CSVGSourceGraphics::SetOpacity(double)
{
    // The opacity value is ignored and false returned; the call merely brings the picture up to
    // date.
    RebuildImage(true);
    return false;
}

bool CSVGSourceGraphics::IsTransparent()
{
    RebuildImage(true);
    return mPicture.IsTransparent();
}

void CSVGSourceGraphics::FitSizeToSource()
{
    // Built without the drawable's size, so that the width and height come from the source's own
    // attributes.
    RebuildImage(false);
    const IConstSVGImage* image = mPicture.GetImage();
    const Core::C2DSize natural = image != nullptr ? Core::C2DSize(RoundToUnits(image->GetWidth()), RoundToUnits(image->GetHeight()))
                                                   : Core::C2DSize();
    mPicture.SetSize(natural);
    // Scales the natural size and adds both margins: 24 by 16 at scale 2 with margins 4 and 3
    // gives 48 + 8 = 56 by 32 + 6 = 38. If that differs from the current size, SetSize takes the
    // margins off again for the inner picture and asks for a rebuild.
    SetSize(Core::C2DSize(RoundToUnits(std::trunc(RoundToUnits(natural.width * mScale) + 2 * mHMargin)),
                          RoundToUnits(std::trunc(RoundToUnits(natural.height * mScale) + 2 * mVMargin))));
}

} // namespace Velmor::Graphics
