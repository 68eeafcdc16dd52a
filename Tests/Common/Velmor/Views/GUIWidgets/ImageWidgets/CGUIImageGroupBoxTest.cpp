/*
 * Checks how a box drawn from nine pictures lays them out, paints them and decides whether it is
 * transparent. The layout test works on one box, first by asking for part positions and sizes,
 * then by reading painted pixels; the other runs a table of picture sets.
 */
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageGroupBox.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::Flat;

TEST(CGUIImageGroupBoxTests, CornersKeepTheirSizeAndTheRestSpreads)
{
    CGUIImageGroupBox box;
    EXPECT_FALSE(box.IsMouseSensitive());
    const auto piece = Flat(C2DSize(10, 10), 0xFF336699u);
    const auto centre = Flat(C2DSize(4, 4), 0xFFFFFFFFu);
    CImageGroupBoxGraphics& g = box.GetBoxGraphics();
    // Parts are numbered row by row from the top left: 1 is the top edge, 4 the centre, 5 the
    // right edge and 8 the bottom right corner.
    for (int part = 0; part < CImageGroupBoxGraphics::kParts; ++part)
        g.SetPartImage(part, part == 4 ? centre.get() : piece.get(), nullptr);
    g.SetSize(C2DSize(100, 50));
    EXPECT_EQ(g.GetPartPosition(4), C2DPoint(10, 10));
    // Corners of 10 px leave 100 - 20 by 50 - 20.
    EXPECT_EQ(g.GetPartSize(4), C2DSize(80, 30));
    EXPECT_EQ(g.GetPartPosition(8), C2DPoint(90, 40));
    EXPECT_EQ(g.GetPartSize(1), C2DSize(80, 10));
    EXPECT_EQ(g.GetPartSize(5), C2DSize(10, 30));

    // The centre picture is repeated over its whole area.
    Graphics::CDIBBitmap target(C2DSize(100, 50), 32);
    {
        // The inner scope ends the surface before the pixels are read.
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        box.DrawRecursive(*surface);
    }
    const auto* words = static_cast<const uint32_t*>(target.GetPixels());
    EXPECT_EQ(words[5 * 100 + 5], 0xFF336699u);
    EXPECT_EQ(words[45 * 100 + 95], 0xFF336699u);
    // Pixel (88, 38) is near the far end of the centre area, well beyond one 4 × 4 picture.
    EXPECT_EQ(words[38 * 100 + 88], 0xFFFFFFFFu);

    // Too small for its corners: the spread parts get no room, nothing goes negative.
    g.SetSize(C2DSize(15, 15));
    // 15 - 20 would be -5, so the size is held at 0.
    EXPECT_EQ(g.GetPartSize(4), C2DSize(0, 0));
}

TEST(CGUIImageGroupBoxTests, TransparencyFollowsTheGapsThePicturesLeave)
{
    const auto opaque = Flat(C2DSize(10, 10), 0xFF000000u);
    const struct
    {
        const char* name;
        std::initializer_list<int> parts;
        bool transparent;
    } cases[] = {
        {"no picture", {}, true},
        {"only the centre", {4}, false},
        {"only the four corners", {0, 2, 6, 8}, true},
        {"all nine", {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"a frame without a centre", {0, 1, 2, 3, 5, 6, 7, 8}, true},
        {"the middle row", {3, 4, 5}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New graphics for each case, so no picture carries over to the next.
        CImageGroupBoxGraphics g;
        for (int part : c.parts)
            g.SetPartImage(part, opaque.get(), nullptr);
        g.SetSize(C2DSize(40, 40));
        EXPECT_EQ(g.IsTransparent(), c.transparent);
    }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
