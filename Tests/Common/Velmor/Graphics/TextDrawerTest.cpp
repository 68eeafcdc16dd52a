/*
 * Checks how text is measured, placed, turned and shortened when it is drawn through cairo. A text
 * source raises a change event, the drawer measures the new text with its font and resizes itself,
 * and the drawing routines place the line box by alignment and rotation. Several tests read
 * cairo's current point after a draw, because the pen's end position shows where the text went and
 * how wide it was. The rotation test looks at the drawn pixels instead.
 */
#include "GraphicsTestSupport.h"

#include "Velmor/Core/Text/AbbreviateString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DDoubleRectangle;
using Core::C2DRectangle;
using Core::C2DSize;

// Compares the texts by content, so two different pointers to equal characters count as the same
// value. The null test comes first because strcmp must not be given a null pointer. Two nulls are
// equal, but null and an empty string are not.
struct STextEquals
{
    bool operator()(const char* a, const char* b) const
    {
        return a == nullptr || b == nullptr ? a == b : std::strcmp(a, b) == 0;
    }
};
using CTextSource = Core::TValue<const char*, Core::CEventProvider, STextEquals>;

class TextDrawerTests : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the face named in the constructor can be
    // found when each test builds its font.
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")); }

    TextDrawerTests()
    {
        CFontDescription d;
        d.SetFace("DejaVu Sans");
        d.SetSize(20, 1);
        mFont = std::make_unique<CFont>(d);
    }

    // The line box of a text in the test font, as the drawer measures it.
    C2DDoubleRectangle Extents(const char* text) { return MeasureText(text, mFont.get(), nullptr); }

    // Owned by the fixture and rebuilt for each test. Tests hand the raw pointer to surfaces, so
    // the font has to outlive everything a test body creates, which it does as a fixture member.
    std::unique_ptr<CFont> mFont;
};

TEST_F(TextDrawerTests, AutoSizeFollowsTheTextOnItsAxes)
{
    CTextSource source;
    source.SetValue("");
    CTextDrawer drawer(source);
    drawer.SetFont(*mFont);
    const C2DDoubleRectangle empty = Extents("");
    // A drawer follows its text on both axes by default. An empty text has width 0 and still gets
    // the 3 extra pixels, and its line height is kept, so the box does not collapse.
    EXPECT_EQ(drawer.GetSize(), C2DSize(3, static_cast<int>(std::round(empty.height + 3))));
    source.SetValue("Kordrax");
    const C2DDoubleRectangle word = Extents("Kordrax");
    EXPECT_EQ(drawer.GetSize(), GetTextBoxSize(word, CTextFormat()));
    // Only the width follows the text from here on. The 10 given below is replaced at the next
    // text change, while the height of 77 has to survive it.
    drawer.SetAutoSizeXY(true, false);
    drawer.SetSize(C2DSize(10, 77));
    source.SetValue("Kordrax!");
    EXPECT_EQ(drawer.GetSize().height, 77);
    EXPECT_EQ(drawer.GetSize().width, static_cast<int>(std::round(Extents("Kordrax!").width + 3)));
}

TEST_F(TextDrawerTests, RotatedBoxesAreTheBoundsOfTheTurnedBox)
{
    const C2DDoubleRectangle e(0, -10, 37.2, 20.6); // 40 × 24 unrotated
    CTextFormat format;
    EXPECT_EQ(GetTextBoxSize(e, format), C2DSize(40, 24));
    format.rotation = 90;
    // A quarter turn swaps the sides. The size comes from 37.2 + 3 = 40.2 and 20.6 + 3 = 23.6,
    // rounded to 40 and 24.
    EXPECT_EQ(GetTextBoxSize(e, format), C2DSize(24, 40));
    format.rotation = 180;
    EXPECT_EQ(GetTextBoxSize(e, format), C2DSize(40, 24));
    format.rotation = 45;
    // At 45 degrees both sides of the bounds are (width + height) × 0.7071, here about 45.1, which
    // rounds to 45.
    EXPECT_EQ(GetTextBoxSize(e, format), C2DSize(45, 45));
    // A rotation from a skin that is not finite draws unturned.
    format.rotation = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(GetTextBoxSize(e, format), C2DSize(40, 24));
    // A size beyond the range of int is clamped to the largest int, since converting such a double
    // directly would be undefined behaviour.
    EXPECT_EQ(GetTextBoxSize(C2DDoubleRectangle(0, 0, 1e300, 1e300), CTextFormat()).width, std::numeric_limits<int>::max());
}

