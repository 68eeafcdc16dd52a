/*
 * Wraps one owned cairo region behind the region interface, from construction to destruction, with
 * changes made to that region in place.
 */
#pragma once

#include "Velmor/Graphics/ISimple2DRegion.h"

typedef struct _cairo_region cairo_region_t;

namespace Velmor::Graphics
{

/** A rectangle set on a cairo region. */
class CSimple2DRegion final : public virtual ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Core::C2DRectangle& rectangle);
    ~CSimple2DRegion() override;
    // A memberwise copy would destroy the same region twice; Clone makes the independent copy.
    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;

    Core::C2DRectangle GetBounds() const override;
    bool IsEmpty() const override;
    ISimple2DRegion* Clone() const override;
    void Intersect(const Core::C2DRectangle& rectangle) override;
    void Offset(int dx, int dy) override;
    Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const override;
    void Union(const Core::C2DRectangle& rectangle) override;

private:
    // Takes ownership without adding a reference, so the caller must not destroy the region.
    explicit CSimple2DRegion(cairo_region_t* region) : mRegion(region) {}
    cairo_region_t* mRegion;
};

} // namespace Velmor::Graphics
