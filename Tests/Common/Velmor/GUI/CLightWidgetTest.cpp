/*
 * Builds small trees of light widgets on the stack and compares what they report or paint with
 * values worked out by hand. The first tests follow an invalidated rectangle up to a recording
 * host, then child order, ownership and opacity. The pixel tests draw a tree into a cairo image
 * surface and draw the expected picture with plain cairo calls into a second one, then compare
 * samples of the two. Others count how often a buffered widget fills its bitmap, and the last runs
 * a whole tree in a host on the headless backend.
 */
#include "LightWidgetTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Velmor::GUI
{
namespace
{

using TestWidgets::CColorWidget;

/** Records what reaches the host. */
class CRecordingHost : public CWidget
{
public:
    // Keeps the rectangles in the order they arrive, so a test compares both their number and
    // their values.
    void Invalidate(const Core::C2DRectangle& rectangle) override { invalidated.push_back(rectangle); }
    bool IsVisible() const override { return true; }
    std::vector<Core::C2DRectangle> invalidated;
};

// A rectangle is given in the widget's own coordinates, moved by each parent's origin and cut to
// the parents' bounds on its way up. What reaches the host is in root coordinates, and a rectangle
// with nothing left does not reach it.
TEST(LightWidgetTest, InvalidationIsClippedUpwardAndNoneLeavesAHiddenWidget)
{
    CRecordingHost host;
    CColorWidget root("root", nullptr, {0, 0, 100, 100});
    CColorWidget panel("panel", nullptr, {20, 30, 50, 50});
    CColorWidget knob("knob", nullptr, {40, 40, 30, 30});
    root.SetHost(&host, nullptr);
    root.AddChild(panel, false, nullptr);
    panel.AddChild(knob, false, nullptr);
    int knobRedraws = 0;
    // Counts the knob's own redraw events, which are raised separately from what the host
    // receives.
    struct CCounter : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        int* count;
        void Execute(const Core::C2DRectangle&) override { ++*count; }
    } counter;
    counter.count = &knobRedraws;
    knob.GetRedrawEvent().AddListener(counter);

    // The knob's origin in the root is 20+40, 30+40 = 60, 70. It would reach to 90, 100, but the
    // panel ends at 70, 80, so 10 × 10 is left of the whole knob. The part {1, 2, 3, 4} moves to
    // 61, 72 and fits. {20, 20, 5, 5} starts at 80, 90, beyond the panel. The hidden case clears
    // the record after Show(false), so only the InvalidateAll that follows is judged. It has to be
    // last, because the knob stays hidden.
    struct
    {
        const char* name;
        std::function<void()> act;
        std::vector<Core::C2DRectangle> expected;
    } const cases[] = {
        {"whole knob, clipped by the panel", [&] { knob.InvalidateAll(); }, {{60, 70, 10, 10}}},
        {"part of the knob", [&] { knob.Invalidate({1, 2, 3, 4}); }, {{61, 72, 3, 4}}},
        {"empty rectangle", [&] { knob.Invalidate({5, 5, 0, 10}); }, {}},
        {"outside the panel", [&] { knob.Invalidate({20, 20, 5, 5}); }, {}},
        {"hidden knob", [&] { knob.Show(false); host.invalidated.clear(); knob.InvalidateAll(); }, {}},
    };
    for (const auto& c : cases)
    {
        host.invalidated.clear();
        c.act();
        EXPECT_EQ(host.invalidated, c.expected) << c.name;
    }
    EXPECT_EQ(knobRedraws, 4) << "a hidden widget still raises its own redraw event";
    // The counter is declared after the knob and is destroyed first, so it leaves the event while
    // both still exist.
    knob.GetRedrawEvent().PurgeListener(&counter);
    root.SetHost(nullptr, nullptr);
}

// The third argument of AddChild names the sibling to insert after. The order in the list is also
// the stacking order, with the front widget last.
TEST(LightWidgetTest, ChildOrderAfterAddChild)
{
    CColorWidget parent("p", nullptr, {0, 0, 10, 10});
    CColorWidget first("1", nullptr, {0, 0, 1, 1});
    CColorWidget second("2", nullptr, {0, 0, 1, 1});
    CColorWidget third("3", nullptr, {0, 0, 1, 1});
    CColorWidget stranger("s", nullptr, {0, 0, 1, 1});
    // Spells the child list as digits by comparing addresses; a child that is none of the three
    // shows as "?".
    auto order = [&] {
        std::string text;
        for (int i = 0; i < parent.GetChildCount(); ++i)
            text += parent.GetChild(i) == &first ? "1" : parent.GetChild(i) == &second ? "2" : parent.GetChild(i) == &third ? "3" : "?";
        return text;
    };
    parent.AddChild(first, false, nullptr);
    parent.AddChild(second, false, &stranger);
    EXPECT_EQ(order(), "12") << "after a widget that is no child: at the end";
    parent.AddChild(third, false, &first);
    EXPECT_EQ(order(), "132") << "after the first: second";
    // This second call passes true for owned although first is a local variable. It must be
    // removed again before the parent gets to delete the children it owns.
    parent.AddChild(first, true, nullptr);
    EXPECT_EQ(order(), "132") << "adding a child again keeps its place";
    EXPECT_TRUE(parent.RemoveChild(first)) << "and only changed its owned flag";
    EXPECT_FALSE(parent.RemoveChild(stranger));
    EXPECT_EQ(order(), "32");
    // Moves third to the end of its parent's list, which turns "32" into "23".
    third.BringToFront();
    EXPECT_EQ(order(), "23");
    parent.BringToFront(); // a root: nothing
    // Third is already a child of parent, so accepting this would close a loop that any walk up or
    // down the tree would follow forever.
    third.AddChild(parent, false, nullptr);
    EXPECT_EQ(parent.GetParent(), nullptr) << "a widget cannot go below itself";
    // The children are declared after the parent and are destroyed before it, so the list is
    // emptied while they still exist.
    parent.RemoveAllChildren();
}

// A child that is not owned must lose its parent pointer in two ways: when the parent drops its
// children, and when the parent itself is destroyed. Kept is declared outside the inner block so
// that it outlives the parent.
TEST(LightWidgetTest, ChildrenNotOwnedSurviveTheirParentWithoutALink)
{
    CRecordingHost host;
    CColorWidget kept("kept", nullptr, {5, 5, 10, 10});
    {
        CColorWidget parent("p", nullptr, {0, 0, 50, 50});
        parent.SetHost(&host, nullptr);
        parent.AddChild(kept, false, nullptr);
        // Allocated with new and handed over as owned, so the test holds no pointer to it and does
        // not delete it.
        parent.AddChild(*new CColorWidget("owned", nullptr, {0, 0, 5, 5}), true, nullptr);
        parent.RemoveAllChildren();
        EXPECT_EQ(kept.GetParent(), nullptr);
        // Linked once more so that this time the parent's destructor has to break the link, not
        // RemoveAllChildren.
        parent.AddChild(kept, false, nullptr);
        parent.SetHost(nullptr, nullptr);
    }
    EXPECT_EQ(kept.GetParent(), nullptr);
    // These calls would normally go up to the parent. With a stale pointer they would touch an
    // object that ended with the block above.
    kept.InvalidateAll(); // reaches nobody, and no freed parent
    kept.Show(false);
    kept.SetPosition({1, 1});
}

// Opacity is kept within 0 to 1, and not-a-number becomes 0. The values chosen are exact in float
// and in double, so they can be compared for equality.
TEST(LightWidgetTest, OpacityIsClampedAndTransparencyFollowsIt)
{
    CColorWidget widget("w", nullptr, {0, 0, 10, 10});
    const struct
    {
        float value;
        double stored;
    } cases[] = {{2.0f, 1.0}, {-1.0f, 0.0}, {0.25f, 0.25}, {std::nanf(""), 0.0}};
    for (const auto& c : cases)
    {
        widget.SetOpacity(c.value);
        EXPECT_EQ(widget.GetOpacity(), c.stored);
    }
    widget.SetOpacity(1.0f);
    EXPECT_FALSE(widget.IsTransparent());
    widget.SetOpacity(0.5f);
    EXPECT_TRUE(widget.IsTransparent());
    // Back to full opacity first, so that the blend mode alone decides the next answer.
    widget.SetOpacity(1.0f);
    widget.SetBlendMode(12);
    EXPECT_TRUE(widget.IsTransparent());
}

// ---- pixels

struct CPixels
{
    // Width and height are in widget units, while the image has as many device pixels as the scale
    // asks for: 80 × 60 at scale 2 gives 160 × 120. The device scale lets the same drawing
    // coordinates fill either image.
    explicit CPixels(int width, int height, double scale)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale), int(height * scale));
        cairo_surface_set_device_scale(surface, scale, scale);
    }
    ~CPixels() { cairo_surface_destroy(surface); }
    // Takes device pixels, not widget units, and they must lie inside the image. The flush is
    // needed before cairo's memory is read directly. The stride counts bytes, so the row is found
    // on a byte pointer and only then read as 32-bit pixels, which hold premultiplied colour.
    std::uint32_t At(int x, int y)
    {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    cairo_surface_t* surface;
};

