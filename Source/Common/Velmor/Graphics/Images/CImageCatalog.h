#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"

#include <cstdint>
#include <vector>

namespace Velmor::Graphics
{

class IDrawSurface;
class ISharedBitmap;

/** A picture with an optional hit mask, each a share owned by the element. The mask only decides
    hits; it takes no part in drawing. */
class CImageElement
{
public:
    CImageElement(const ISharedBitmap* picture, const ISharedBitmap* mask);
    virtual ~CImageElement();
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    /** The whole picture at the position. */
    virtual void Draw(IDrawSurface& surface, const Core::C2DPoint& position, double opacity);
    /** The part of the picture inside clip (picture coordinates), from its corner at the position. */
    virtual void DrawClipped(IDrawSurface& surface, const Core::C2DRectangle& clip, const Core::C2DPoint& position,
                             double opacity);
    /** The placement-sized part starting at placement's corner, in double precision. */
    virtual void DrawPlaced(IDrawSurface& surface, const Core::C2DRectangle& placement,
                            const Core::C2DPoint& position, double opacity);
    virtual bool IsTransparent() const = 0;

    const ISharedBitmap* GetPicture() const { return mPicture; }
    const ISharedBitmap* GetMask() const { return mMask; }

protected:
    /** Paints with that alpha byte, or plainly for a negative one. */
    virtual int AlphaFor(double opacity) const = 0;

    const ISharedBitmap* mPicture;
    const ISharedBitmap* mMask;
};

class CNormalImageElement final : public CImageElement
{
public:
    using CImageElement::CImageElement;
    bool IsTransparent() const override { return false; }

protected:
    int AlphaFor(double opacity) const override;
};

class CAlphaImageElement final : public CImageElement
{
public:
    CAlphaImageElement(const ISharedBitmap* picture, const ISharedBitmap* mask, uint32_t alpha)
        : CImageElement(picture, mask), mAlpha(alpha)
    {
    }
    bool IsTransparent() const override { return true; }

protected:
    int AlphaFor(double opacity) const override;

private:
    uint32_t mAlpha;
};

/** Image elements by index; an entry may be null. Indices outside the catalog are ignored by
    setters and give the stated defaults. [main thread] */
class CImageCatalog
{
public:
    explicit CImageCatalog(int count = 0);
    virtual ~CImageCatalog();
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;

    int GetCount() const { return static_cast<int>(mElements.size()); }
    /** Shares of the picture and of the mask (when given) replace the element. */
    void SetImage(int index, const ISharedBitmap* picture, const ISharedBitmap* mask);
    void SetAlphaImage(int index, const ISharedBitmap* picture, const ISharedBitmap* mask, uint32_t alpha);
    void DrawImage(int index, IDrawSurface& surface, const Core::C2DRectangle& clip, const Core::C2DPoint& position,
                   double opacity) const;
    void DrawImagePlaced(int index, IDrawSurface& surface, const Core::C2DRectangle& placement,
                         const Core::C2DPoint& position, double opacity) const;
    /** With a mask, whether its grey at point − origin is above the threshold (of 1); without,
        whether the point lies on the picture. */
    bool HitTest(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin, double threshold) const;
    bool IsTransparent(int index) const;
    Core::C2DSize GetImageSize(int index) const;
    /** The element's picture (no new share), or null. */
    const ISharedBitmap* GetImage(int index) const;
    bool HaveSameImage(int index1, int index2) const;

protected:
    CImageElement* At(int index) const;
    void Replace(int index, CImageElement* element);
    std::vector<CImageElement*> mElements;
};

/** A catalog whose number of entries changes; kept entries stay. */
class CDynamicImageCatalog : public CImageCatalog
{
public:
    using CImageCatalog::CImageCatalog;
    void SetImagesCount(int count);
};

} // namespace Velmor::Graphics
