#include "Velmor/Views/GUIWidgets/ImageWidgets/CMultiBitmapLinearDrawer.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

constexpr uint32_t kSelected = 0xFFFF0000u;
constexpr uint32_t kUnselected = 0xFF0000FFu;

struct SMeter
{
    SMeter(bool horizontal, int width, int height)
        : selected(C2DSize(width, height), 32), unselected(C2DSize(width, height), 32)
    {
        Fill(selected, kSelected);
        Fill(unselected, kUnselected);
        meter.GetSelectedCatalog().SetImagesCount(1);
        meter.GetUnselectedCatalog().SetImagesCount(1);
        meter.GetSelectedCatalog().SetImage(0, &selected, nullptr);
        meter.GetUnselectedCatalog().SetImage(0, &unselected, nullptr);
        meter.SetOrientation(horizontal);
        meter.FitSizeToImages();
    }

    static void Fill(Graphics::CDIBBitmap& bitmap, uint32_t word)
    {
        auto* words = static_cast<uint32_t*>(bitmap.GetPixels());
        for (int i = 0; i < bitmap.GetSize().width * bitmap.GetSize().height; ++i)
            words[i] = word;
    }

    /** The colour drawn along the meter's axis at each pixel. */
    std::vector<uint32_t> DrawnAlong(bool horizontal)
    {
        const C2DSize size = meter.GetSize();
        Graphics::CDIBBitmap target(size, 32);
        {
            std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
            meter.Draw(*surface);
        }
        const auto* words = static_cast<const uint32_t*>(target.GetPixels());
        std::vector<uint32_t> along;
        for (int i = 0; i < (horizontal ? size.width : size.height); ++i)
            along.push_back(horizontal ? words[i] : words[i * size.width]);
        return along;
    }

    Graphics::CDIBBitmap selected;
    Graphics::CDIBBitmap unselected;
    CMultiBitmapLinearDrawer meter;
};

std::vector<uint32_t> Runs(std::initializer_list<std::pair<int, uint32_t>> runs)
{
    std::vector<uint32_t> result;
    for (const auto& [count, word] : runs)
        result.insert(result.end(), static_cast<size_t>(count), word);
    return result;
}

TEST(CMultiBitmapLinearDrawerTests, AHorizontalMeterFillsFromTheLeft)
{
    SMeter m(true, 100, 4);
    m.meter.SetStartMargin(10);
    m.meter.SetEndMargin(10);
    m.meter.SetValue(0.5f);
    EXPECT_EQ(m.DrawnAlong(true), Runs({{50, kSelected}, {50, kUnselected}}));
    EXPECT_EQ(m.meter.GetFillRectangle(), C2DRectangle(0, 0, 50, 4));
    m.meter.SetReverse(true);
    // Reversed, every step swaps the catalogs: the margins too.
    EXPECT_EQ(m.DrawnAlong(true), Runs({{50, kUnselected}, {50, kSelected}}));
    m.meter.SetReverse(false);
    m.meter.SetValue(0.0f);
    EXPECT_EQ(m.DrawnAlong(true), Runs({{100, kUnselected}}));
    m.meter.SetValue(1.0f);
    EXPECT_EQ(m.DrawnAlong(true), Runs({{100, kSelected}}));
    // A value that is not a number fills nothing of the range.
    m.meter.SetStartMargin(0);
    m.meter.SetEndMargin(0);
    m.meter.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.meter.GetFillRectangle().GetWidth(), 0);
    EXPECT_FALSE(m.meter.HitTest(C2DPoint(-1, 0)));
}

// The vertical hit test follows what is drawn: the fill grows from the bottom.
TEST(CMultiBitmapLinearDrawerTests, AVerticalMeterHitsWhatItDraws)
{
    SMeter m(false, 4, 100);
    m.meter.SetValue(0.25f);
    const std::vector<uint32_t> drawn = m.DrawnAlong(false);
    EXPECT_EQ(drawn, Runs({{75, kUnselected}, {25, kSelected}}));
    EXPECT_EQ(m.meter.GetFillRectangle(), C2DRectangle(0, 75, 4, 25));
    // Masks tell the catalogs apart: only the selected picture hits at the bottom, only the
    // unselected one at the top.
    Graphics::CDIBBitmap topOnly(C2DSize(4, 100), 8), bottomOnly(C2DSize(4, 100), 8);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 4; ++x)
        {
            static_cast<uint8_t*>(topOnly.GetPixels())[y * 4 + x] = y < 75 ? 255 : 0;
            static_cast<uint8_t*>(bottomOnly.GetPixels())[y * 4 + x] = y >= 75 ? 255 : 0;
        }
    m.meter.GetUnselectedCatalog().SetImage(0, &m.unselected, &topOnly);
    m.meter.GetSelectedCatalog().SetImage(0, &m.selected, &bottomOnly);
    for (int y : {0, 50, 74, 75, 90, 99})
        EXPECT_TRUE(m.meter.HitTest(C2DPoint(1, y))) << y;
}

// A meter given a length other than its pictures' stretches them along it: every band of the
// longer meter is covered, the fill at the value's share of the range, not only the pictures'
// own pixels.
TEST(CMultiBitmapLinearDrawerTests, AMeterLongerThanItsPicturesStretchesThemAlongItsLength)
{
    {
        SMeter m(false, 4, 10);
        m.meter.SetSize(C2DSize(4, 40));
        m.meter.SetValue(0.5f);
        EXPECT_EQ(m.DrawnAlong(false), Runs({{20, kUnselected}, {20, kSelected}}));
    }
    {
        SMeter m(true, 10, 4);
        m.meter.SetSize(C2DSize(40, 4));
        m.meter.SetStartMargin(2);
        m.meter.SetEndMargin(2);
        m.meter.SetValue(0.25f);
        EXPECT_EQ(m.DrawnAlong(true), Runs({{2 + 9, kSelected}, {27 + 2, kUnselected}}));
    }
    {
        SMeter m(false, 4, 40);
        m.meter.SetSize(C2DSize(4, 10));
        m.meter.SetValue(1.0f);
        EXPECT_EQ(m.DrawnAlong(false), Runs({{10, kSelected}}));
    }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