// Paints the tree once onto the target without clearing it first. FlushToNative has to come before
// anyone reads the target's pixels.
void DrawThroughTree(CLightWidget& root, cairo_surface_t* target)
{
    Graphics::CCairoBitmap bitmap(target);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    root.DrawRecursive(*surface);
    surface->FlushToNative();
}

// Colours run from 0 to 255 as in the widgets' constructors, alpha from 0 to 1. Coordinates are
// root units, since the device scale of the target applies here too.
void FillReference(cairo_t* cr, double x, double y, double w, double h, int r, int g, int b, double alpha)
{
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Compares the four channels one by one and allows a difference of 1, because the two ways of
// composing may round differently: 0x80 and 0x81 match, 0x80 and 0x82 do not.
bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1)
            return false;
    return true;
}

// Each case reaches the same picture by another drawing path. Opacity on a panel with a child has
// to act on both as one group; applied to each alone, the panel would shine through the knob.
TEST(LightWidgetTest, TreesDrawLikeDirectCairoCallsAtScaleOneAndTwo)
{
    struct CCase
    {
        const char* name;
        double opacity;   // of the panel
        bool buffered;    // the panel
        bool childOpacity; // the knob at 0.5
    };
    const CCase cases[] = {
        {"direct", 1.0, false, false},
        {"leaf opacity applied by the drawer", 1.0, false, true},
        {"group opacity through a scratch bitmap", 0.5, false, false},
        {"buffered", 1.0, true, false},
        {"buffered with opacity and a translucent child", 0.6, true, true},
    };
    for (double scale : {1.0, 2.0})
    {
        for (const CCase& c : cases)
        {
            CColorWidget root("root", nullptr, {0, 0, 80, 60}, 20, 30, 40);
            CColorWidget panel("panel", nullptr, {10, 10, 50, 40}, 200, 100, 50);
            // In the root the knob starts at 10+20, 10+15 = 30, 25 and would reach x = 70. The
            // panel ends at 60, so the reference below fills a width of only 30.
            CColorWidget knob("knob", nullptr, {20, 15, 40, 10}, 50, 180, 220); // sticks out of the panel
            root.AddChild(panel, false, nullptr);
            panel.AddChild(knob, false, nullptr);
            panel.SetOpacity(float(c.opacity));
            panel.SetBuffered(c.buffered);
            if (c.childOpacity)
                knob.SetOpacity(0.5f);

            CPixels drawn(80, 60, scale);
            DrawThroughTree(root, drawn.surface);
            // Both draws go onto the same target. The root's opaque fill covers the first result,
            // otherwise a translucent panel would be blended twice and differ from the reference.
            if (c.buffered) // a second draw comes from the cache
                DrawThroughTree(root, drawn.surface);

            CPixels expected(80, 60, scale);
            cairo_t* cr = cairo_create(expected.surface);
            FillReference(cr, 0, 0, 80, 60, 20, 30, 40, 1.0);
            // Panel and knob are collected at their own alphas, and the panel's opacity is applied
            // once, when the group is painted.
            cairo_push_group(cr);
            FillReference(cr, 10, 10, 50, 40, 200, 100, 50, 1.0);
            FillReference(cr, 30, 25, 30, 10, 50, 180, 220, c.childOpacity ? 0.5 : 1.0);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, c.opacity);
            cairo_destroy(cr);

            // The loops run over device pixels and take every third one in both directions, so at
            // scale 2 they cover 160 × 120.
            for (int y = 0; y < int(60 * scale); y += 3)
                for (int x = 0; x < int(80 * scale); x += 3)
                {
                    ASSERT_TRUE(Near(drawn.At(x, y), expected.At(x, y)))
                        << c.name << " at scale " << scale << ", pixel " << x << "," << y << ": " << std::hex << drawn.At(x, y)
                        << " against " << expected.At(x, y);
                }
            if (c.buffered)
            {
                // Two draws with a count of 1 show that the second one took the panel from its
                // bitmap.
                EXPECT_EQ(panel.GetBitmapDrawCount(), 1) << c.name;
            }
        }
    }
}

