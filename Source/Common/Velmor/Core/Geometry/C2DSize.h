/*
 * Holds a width and height that start at zero. Negative values are stored unchanged;
 * C2DRectangle::Normalize is what turns them positive, moving the origin to match.
 */
#pragma once

namespace Velmor::Core
{

/** An integer size of the user interface. */
class C2DSize
{
public:
    int width = 0;
    int height = 0;

    constexpr C2DSize() noexcept = default;
    constexpr C2DSize(int widthValue, int heightValue) noexcept : width(widthValue), height(heightValue) {}

    constexpr int GetWidth() const noexcept { return width; }
    constexpr int GetHeight() const noexcept { return height; }
    constexpr void SetWidth(int value) noexcept { width = value; }
    constexpr void SetHeight(int value) noexcept { height = value; }

    constexpr bool operator==(const C2DSize& other) const noexcept = default;
};

} // namespace Velmor::Core
