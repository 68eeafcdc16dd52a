/*
 * Checks the simple drawables and the rectangle region by their results: sizes and events, hit
 * tests, drawn pixels and bounds. Drawables are sized first and then drawn on a small canvas whose
 * pixels are read back as premultiplied ARGB words. Listeners and redraw counters are attached
 * before the change they should observe.
 */
#include "GraphicsTestSupport.h"

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/CSimple2DRegion.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"

#include <gtest/gtest.h>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

struct SSizeCounter
{
    int count = 0;
    void Count() { ++count; }
};

TEST(DrawablesTests, SizesAreNeverNegativeAndNotifyOnAnyDifference)
{
    C2DEmptyGraphics drawable;
    SSizeCounter counter;
    Core::TCommand<SSizeCounter> command(&counter, &SSizeCounter::Count);
    drawable.GetSizeChangedEvent().AddListener(command);
    drawable.SetSize(C2DSize(0, 5));
    EXPECT_EQ(counter.count, 1);
    // The width is clamped to 0, so the stored size stays (0, 5). The event still fires, because
    // the comparison uses the requested (-3, 5), before clamping. Asking for (0, 5) itself matches
    // and stays silent.
    drawable.SetSize(C2DSize(-3, 5));
    EXPECT_EQ(drawable.GetSize(), C2DSize(0, 5));
    EXPECT_EQ(counter.count, 2);
    drawable.SetSize(C2DSize(0, 5));
    EXPECT_EQ(counter.count, 2);
    // The command is declared after the drawable and so destroyed before it; the listener is
    // withdrawn while both exist.
    drawable.GetSizeChangedEvent().PurgeListener(&command);
}

TEST(DrawablesTests, HitTestsOfTheSimpleDrawers)
{
    C2DEmptyGraphics hittable(true, true), plain(true, false);
    hittable.SetSize(C2DSize(10, 10));
    plain.SetSize(C2DSize(10, 10));
    struct SCase
    {
        C2DPoint point;
        bool hit;
    };
    // The far edges are exclusive: with a side of 10, coordinates 0 to 9 hit and 10 misses.
    for (const SCase& c : {SCase{{0, 0}, true}, SCase{{9, 9}, true}, SCase{{10, 5}, false}, SCase{{-1, 5}, false},
                           SCase{{5, 10}, false}})
    {
        EXPECT_EQ(hittable.HitTest(c.point), c.hit) << c.point.x << ", " << c.point.y;
        EXPECT_FALSE(plain.HitTest(c.point));
    }
    CColorDrawer color(1, 2, 3, true);
    color.SetSize(C2DSize(2, 2));
    // This colour drawer hits at any point tried, even far outside its 2 × 2 size, and half
    // opacity doesn't make it report itself transparent.
    EXPECT_TRUE(color.HitTest(C2DPoint(500, -500)));
    EXPECT_FALSE(color.IsTransparent());
    EXPECT_TRUE(color.SetOpacity(0.5));
    EXPECT_FALSE(color.IsTransparent());
}

TEST(DrawablesTests, RectangleFramesAndColourFillsDrawTheirPixels)
{
    Testing::SCanvas canvas(6, 5);
    C2DRectangleGraphics frame;
    frame.Draw(*canvas.surface); // size (0, 0): nothing
    frame.SetSize(C2DSize(4, 3));
    // Attached after SetSize, so the rectangle it holds comes from the colour change, which must
    // ask for the whole frame to be redrawn.
    Testing::CRedrawCounter redraw(frame);
    frame.SetColor(255, 0, 0);
    EXPECT_EQ(redraw.last, C2DRectangle(0, 0, 4, 3));
    frame.Draw(*canvas.surface);
    double x1, y1, x2, y2;
    // The path is inset by half a pixel, so a stroke one wide fills whole pixels: a width of 4
    // runs from 0.5 to 3.5 and covers columns 0 to 3.
    canvas.surface->GetPath().GetExtents(x1, y1, x2, y2);
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{0.5, 0.5, 3.5, 2.5}));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const bool ring = x < 4 && y < 3 && (x == 0 || x == 3 || y == 0 || y == 2);
            EXPECT_EQ(canvas.At(x, y), ring ? 0xFFFF0000u : 0u) << x << ", " << y;
        }

    Testing::SCanvas filled(3, 3);
    CColorDrawer color(0, 0, 255, false);
    color.SetSize(C2DSize(2, 2));
    color.SetOpacity(0.5);
    color.Draw(*filled.surface);
    // Half of 255 is 127.5, rounded to 0x80, in alpha and in the blue multiplied by it.
    EXPECT_EQ(filled.At(1, 1), 0x80000080u); // premultiplied
    EXPECT_EQ(filled.At(2, 2), 0u);
}

TEST(DrawablesTests, RegionsIntersectWithoutChangingOnQueries)
{
    CSimple2DRegion region(C2DRectangle(0, 0, 10, 10));
    region.Intersect(C2DRectangle(5, 5, 10, 10));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(5, 5, 5, 5));
    // Edges 5 to 10 cut by 0 to 7 leave 5 to 7, a side of 2. The next check proves that the query
    // left the region itself alone.
    EXPECT_EQ(region.GetIntersectionBounds(C2DRectangle(0, 0, 7, 7)), C2DRectangle(5, 5, 2, 2));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(5, 5, 5, 5));
    region.Offset(-5, 1);
    EXPECT_EQ(region.GetBounds(), C2DRectangle(0, 6, 5, 5));
    region.Union(C2DRectangle(20, 20, 1, 1));
    // The bounds span both parts: x from 0 to 21 and y from 6 to 21, hence 21 × 15.
    EXPECT_EQ(region.GetBounds(), C2DRectangle(0, 6, 21, 15));
    // Cloned before the region is emptied, so the clone must hold its own rectangles.
    std::unique_ptr<ISimple2DRegion> clone(region.Clone());
    region.Intersect(C2DRectangle(100, 100, 1, 1));
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.GetBounds(), C2DRectangle());
    EXPECT_FALSE(clone->IsEmpty());
}

} // namespace
} // namespace Velmor::Graphics