TEST(LightWidgetTest, BlendModesComposeTheWholeGroupLikeDirectCairoCalls)
{
    // Blend modes are cairo operators. A panel with children is drawn as one group and then
    // blended onto what lies beneath; a leaf is blended directly.
    struct CCase
    {
        const char* name;
        cairo_operator_t mode;
        double opacity;
        bool withChild;
    };
    const CCase cases[] = {
        {"multiply group", CAIRO_OPERATOR_MULTIPLY, 1.0, true},
        {"screen group", CAIRO_OPERATOR_SCREEN, 1.0, true},
        {"difference group", CAIRO_OPERATOR_DIFFERENCE, 1.0, true},
        {"multiply group at 0.6", CAIRO_OPERATOR_MULTIPLY, 0.6, true},
        {"multiply leaf", CAIRO_OPERATOR_MULTIPLY, 1.0, false},
    };
    for (double scale : {1.0, 2.0})
    {
        for (const CCase& c : cases)
        {
            CColorWidget root("root", nullptr, {0, 0, 80, 60}, 90, 160, 220);
            // Lies under part of the panel, from y = 20 to 40, so the panel is blended onto two
            // different colours.
            CColorWidget stripe("stripe", nullptr, {0, 20, 80, 20}, 240, 200, 40);
            CColorWidget panel("panel", nullptr, {10, 10, 50, 40}, 200, 100, 50);
            CColorWidget knob("knob", nullptr, {20, 15, 40, 10}, 50, 180, 220); // sticks out of the panel
            root.AddChild(stripe, false, nullptr);
            root.AddChild(panel, false, nullptr);
            if (c.withChild)
                panel.AddChild(knob, false, nullptr);
            panel.SetBlendMode(c.mode);
            panel.SetOpacity(float(c.opacity));

            CPixels drawn(80, 60, scale);
            DrawThroughTree(root, drawn.surface);
            // A bitmap aside is needed when there is a child or the opacity is below 1. The
            // multiply leaf at full opacity has neither and is drawn straight onto the target.
            EXPECT_EQ(panel.DrewOffscreen(), c.withChild || c.opacity < 1.0) << c.name;

            CPixels expected(80, 60, scale);
            cairo_t* cr = cairo_create(expected.surface);
            FillReference(cr, 0, 0, 80, 60, 90, 160, 220, 1.0);
            FillReference(cr, 0, 20, 80, 20, 240, 200, 40, 1.0);
            // The clip stands for the panel's bounds, so here the knob may be filled at its full
            // width of 40 and is cut at x = 60.
            cairo_rectangle(cr, 10, 10, 50, 40);
            cairo_clip(cr);
            cairo_push_group(cr);
            FillReference(cr, 10, 10, 50, 40, 200, 100, 50, 1.0);
            if (c.withChild)
                FillReference(cr, 30, 25, 40, 10, 50, 180, 220, 1.0);
            cairo_pop_group_to_source(cr);
            // Set after the pop, because the fills inside the group must be drawn normally and
            // only the finished group is blended. Set inside the group, it would be undone by the
            // pop, which restores the earlier state.
            cairo_set_operator(cr, c.mode);
            cairo_paint_with_alpha(cr, c.opacity);
            cairo_destroy(cr);

            // Written only when the variable names a folder; the comparison below does not depend
            // on it.
            if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr && scale == 2.0 && c.mode == CAIRO_OPERATOR_DIFFERENCE)
                cairo_surface_write_to_png(drawn.surface, (std::string(folder) + "/blend-difference.png").c_str());
            for (int y = 0; y < int(60 * scale); y += 3)
                for (int x = 0; x < int(80 * scale); x += 3)
                {
                    ASSERT_TRUE(Near(drawn.At(x, y), expected.At(x, y)))
                        << c.name << " at scale " << scale << ", pixel " << x << "," << y << ": " << std::hex << drawn.At(x, y)
                        << " against " << expected.At(x, y);
                }
        }
    }
}