TEST_F(TextDrawerTests, AlignmentsPlaceTheLineBox)
{
    Testing::SCanvas canvas(100, 60);
    IDrawSurface& s = *canvas.surface;
    s.GetFont().SelectFont(mFont.get());
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    // The extents are relative to the pen's start on the baseline, so subtracting e.x and e.y
    // turns a box corner into the pen position that puts the box there.
    const C2DDoubleRectangle e = s.GetFont().GetTextExtents("ab", kTextAsTypographicLine);
    struct SCase
    {
        int h, v;
        double x, y;
    };
    // Alignment 0 is left or top, 1 is the centre and 2 is right or bottom. By the check below,
    // the pen must end at e.width for left, at (100 + e.width) / 2 for centred and at exactly 100,
    // the right edge, for right.
    for (const SCase& c : {SCase{0, 0, -e.x, -e.y}, SCase{2, 2, 100 - e.width - e.x, 60 - e.height - e.y},
                           SCase{1, 1, (100 - e.width) / 2 - e.x, (60 - e.height) / 2 - e.y}})
    {
        CTextFormat format;
        format.horizontalAlignment = c.h;
        format.verticalAlignment = c.v;
        s.GetPath().Clear();
        // The pen ends after the text: its start is the end minus the advance.
        DrawTextInRectangle(s, "ab", C2DRectangle(0, 0, 100, 60), format, nullptr);
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        EXPECT_NEAR(x - e.width - e.x, c.x, 1e-9) << c.h;
        EXPECT_NEAR(y, c.y, 1e-9) << c.v;
    }
}

TEST_F(TextDrawerTests, RotationsTurnTheText)
{
    for (double rotation : {90.0, 180.0, 45.0})
    {
        CTextSource source;
        source.SetValue("Kordrax");
        CTextDrawer drawer(source);
        drawer.SetFont(*mFont);
        CTextFormat format;
        format.rotation = rotation;
        drawer.SetTextFormat(format);
        drawer.SetBackgroundColor(SRGBColor{255, 255, 255});
        // Read only after the font and the rotation are set, because both change the automatic
        // size. The canvas takes the same size, so the box of the turned text fills it.
        const C2DSize size = drawer.GetSize();
        Testing::SCanvas canvas(size.width, size.height);
        drawer.Draw(*canvas.surface);
        canvas.Snapshot(("rotated-" + std::to_string(static_cast<int>(rotation))).c_str());
        // Ink lies inside the box and reaches both halves of its long side.
        int first = -1, last = -1, inked = 0;
        // The text runs along the longer side, so ink is tracked by y in a tall box and by x
        // otherwise. At 45 degrees the sides are equal and x is used.
        const bool tall = size.height > size.width;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if ((canvas.At(x, y) & 0xFF) < 100)
                {
                    ++inked;
                    const int along = tall ? y : x;
                    first = first < 0 ? along : std::min(first, along);
                    last = std::max(last, along);
                }
        EXPECT_GT(inked, 40) << rotation;
        const int length = tall ? size.height : size.width;
        EXPECT_LT(first, length / 3) << rotation;
        EXPECT_GT(last, 2 * length / 3) << rotation;
    }
}

