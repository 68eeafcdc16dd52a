#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Geometry/C2DVector.h"

namespace Velmor::Core
{

/** An integer rectangle of the user interface: an origin and a size. The right and bottom edges
    (x + width, y + height) are outside it. */
class C2DRectangle
{
public:
    C2DPoint origin;
    C2DSize size;

    constexpr C2DRectangle() noexcept = default;
    constexpr C2DRectangle(const C2DPoint& originValue, const C2DSize& sizeValue) noexcept
        : origin(originValue), size(sizeValue)
    {
    }
    constexpr C2DRectangle(int x, int y, int width, int height) noexcept : origin(x, y), size(width, height) {}

    constexpr int GetX() const noexcept { return origin.x; }
    constexpr int GetY() const noexcept { return origin.y; }
    constexpr int GetWidth() const noexcept { return size.width; }
    constexpr int GetHeight() const noexcept { return size.height; }
    constexpr void SetX(int value) noexcept { origin.x = value; }
    constexpr void SetY(int value) noexcept { origin.y = value; }
    constexpr void SetWidth(int value) noexcept { size.width = value; }
    constexpr void SetHeight(int value) noexcept { size.height = value; }
    constexpr const C2DPoint& GetOrigin() const noexcept { return origin; }
    constexpr const C2DSize& GetSize() const noexcept { return size; }
    constexpr void SetOrigin(const C2DPoint& value) noexcept { origin = value; }
    constexpr void SetSize(const C2DSize& value) noexcept { size = value; }

    constexpr void Set(int x, int y, int width, int height) noexcept
    {
        origin = C2DPoint(x, y);
        size = C2DSize(width, height);
    }

    /** Both corners are inside the result. */
    void SetFromCorners(const C2DPoint& first, const C2DPoint& second) noexcept;

    constexpr void Offset(const C2DVector& vector) noexcept { origin += vector; }

    /** Turns a negative width or height into a positive one over the same area. */
    void Normalize() noexcept;

    /** The common part; an empty intersection has a zero width or height. */
    C2DRectangle Intersect(const C2DRectangle& other) const noexcept;

    /** Removes the part other covers when what remains is still a rectangle. */
    void Subtract(const C2DRectangle& other) noexcept;

    constexpr bool operator==(const C2DRectangle& other) const noexcept = default;
};

} // namespace Velmor::Core
