/*
 * Keeps pictures in numbered slots and draws or hit-tests them by index. The catalog owns its
 * elements, and each element owns one share of its picture and one of its optional mask, so
 * callers keep their own bitmaps. A clipped draw goes from the catalog to the element in that
 * slot, which cuts the request to the picture's bounds and lets its subclass turn the opacity into
 * an alpha value. Empty slots and indices out of range draw nothing.
 */
#include "Velmor/Graphics/Images/CImageCatalog.h"

#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <algorithm>

namespace Velmor::Graphics
{

namespace
{

// Null passes through, which is what lets an element go without a mask or a picture.
const ISharedBitmap* ShareOf(const ISharedBitmap* bitmap) { return bitmap != nullptr ? bitmap->Share() : nullptr; }

} // namespace

CImageElement::CImageElement(const ISharedBitmap* picture, const ISharedBitmap* mask)
    : mPicture(ShareOf(picture)), mMask(ShareOf(mask))
{
}

CImageElement::~CImageElement()
{
    delete mMask;
    delete mPicture;
}

void CImageElement::Draw(IDrawSurface& surface, const Core::C2DPoint& position, double opacity)
{
    if (mPicture == nullptr)
        return;
    DrawClipped(surface, Core::C2DRectangle(Core::C2DPoint(), mPicture->GetSize()), position, opacity);
}

void CImageElement::DrawClipped(IDrawSurface& surface, const Core::C2DRectangle& clip, const Core::C2DPoint& position,
                                double opacity)
{
    if (mPicture == nullptr)
        return;
    // Cutting to the picture keeps the copy inside its pixels: for a picture 100 wide, a clip at x
    // 80 of width 50 leaves a part 20 wide.
    const Core::C2DRectangle part = clip.Intersect(Core::C2DRectangle(Core::C2DPoint(), mPicture->GetSize()));
    if (part.GetWidth() <= 0 || part.GetHeight() <= 0)
        return;
    const Core::C2DPoint to = position;
    const int alpha = AlphaFor(opacity);
    if (alpha < 0)
        DrawBitmapPart(surface, *mPicture, part.GetOrigin(), to, part.GetSize());
    else
        DrawBitmapPartWithAlpha(surface, *mPicture, part.GetOrigin(), to, part.GetSize(), alpha);
}

void CImageElement::DrawPlaced(IDrawSurface& surface, const Core::C2DRectangle& placement,
                               const Core::C2DPoint& position, double opacity)
{
    if (mPicture == nullptr || (mPicture->GetPixels() == nullptr && mPicture->GetNativeHandle() == nullptr))
        return;
    // The translation, the source and the clip set below must not reach later drawing, so they sit
    // between this save and the restore.
    surface.SaveState();
    surface.GetTransform().Translate(position.x, position.y);
    surface.GetSource().SetBitmap(*mPicture, placement.GetX(), placement.GetY(), kExtendNone, kFilterBilinear);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // The path is given after the translation, so it starts at the position. It is needed because
    // the paint has no bounds of its own and the picture may be larger than the placement.
    path.Rectangle(0, 0, placement.GetWidth(), placement.GetHeight());
    surface.ClipWithPath();
    surface.PaintWithAlpha(opacity);
    surface.RestoreState();
}

int CNormalImageElement::AlphaFor(double opacity) const
{
    // Full opacity gives -1, which makes DrawClipped take the plain copy. Below that the value is
    // rounded to a byte: 0.5 gives 127.5 + 0.5 = 128.
    return opacity >= 1.0 ? -1 : SaturatingInt(opacity * 255 + 0.5);
}

int CAlphaImageElement::AlphaFor(double opacity) const
{
    // The element's own alpha is scaled by the opacity: 255 at 0.5 gives 128. The low byte is
    // never negative, so DrawClipped blends even at full opacity.
    return SaturatingInt(mAlpha * opacity + 0.5) & 0xFF;
}

// A negative count must become 0 before the cast, which would otherwise turn it into a huge size.
CImageCatalog::CImageCatalog(int count) : mElements(static_cast<size_t>(std::max(count, 0)), nullptr) {}

CImageCatalog::~CImageCatalog()
{
    for (CImageElement* element : mElements)
        delete element;
}

CImageElement* CImageCatalog::At(int index) const
{
    return index >= 0 && index < GetCount() ? mElements[static_cast<size_t>(index)] : nullptr;
}

// Takes ownership of the element. The index is not checked here, so callers test it first. They
// also build the new element, with its shares, before the old one is deleted, so a slot's own
// picture can be set on it again.
void CImageCatalog::Replace(int index, CImageElement* element)
{
    delete mElements[static_cast<size_t>(index)];
    mElements[static_cast<size_t>(index)] = element;
}

void CImageCatalog::SetImage(int index, const ISharedBitmap* picture, const ISharedBitmap* mask)
{
    if (index >= 0 && index < GetCount())
        Replace(index, new CNormalImageElement(picture, mask));
}

void CImageCatalog::SetAlphaImage(int index, const ISharedBitmap* picture, const ISharedBitmap* mask, uint32_t alpha)
{
    if (index >= 0 && index < GetCount())
        Replace(index, new CAlphaImageElement(picture, mask, alpha));
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, const Core::C2DRectangle& clip,
                              const Core::C2DPoint& position, double opacity) const
{
    if (CImageElement* element = At(index))
        element->DrawClipped(surface, clip, position, opacity);
}

void CImageCatalog::DrawImagePlaced(int index, IDrawSurface& surface, const Core::C2DRectangle& placement,
                                    const Core::C2DPoint& position, double opacity) const
{
    if (CImageElement* element = At(index))
        element->DrawPlaced(surface, placement, position, opacity);
}

bool CImageCatalog::HitTest(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin,
                            double threshold) const
{
    CImageElement* element = At(index);
    if (element == nullptr)
        return false;
    const Core::C2DPoint d(point.x - origin.x, point.y - origin.y);
    // A mask alone decides the hit, and the picture's size is not asked. The bounds test comes
    // before the pixel is read.
    if (const ISharedBitmap* mask = element->GetMask())
    {
        const Core::C2DSize size = mask->GetSize();
        if (d.x < 0 || d.y < 0 || d.x >= size.width || d.y >= size.height)
            return false;
        const SRGBColor c = GetPixelColor(*mask, d);
        // Green counts twice: red 100, green 50 and blue 20 give 220 / 4 = 55, or about 0.216,
        // which is a hit for a threshold of 0.2.
        const int grey = (c.r + 2 * c.g + c.b) / 4;
        return grey / 255.0 > threshold;
    }
    const Core::C2DSize size = element->GetPicture() != nullptr ? element->GetPicture()->GetSize() : Core::C2DSize();
    return d.x >= 0 && d.y >= 0 && d.x < size.width && d.y < size.height;
}

bool CImageCatalog::IsTransparent(int index) const
{
    CImageElement* element = At(index);
    // An empty slot counts as transparent, as nothing there covers what lies behind.
    return element == nullptr || element->IsTransparent();
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
    CImageElement* element = At(index);
    return element != nullptr && element->GetPicture() != nullptr ? element->GetPicture()->GetSize() : Core::C2DSize();
}

const ISharedBitmap* CImageCatalog::GetImage(int index) const
{
    CImageElement* element = At(index);
    return element != nullptr ? element->GetPicture() : nullptr;
}

bool CImageCatalog::HaveSameImage(int index1, int index2) const
{
    const ISharedBitmap* a = GetImage(index1);
    const ISharedBitmap* b = GetImage(index2);
    // Each element holds its own share, so the native handles are compared rather than the
    // pointers. An empty slot matches nothing, not even itself.
    return a != nullptr && b != nullptr && a->GetNativeHandle() == b->GetNativeHandle();
}

void CDynamicImageCatalog::SetImagesCount(int count)
{
    count = std::max(count, 0);
    // The vector holds plain pointers, so the cut entries are deleted before the resize drops
    // them: going from 5 to 3 deletes 3 and 4. Growing adds empty slots.
    for (int i = count; i < GetCount(); ++i)
        delete mElements[static_cast<size_t>(i)];
    mElements.resize(static_cast<size_t>(count), nullptr);
}

} // namespace Velmor::Graphics