TEST_F(TextDrawerTests, FitModesShortenToTheWidth)
{
    Testing::SCanvas canvas(200, 40);
    IDrawSurface& s = *canvas.surface;
    s.GetFont().SelectFont(mFont.get());
    const auto width = [&](const char* text) {
        double w = 0, h = 0;
        s.GetFont().GetTextSize(text, kTextAsTypographicLine, w, h);
        return w;
    };
    CTextSource source;
    source.SetValue("Distortion");
    CTextDrawer drawer(source);
    drawer.SetFont(*mFont);
    drawer.SetAutoSize(false);
    drawer.SetTransparent(true);
    // The rounded width of "Distor" plus one pixel. A width of 60.3 would give 60 + 1 = 61, so six
    // letters fit with a little room and the seventh does not.
    const int available = static_cast<int>(width("Distor") + 0.5) + 1;
    drawer.SetSize(C2DSize(available, 30));
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    const auto drawnWidth = [&](int mode) {
        drawer.SetFitMode(mode);
        s.GetPath().Clear();
        s.GetPath().MoveTo(0, 0);
        // With left alignment the pen ends as far from the origin as the drawn text is wide, so
        // the returned x tells which shortened text was used.
        CTextFormat left;
        left.horizontalAlignment = 0;
        drawer.SetTextFormat(left);
        drawer.Draw(s);
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        return x;
    };
    // The shortened texts, found here by the rules themselves: drop characters from the end until
    // the rounded width fits (with "..." counted in mode 2), or ask for abbreviations one
    // character shorter each round.
    const std::string full = "Distortion";
    const auto fits = [&](const std::string& text) { return static_cast<int>(width(text.c_str()) + 0.5) <= available; };
    std::string truncated = full, ellipsis = full, abbreviated = full;
    while (!truncated.empty() && !fits(truncated))
        truncated.pop_back();
    // The full text is known not to fit, so one character goes before the first check. The dots
    // are counted while testing but appended only after the loop, and if no letter fits they
    // remain alone.
    do
        ellipsis.pop_back();
    while (!ellipsis.empty() && !fits(ellipsis + "..."));
    ellipsis += "...";
    // Each round starts again from the full text and asks for one character less than the last
    // result had. A null result becomes an empty string, which ends the loop.
    do
    {
        Core::CCharString shorter;
        Core::AbbreviateString(shorter, Core::CCharString(full.c_str()), static_cast<int>(abbreviated.size()) - 1,
                               nullptr, true);
        abbreviated = shorter.GetString() != nullptr ? shorter.GetString() : "";
    } while (!abbreviated.empty() && !fits(abbreviated));
    EXPECT_EQ(truncated, "Distor");
    struct SCase
    {
        int mode;
        std::string expected;
    };
    // Modes outside 1 to 3, such as 0, 7 and -1, leave the text whole even though it is wider than
    // the box.
    for (const SCase& c : {SCase{1, truncated}, SCase{2, ellipsis}, SCase{3, abbreviated}, SCase{0, full},
                           SCase{7, full}, SCase{-1, full}})
        EXPECT_NEAR(drawnWidth(c.mode), width(c.expected.c_str()), 1e-9) << c.mode << " " << c.expected;
    // A text that fits is drawn unchanged in every mode, without "...".
    drawer.SetSize(C2DSize(500, 30));
    for (int mode : {1, 2, 3})
        EXPECT_NEAR(drawnWidth(mode), width("Distortion"), 1.5) << mode;
}

TEST_F(TextDrawerTests, OpacityOnlyForTransparentDrawers)
{
    CTextSource source;
    source.SetValue("x");
    CTextDrawer drawer(source);
    EXPECT_FALSE(drawer.SetOpacity(0.5));
    drawer.SetTransparent(true);
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    // Created after the setup calls, so only the two setters below are counted. Setting the text
    // format redraws even when it is the format already in use, while the colour set afterwards
    // adds no redraw.
    Testing::CRedrawCounter redraws(drawer);
    drawer.SetTextFormat(drawer.GetTextFormat());
    EXPECT_EQ(redraws.count, 1);
    drawer.SetTextColor(SRGBColor{});
    EXPECT_EQ(redraws.count, 1);
}

} // namespace
} // namespace Velmor::Graphics