// The bitmap is filled again in two cases: when something inside the widget was invalidated, here
// its child, and when the device scale no longer fits. Plain repeated draws leave the count alone.
TEST(LightWidgetTest, BufferedWidgetRedrawsItsBitmapOnlyWhenInvalidated)
{
    CColorWidget root("root", nullptr, {0, 0, 40, 40});
    CColorWidget panel("panel", nullptr, {0, 0, 40, 40});
    CColorWidget knob("knob", nullptr, {5, 5, 10, 10});
    root.AddChild(panel, false, nullptr);
    panel.AddChild(knob, false, nullptr);
    panel.SetBuffered(true);
    CPixels pixels(40, 40, 1.0);
    DrawThroughTree(root, pixels.surface);
    DrawThroughTree(root, pixels.surface);
    EXPECT_EQ(panel.GetBitmapDrawCount(), 1);
    knob.InvalidateAll();
    DrawThroughTree(root, pixels.surface);
    EXPECT_EQ(panel.GetBitmapDrawCount(), 2);
    CPixels doubled(40, 40, 2.0); // a new device scale gives a new bitmap
    DrawThroughTree(root, doubled.surface);
    EXPECT_EQ(panel.GetBitmapDrawCount(), 3);
}

// A widget too large for a bitmap ignores its buffered flag and still has to appear at full size.
TEST(LightWidgetTest, BufferedWidgetBeyondTheBitmapBoundIsDrawnDirectly)
{
    // 9000 × 2 at device scale 2 is 18,000 pixels wide: more than a bitmap may be.
    CColorWidget root("root", nullptr, {0, 0, 9000, 2}, 10, 20, 30);
    CColorWidget strip("strip", nullptr, {0, 0, 9000, 2}, 250, 0, 0);
    root.AddChild(strip, false, nullptr);
    strip.SetBuffered(true);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 18000, 4);
    cairo_surface_set_device_scale(target, 2, 2);
    DrawThroughTree(root, target);
    EXPECT_FALSE(strip.DrewOffscreen());
    cairo_surface_flush(target);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target));
    // The last pixel of the first row, in opaque 250, 0, 0 (0xFA is 250), shows that the strip was
    // painted to its far end.
    EXPECT_EQ(pixels[17999], 0xFFFA0000u);
    cairo_surface_destroy(target);

    CPixels small(100, 2, 2.0);
    // Now 200 × 4 device pixels. The flag was not set again, so the size is judged at each draw
    // and falling back once does not switch buffering off.
    strip.SetSize({100, 2});
    DrawThroughTree(root, small.surface);
    EXPECT_TRUE(strip.DrewOffscreen());
}

