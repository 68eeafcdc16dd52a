#include "Velmor/GUI/Private/NativeGeometry.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Private
{
namespace
{

const SNativeReference kUp{true, false, 100.0};
const SNativeReference kFlipped{true, true, 100.0};
const SNativeReference kNone{};

TEST(NativeGeometryTest, PointsByTheTopRowRule)
{
    struct
    {
        Core::C2DPoint point;
        SNativeReference reference;
        double nativeY;
    } const cases[] = {
        {{5, 0}, kUp, 99.0}, {{5, 99}, kUp, 0.0}, {{5, 0}, kFlipped, 0.0}, {{5, 30}, kNone, 30.0},
        {{5, 0}, {true, false, 0.0}, 0.0},
    };
    for (const auto& c : cases)
    {
        const SNativePoint native = PointToNative(c.point, c.reference);
        EXPECT_EQ(native.x, 5.0);
        EXPECT_EQ(native.y, c.nativeY);
        EXPECT_EQ(PointFromNative(native, c.reference), c.point);
    }
    EXPECT_EQ(PointFromNative({3.9, 98.5}, kUp), Core::C2DPoint(3, 0));
}

TEST(NativeGeometryTest, RectanglesKeepTheirBottomEdge)
{
    const SNativeRect native = RectToNative(Core::C2DRectangle(10, 20, 30, 40), kUp);
    EXPECT_EQ(native.x, 10.0);
    EXPECT_EQ(native.y, 40.0);
    EXPECT_EQ(native.width, 30.0);
    EXPECT_EQ(native.height, 40.0);
    EXPECT_EQ(RectFromNative({10, 40, 30, 40}, kUp), Core::C2DRectangle(10, 20, 30, 40));
    EXPECT_EQ(RectFromNative({10, 40, 29.6, 39.5}, kUp), Core::C2DRectangle(10, 20, 30, 40));
    EXPECT_EQ(RectToNative(Core::C2DRectangle(10, 20, 30, 40), kFlipped).y, 20.0);
    EXPECT_EQ(RectFromNative({1, 2, 3, 4}, kNone), Core::C2DRectangle(1, 2, 3, 4));
}

TEST(NativeGeometryTest, AResizedWindowKeepsItsTopEdge)
{
    // Native origin 300 with height 50: top row at 349. Grown to 80 the origin goes down by 30.
    EXPECT_EQ(KeepTopEdge(300, 50, 80), 270.0);
    EXPECT_EQ(KeepTopEdge(300, 80, 50), 330.0);
    EXPECT_EQ(KeepTopEdge(300, 0, 1), 300.0);
}

TEST(NativeGeometryTest, TheMonitorOfAPointIsTheOneHoldingItOrTheNearest)
{
    // A 1920 x 1080 monitor with a shorter one on its right, and a disabled (empty) one.
    const SBackendRect screen{0, 0, 3200, 1080};
    const std::vector<SBackendRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 0, 0, 0}};
    struct
    {
        const char* name;
        std::int32_t x, y;
        int monitor; // -1: the screen
    } const cases[] = {
        {"inside the left", 100, 100, 0},
        {"last column of the left", 1919, 500, 0},
        {"first column of the right", 1920, 500, 1},
        {"below the shorter right: the right, nearest", 2500, 1050, 1},
        {"below the left corner of the right: the left, holding its column", 1919, 1079, 0},
        {"left of every monitor", -50, 300, 0},
        {"far right", 5000, 10, 1},
    };
    for (const auto& c : cases)
    {
        const SBackendRect at = MonitorAt(monitors, c.x, c.y, screen);
        const SBackendRect& expected = c.monitor < 0 ? screen : monitors[static_cast<std::size_t>(c.monitor)];
        EXPECT_EQ(at.x, expected.x) << c.name;
        EXPECT_EQ(at.width, expected.width) << c.name;
        EXPECT_EQ(at.height, expected.height) << c.name;
    }
    const SBackendRect none = MonitorAt({}, 100, 100, screen);
    EXPECT_EQ(none.width, screen.width) << "no monitors: the screen";
    const SBackendRect onlyEmpty = MonitorAt({{0, 0, 0, 0}}, 100, 100, screen);
    EXPECT_EQ(onlyEmpty.width, screen.width) << "only empty monitors: the screen";
}

} // namespace
} // namespace Velmor::GUI::Private
