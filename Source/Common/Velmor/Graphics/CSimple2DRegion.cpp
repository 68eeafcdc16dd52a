/*
 * Keeps a set of integer pixels as a cairo region and edits it in place by intersection, union and
 * offset. Rectangles are converted to cairo's form on entry, and a width or height of zero or less
 * counts as empty. Clone and GetIntersectionBounds work on copies, so the region itself stays as
 * it was.
 */
#include "Velmor/Graphics/CSimple2DRegion.h"

#include <cairo.h>

namespace Velmor::Graphics
{

namespace
{

cairo_rectangle_int_t ToCairo(const Core::C2DRectangle& r)
{
    return cairo_rectangle_int_t{r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight()};
}

Core::C2DRectangle BoundsOf(const cairo_region_t* region)
{
    if (region == nullptr || cairo_region_is_empty(region))
        return Core::C2DRectangle();
    cairo_rectangle_int_t e;
    cairo_region_get_extents(region, &e);
    return Core::C2DRectangle(e.x, e.y, e.width, e.height);
}

} // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rectangle)
{
    const cairo_rectangle_int_t r = ToCairo(rectangle);
    mRegion = rectangle.GetWidth() > 0 && rectangle.GetHeight() > 0 ? cairo_region_create_rectangle(&r)
                                                                     : cairo_region_create();
}

CSimple2DRegion::~CSimple2DRegion() { cairo_region_destroy(mRegion); }

Core::C2DRectangle CSimple2DRegion::GetBounds() const { return BoundsOf(mRegion); }

bool CSimple2DRegion::IsEmpty() const { return mRegion == nullptr || cairo_region_is_empty(mRegion); }

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    // The private constructor takes over the fresh copy, so the clone frees it and later edits to
    // either one leave the other alone.
    return mRegion != nullptr ? new CSimple2DRegion(cairo_region_copy(mRegion))
                              : new CSimple2DRegion(Core::C2DRectangle());
}

void CSimple2DRegion::Intersect(const Core::C2DRectangle& rectangle)
{
    if (mRegion == nullptr)
        return;
    const cairo_rectangle_int_t r = ToCairo(rectangle);
    if (r.width <= 0 || r.height <= 0)
    {
        // Intersecting with an empty region removes the content while the same region object stays
        // in place.
        cairo_region_t* empty = cairo_region_create();
        cairo_region_intersect(mRegion, empty);
        cairo_region_destroy(empty);
        return;
    }
    cairo_region_intersect_rectangle(mRegion, &r);
}

void CSimple2DRegion::Offset(int dx, int dy)
{
    if (mRegion != nullptr)
        cairo_region_translate(mRegion, dx, dy);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Core::C2DRectangle& rectangle) const
{
    if (mRegion == nullptr)
        return Core::C2DRectangle();
    cairo_region_t* copy = cairo_region_copy(mRegion);
    const cairo_rectangle_int_t r = ToCairo(rectangle);
    if (r.width > 0 && r.height > 0)
        cairo_region_intersect_rectangle(copy, &r);
    else
    {
        cairo_region_t* empty = cairo_region_create();
        cairo_region_intersect(copy, empty);
        cairo_region_destroy(empty);
    }
    // The bounds can span gaps: squares of side 10 at x 0 and 20, cut by x 5 to 25, leave 5 to 10
    // and 20 to 25, so the answer runs from 5 to 25.
    const Core::C2DRectangle bounds = BoundsOf(copy);
    cairo_region_destroy(copy);
    return bounds;
}

void CSimple2DRegion::Union(const Core::C2DRectangle& rectangle)
{
    const cairo_rectangle_int_t r = ToCairo(rectangle);
    if (mRegion != nullptr && r.width > 0 && r.height > 0)
        cairo_region_union_rectangle(mRegion, &r);
}

} // namespace Velmor::Graphics