// The first redraw paints everything, the second finds nothing to do, and the third presents only
// the area of the one invalidated widget.
TEST(LightWidgetTest, HostDrawsOnlyTheDirtyAreaAndWritesAScreenshot)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    auto* root = new CColorWidget("root", nullptr, {0, 0, 240, 120}, 24, 26, 32);
    auto* knobA = new CColorWidget("a", nullptr, {20, 20, 80, 80}, 220, 120, 30);
    auto* knobB = new CColorWidget("b", nullptr, {140, 20, 80, 80}, 40, 150, 220);
    auto* dot = new CColorWidget("dot", nullptr, {30, 30, 20, 20}, 250, 250, 250);
    // The children are handed over as owned, which is why this test deletes none of them.
    root->AddChild(*knobA, true, nullptr);
    root->AddChild(*knobB, true, nullptr);
    knobB->AddChild(*dot, true, nullptr);
    knobB->SetOpacity(0.7f);
    CLightWidgetAdapter host(backend, root, true);
    ASSERT_TRUE(host.Create({0, 0}));
    EXPECT_TRUE(host.Redraw());
    EXPECT_FALSE(host.Redraw()) << "nothing dirty";
    dot->InvalidateAll();
    // The dot lies at 140+30, 20+30 = 170, 50 in the root.
    EXPECT_EQ(host.GetDirtyRectangle(), Core::C2DRectangle(170, 50, 20, 20));
    EXPECT_TRUE(host.Redraw());
    const auto& presented = backend.FindWindow(host.GetWindow())->presented;
    // Three redraws but two presentations: the one that returned false presented nothing.
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[1].x, 170);
    EXPECT_EQ(presented[1].width, 20);
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        Private::WriteBackBufferToPNGFile(backend, host.GetWindow(), (std::string(folder) + "/light-widgets.png").c_str());
}

} // namespace
} // namespace Velmor::GUI
