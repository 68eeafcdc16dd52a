#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/IConstSVGImage.h"

#include <cstddef>
#include <memory>

namespace Velmor::Platform::SVG
{
struct SImage;
}

namespace Velmor::Graphics
{

/** A segment of a picture reaches the surface as at most this many pieces (see CSVGImage::Draw). */
constexpr size_t kMaxSVGCurvePieces = 128;

/** What one draw of a picture handed its surface. */
struct SSVGDrawWork
{
    size_t subpaths = 0;
    size_t segments = 0; // the picture's cubic segments drawn
    /** Moves, lines and curves: at most subpaths + segments × kMaxSVGCurvePieces. */
    size_t elements = 0;
    /** The longest side of a curve's control box, in the surface's user space. */
    double largestCurve = 0;
};

/** A picture over one parse of SVG markup. */
class CSVGImage final : public IConstSVGImage
{
public:
    /** Null for null text or markup that is not an SVG document. */
    static CSVGImage* Create(const char* text);
    static CSVGImage* Create(const char* text, size_t length);
    ~CSVGImage() override;

    double GetWidth() const override;
    double GetHeight() const override;
    /** A curve larger than three times the view (the clip's extents) is cut in pieces: those
        outside the view's surroundings are drawn as lines, the rest as curves no larger than that,
        so that the surface's work per curve does not grow with its size. */
    void Draw(IDrawSurface& surface) const override;
    const SSVGDrawWork& GetLastDrawWork() const { return mLastDrawWork; }

private:
    explicit CSVGImage(std::unique_ptr<Platform::SVG::SImage> image);
    std::unique_ptr<Platform::SVG::SImage> mImage;
    mutable SSVGDrawWork mLastDrawWork;
};

/** Renders an SVG file at a scale into a new native 32-bit context owned by the caller, or null
    (a side below 1 pixel, beyond the bitmap bound, or no SVG document). Always reports
    transparency. */
BitmapContextRef RenderSVGFileToBitmap(const char* path, bool* transparent, double scale);
/** The same over an SVG document's bytes. */
BitmapContextRef RenderSVGDataToBitmap(const void* data, size_t size, bool* transparent, double scale);

/** A drawable over one picture, drawn from its shapes at the drawable's size; a cache of that size
    answers hit tests and the transparency question. */
class CSVGGraphics final : public C2DGraphicsBase
{
public:
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }
    bool IsTransparent() override;

    /** Takes the picture (may be null) and marks the cache dirty. */
    void SetImage(IConstSVGImage* image);
    const IConstSVGImage* GetImage() const { return mImage.get(); }
    void NotifyRedraw() { RedrawAll(); }

private:
    void UpdateCache();

    std::unique_ptr<IConstSVGImage> mImage;
    CDIBBitmap mCache{Core::C2DSize(), 32};
    bool mDirty = false;
    bool mTransparent = true;
};

/** A drawable built from inline SVG markup with the root element's attributes: the document is
    rebuilt at the drawable's size (less the margins) and drawing scale when anything changed. */
class CSVGSourceGraphics : public C2DGraphicsBase
{
public:
    void SetSource(const char* markup, const Containers::CNamedAttributes& attributes);
    /** Device pixels per SVG unit. */
    void SetScale(double scale);
    void SetHMargin(double margin);
    void SetVMargin(double margin);
    void SetSize(const Core::C2DSize& size) override;
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;
    void FitSizeToSource();

    /** The document text as built for the current state (for tests and diagnostics). */
    std::string BuildDocument(bool withSize) const;

private:
    void RebuildImage(bool withSize);

    Containers::CNamedAttributes mAttributes;
    Core::CCharString mSource;
    CSVGGraphics mPicture;
    double mScale = 1.0;
    double mHMargin = 0.0;
    double mVMargin = 0.0;
    bool mNeedsRebuild = false;
};

} // namespace Velmor::Graphics
