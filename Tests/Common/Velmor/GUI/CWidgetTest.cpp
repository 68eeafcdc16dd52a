/*
 * Checks the widget tree and the window that shows it: hit testing, collecting and merging dirty
 * areas, painting, opacity, focus and the routing of input. Most tests work on one small tree of
 * coloured, overlapping widgets, whose coordinates give the expected numbers. Invalidations rise
 * from a widget to its window, clipped on the way, and Redraw then paints and empties the
 * collected list. Input goes the other way, from the backend through the window to one widget.
 * Painted results are read from the back buffer, while focus and input are compared as text logs.
 */
#include "Velmor/GUI/CWidget.h"

#include "BackBufferTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

/** A widget filled with one colour that counts its draws. */
class CFillWidget : public CWidget
{
public:
    // The colour doubles as the widget's name in the focus log, so widgets that share a log need
    // different colours.
    CFillWidget(Core::C2DRectangle frame, std::uint8_t r, std::uint8_t g, std::uint8_t b) : mR(r), mG(g), mB(b) { SetFrame(frame); }
    void OnDraw(Graphics::IDrawSurface& surface) override
    {
        ++draws;
        // Colours are given to the source as fractions, so a byte of 128 becomes 128 / 255.
        surface.GetSource().SetRGB(mR / 255.0, mG / 255.0, mB / 255.0);
        surface.GetPath().Clear();
        // Drawn from (0, 0), because a widget paints in its own coordinates whatever its place in
        // the parent.
        surface.GetPath().Rectangle(0, 0, GetFrame().GetWidth(), GetFrame().GetHeight());
        surface.FillPath();
    }
    // Lets a test make the widget decline points that lie inside its frame.
    bool AcceptsMouseAt(Core::C2DPoint) override { return acceptsMouse; }
    void OnFocusChanged(bool focus) override
    {
        // Writes + for a gain and - for a loss, then the colour: the red widget gaining the focus
        // gives "+255,0,0". Written before the callback runs, so focus changes made by the
        // callback come later in the log.
        if (log != nullptr)
            log->push_back(std::string(focus ? "+" : "-") + std::to_string(mR) + "," + std::to_string(mG) + "," + std::to_string(mB));
        if (onFocus)
            onFocus(focus);
    }
    std::vector<std::string>* log = nullptr;
    std::function<void(bool)> onFocus;
    int draws = 0;
    bool acceptsMouse = true;

private:
    std::uint8_t mR, mG, mB;
};

using TestSupport::PixelAt;

// Builds a pixel as the back buffer holds it, with alpha in the top byte: Opaque(255, 0, 0) is
// 0xffff0000.
constexpr std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

/** root 200×120 grey; A (10,10 80×60) red with a child C (20,20 100×100) blue, clipped by A;
    B (60,40 100×60) green, above A. */
struct CTree
{
    // Order matters: b is added after a and so lies above it. The window is built here but not
    // created; a test that needs a native window calls Create itself.
    CTree()
    {
        root.AddChild(a);
        root.AddChild(b);
        a.AddChild(c);
        window = std::make_unique<CWidgetWindow>(backend, root);
    }
    CHeadlessBackend backend;
    CFillWidget root{{0, 0, 200, 120}, 128, 128, 128};
    CFillWidget a{{10, 10, 80, 60}, 255, 0, 0};
    CFillWidget b{{60, 40, 100, 60}, 0, 255, 0};
    CFillWidget c{{20, 20, 100, 100}, 0, 0, 255};
    // The last member, so it is destroyed before the widgets and the backend it refers to.
    std::unique_ptr<CWidgetWindow> window;
};

// The search prefers the topmost child, goes down into it and falls back to the parent. It needs
// no native window.
TEST(WidgetTest, HitTestsInZOrder)
{
    CTree t;
    struct CCase
    {
        const char* name;
        int x, y;
        const char* expected;
    };
    // In root coordinates C starts at (30, 30) and would reach (130, 130), but A ends at (90, 70),
    // so (50, 80) misses both. Left and top edges are inside and right and bottom ones outside: B
    // spans 60 to 160, so x = 160 is the root's.
    const CCase cases[] = {
        {"the root alone", 5, 5, "root"},
        {"A's top-left edge belongs to A", 10, 10, "a"},
        {"C inside A", 35, 35, "c"},
        {"C is clipped by A: its part outside A is not hit", 50, 80, "root"},
        {"B lies above A and C", 70, 50, "b"},
        {"the right edge of B is outside", 160, 50, "root"},
        {"outside the root", 200, 5, "none"},
    };
    auto name = [&t](CWidget* w) -> std::string {
        return w == &t.root ? "root" : w == &t.a ? "a" : w == &t.b ? "b" : w == &t.c ? "c" : w == nullptr ? "none" : "?";
    };
    for (const CCase& test : cases)
        EXPECT_EQ(name(t.root.FindWidgetAt(Core::C2DPoint(test.x, test.y))), test.expected) << test.name;

    // With B declining, (70, 50) falls to C below it, and not to the root that B and A share as
    // parent.
    t.b.acceptsMouse = false;
    EXPECT_EQ(name(t.root.FindWidgetAt(Core::C2DPoint(70, 50))), "c") << "a widget that declines lets the point through";
    t.b.acceptsMouse = true;
    // C itself is still marked as shown; the hidden ancestor is what takes it out of the search.
    t.a.Show(false);
    EXPECT_EQ(name(t.root.FindWidgetAt(Core::C2DPoint(35, 35))), "root") << "a hidden widget and its children are not hit";
}

// Areas far apart stay apart (two meters at a window's two ends are not the window), edge to edge
// they merge only where that paints nothing more, and past the bound the list stays short while
// covering everything asked for.
TEST(WidgetTest, DirtyRectanglesMergeOnlyWhereItCostsNothingAndStayBounded)
{
    struct CCase
    {
        const char* name;
        std::vector<Core::C2DRectangle> invalidated;
        std::vector<Core::C2DRectangle> dirty;
    };
    // Side by side, two areas of 100 pixels fill their common box of 200, so merging is free.
    // Corner to corner the box would be 400 for the same 200, so they stay apart. Overlapping
    // areas are merged even though the 15 by 15 box covers more than both, or the shared part
    // would be painted twice.
    const CCase cases[] = {
        {"far apart", {{0, 0, 10, 10}, {150, 100, 10, 10}}, {{0, 0, 10, 10}, {150, 100, 10, 10}}},
        {"side by side, one rectangle", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {"corner to corner", {{0, 0, 10, 10}, {10, 10, 10, 10}}, {{0, 0, 10, 10}, {10, 10, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"one inside another", {{0, 0, 50, 50}, {5, 5, 10, 10}}, {{0, 0, 50, 50}}},
    };
    CTree t;
    ASSERT_TRUE(t.window->Create(Core::C2DPoint(0, 0)));
    for (const CCase& test : cases)
    {
        // Empties the list. It starts with the whole window after Create, and with the previous
        // case's areas later on.
        t.window->Redraw();
        for (const Core::C2DRectangle& rect : test.invalidated)
            t.root.Invalidate(rect);
        EXPECT_EQ(t.window->GetDirtyRectangles(), test.dirty) << test.name;
    }

    t.window->Redraw();
    std::vector<Core::C2DRectangle> asked;
    // Forty 3 by 3 areas in ten columns 20 apart and four rows 30 apart; number 37 is at (140,
    // 90). None touch, so nothing but the bound makes the list shorter.
    for (int i = 0; i < 40; ++i)
        asked.emplace_back((i % 10) * 20, (i / 10) * 30, 3, 3);
    for (const Core::C2DRectangle& rect : asked)
        t.root.Invalidate(rect);
    const std::vector<Core::C2DRectangle>& dirty = t.window->GetDirtyRectangles();
    EXPECT_LE(dirty.size(), CWidgetWindow::kMaxDirtyRectangles);
    // Each area must lie within a single dirty rectangle, which is what intersecting it and
    // getting it back unchanged shows.
    for (const Core::C2DRectangle& rect : asked)
        EXPECT_TRUE(std::any_of(dirty.begin(), dirty.end(), [&rect](const Core::C2DRectangle& d) {
            return d.Intersect(rect) == rect;
        })) << rect.GetX() << ", " << rect.GetY();
    for (std::size_t i = 0; i < dirty.size(); ++i)
        for (std::size_t j = i + 1; j < dirty.size(); ++j)
        {
            const Core::C2DRectangle both = dirty[i].Intersect(dirty[j]);
            // Rectangles may share an edge, so just an overlap with both width and height counts.
            EXPECT_FALSE(both.GetWidth() > 0 && both.GetHeight() > 0) << "nothing is painted twice";
        }
}

// An invalidated area is moved into the parent's coordinates and cut to each frame on its way to
// the root. The window therefore never collects more than could be seen.
TEST(WidgetTest, InvalidationClippedUpwardIntoDirtyRectangles)
{
    CTree t;
    EXPECT_TRUE(t.window->GetDirtyRectangles().empty()) << "no window yet";
    ASSERT_TRUE(t.window->Create(Core::C2DPoint(0, 0)));
    // A new window has painted nothing yet, so the whole root is dirty from the start.
    ASSERT_EQ(t.window->GetDirtyRectangles().size(), 1u);
    EXPECT_EQ(t.window->GetDirtyRectangles()[0], Core::C2DRectangle(0, 0, 200, 120));
    EXPECT_TRUE(t.window->Redraw());
    EXPECT_FALSE(t.window->Redraw()) << "nothing dirty";

    t.c.InvalidateAll();
    ASSERT_EQ(t.window->GetDirtyRectangles().size(), 1u);
    // C covers 30 to 130 both ways and A ends at (90, 70), which leaves 60 by 40 at (30, 30).
    EXPECT_EQ(t.window->GetDirtyRectangles()[0], Core::C2DRectangle(30, 30, 60, 40)) << "clipped by A";

    // B starts at (60, 40), so this is 150 to 170 by 90 to 110 in the root; B ends at (160, 100),
    // which leaves 10 by 10.
    t.b.Invalidate(Core::C2DRectangle(90, 50, 20, 20));
    ASSERT_EQ(t.window->GetDirtyRectangles().size(), 2u) << "apart from the first";
    EXPECT_EQ(t.window->GetDirtyRectangles()[1], Core::C2DRectangle(150, 90, 10, 10)) << "clipped by B";
    // Spans 85 to 155 by 65 to 95 and so overlaps the end of the first area at (90, 70) and the
    // start of the second at (150, 90). The box around all three runs from (30, 30) to (160, 100).
    t.root.Invalidate(Core::C2DRectangle(85, 65, 70, 30));
    ASSERT_EQ(t.window->GetDirtyRectangles().size(), 1u) << "a rectangle touching both merges them";
    EXPECT_EQ(t.window->GetDirtyRectangles()[0], Core::C2DRectangle(30, 30, 130, 70));
    t.window->Redraw();

    t.a.Show(false);
    ASSERT_EQ(t.window->GetDirtyRectangles().size(), 1u);
    EXPECT_EQ(t.window->GetDirtyRectangles()[0], Core::C2DRectangle(10, 10, 80, 60)) << "hiding uncovers the frame";
    t.window->Redraw();
    // C is shown, but its parent A is hidden, and that is enough to stop the area on its way up.
    t.c.InvalidateAll();
    EXPECT_TRUE(t.window->GetDirtyRectangles().empty()) << "none from a hidden widget";

    t.a.Show(true);
    t.window->Redraw();
    // Both the uncovered old frame and the new one need painting. The old runs from (60, 40) to
    // (160, 100) and the new from (100, 10) to (150, 60), so the box around them is 100 by 90 at
    // (60, 10).
    t.b.SetFrame(Core::C2DRectangle(100, 10, 50, 50));
    EXPECT_EQ(t.window->GetDirtyRectangles().size(), 1u) << "old and new frames touch: one rectangle";
    EXPECT_EQ(t.window->GetDirtyRectangles()[0], Core::C2DRectangle(60, 10, 100, 90));
}

// Reads single pixels to show what was painted, and draw counts and the backend's records to show
// what was left alone.
TEST(WidgetTest, RedrawPaintsOnlyTheDirtyRectangles)
{
    CTree t;
    ASSERT_TRUE(t.window->Create(Core::C2DPoint(0, 0)));
    ASSERT_TRUE(t.window->Redraw());
    cairo_surface_t* buffer = t.backend.GetBackBuffer(t.window->GetWindow());
    ASSERT_NE(buffer, nullptr);
    struct CCase
    {
        int x, y;
        std::uint32_t expected;
    };
    // The points sit at borders where possible: (89, 45) is A's last column, where B covers C,
    // (159, 99) is B's last pixel and (160, 100) the first one past its corner.
    const CCase full[] = {
        {5, 5, Opaque(128, 128, 128)}, {15, 15, Opaque(255, 0, 0)}, {35, 35, Opaque(0, 0, 255)},
        {89, 45, Opaque(0, 255, 0)},   {95, 105, Opaque(128, 128, 128)}, {159, 99, Opaque(0, 255, 0)},
        {160, 100, Opaque(128, 128, 128)},
    };
    for (const CCase& test : full)
        EXPECT_EQ(PixelAt(buffer, test.x, test.y), test.expected) << test.x << "," << test.y;
    // Writes an image for viewing when the variable names a folder; the checks do not depend on
    // it.
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        Private::WriteBackBufferToPNGFile(t.backend, t.window->GetWindow(), (std::string(folder) + "/widgets.png").c_str());

    // Without an invalidation, a change is not painted; B's redraw shows it in B's frame only.
    const int drawsOfA = t.a.draws;
    // Hiding B dirties the frame it leaves, 60 to 160 by 40 to 100. A reaches into that area and
    // is drawn once more, and C shows again at (89, 45).
    t.b.Show(false);
    t.window->Redraw();
    EXPECT_EQ(PixelAt(buffer, 89, 45), Opaque(0, 0, 255)) << "C shows where B was";
    EXPECT_EQ(PixelAt(buffer, 120, 80), Opaque(128, 128, 128));
    // An area of the root alone: A ends at x = 90, and B is hidden. Neither A nor C may be drawn
    // for it, so A's total stays at one more than before.
    t.root.Invalidate(Core::C2DRectangle(150, 5, 10, 10));
    const int drawsOfC = t.c.draws;
    t.window->Redraw();
    EXPECT_EQ(t.c.draws, drawsOfC) << "a child clipped away entirely is not drawn";
    EXPECT_EQ(t.a.draws, drawsOfA + 1);
    // The backend's list of presented rectangles; the last one has to be the small area and not
    // the window.
    const auto& presented = t.backend.FindWindow(t.window->GetWindow())->presented;
    ASSERT_FALSE(presented.empty());
    EXPECT_EQ(presented.back().x, 150);
    EXPECT_EQ(presented.back().width, 10);
}

// Visits direct children from back to front, or in reverse with Last and Previous. C is a
// grandchild and does not appear.
TEST(WidgetTest, ChildIteratorWalksBothWays)
{
    CTree t;
    CFillWidget x({0, 0, 5, 5}, 1, 2, 3);
    t.root.AddChild(x);
    std::vector<CWidget*> seen;
    // Points at nothing until First or Last is called, so a loop without either would end at once.
    CWidgetIterator it(t.root);
    EXPECT_TRUE(it.IsDone()) << "before First";
    for (it.First(); !it.IsDone(); it.Next())
        seen.push_back(it.GetItem());
    EXPECT_EQ(seen, (std::vector<CWidget*>{&t.a, &t.b, &x}));
    seen.clear();
    for (it.Last(); !it.IsDone(); it.Previous())
        seen.push_back(it.GetItem());
    EXPECT_EQ(seen, (std::vector<CWidget*>{&x, &t.b, &t.a}));
    it.First();
    // Ends a walk halfway: First had put the iterator on a child, and after Close it is done.
    it.Close();
    EXPECT_TRUE(it.IsDone());
    CWidgetIterator none(t.c);
    none.First();
    EXPECT_TRUE(none.IsDone()) << "no children";
}

// A widget and its children are drawn together at full strength, and the result is faded once.
// Otherwise the parent would shine through its children.
TEST(WidgetTest, TranslucentWidgetsFadeAsAGroup)
{
    CTree t;
    ASSERT_TRUE(t.window->Create(Core::C2DPoint(0, 0)));
    t.a.SetOpacity(0.5);
    t.b.SetOpacity(-3.0);
    EXPECT_EQ(t.b.GetOpacity(), 0.0) << "clamped";
    ASSERT_TRUE(t.window->Redraw());
    cairo_surface_t* buffer = t.backend.GetBackBuffer(t.window->GetWindow());
    // Allows each channel, alpha included, to be off by 1, since half of an odd sum is rounded:
    // (255 + 128) / 2 is 191.5.
    auto near = [](std::uint32_t pixel, std::uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int d = int((pixel >> shift) & 0xff) - int((expected >> shift) & 0xff);
            if (d < -1 || d > 1)
                return false;
        }
        return true;
    };
    // Half red over grey, and half blue (C covers its part of A entirely) over grey.
    EXPECT_TRUE(near(PixelAt(buffer, 15, 15), Opaque(192, 64, 64))) << std::hex << PixelAt(buffer, 15, 15);
    // Fading one by one would lay half of C's blue over A's already faded (192, 64, 64) and give
    // about (96, 32, 160), so this point tells the two ways apart.
    EXPECT_TRUE(near(PixelAt(buffer, 35, 35), Opaque(64, 64, 192))) << std::hex << PixelAt(buffer, 35, 35);
    // Inside B but outside A, so the root's plain grey shows that B, at opacity 0, added nothing.
    EXPECT_EQ(PixelAt(buffer, 120, 80), Opaque(128, 128, 128)) << "an invisible widget is not drawn";
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        Private::WriteBackBufferToPNGFile(t.backend, t.window->GetWindow(), (std::string(folder) + "/widgets-translucent.png").c_str());
}

// Neither a parent nor a child owns the other. Whichever dies first has to remove the link on the
// other side, as the survivor goes on being used.
TEST(WidgetTest, TreeLinksOutliveTheirWidgets)
{
    CTree t;
    {
        CFillWidget parent({0, 0, 50, 50}, 1, 2, 3);
        // C still belongs to A here. AddChild takes it out of the old parent, so a widget has one
        // parent at a time.
        parent.AddChild(t.c);
        EXPECT_EQ(t.c.GetParent(), &parent);
        EXPECT_TRUE(t.a.GetChildren().empty()) << "moved from A";
    }
    EXPECT_EQ(t.c.GetParent(), nullptr) << "the dead parent is forgotten";
    // C is without a parent now, so the area has no window to go to, and the call must end there.
    t.c.InvalidateAll();
    {
        CFillWidget child({0, 0, 5, 5}, 1, 2, 3);
        t.root.AddChild(child);
        EXPECT_EQ(t.root.GetChildren().back(), &child) << "added on top";
    }
    EXPECT_EQ(t.root.GetChildren().size(), 2u) << "a dead child leaves its parent";
    // Without a parent C is its own root, so the point comes back unchanged; C's own place at (20,
    // 20) is not added.
    EXPECT_EQ(t.c.ToRoot(Core::C2DPoint(1, 2)), Core::C2DPoint(1, 2));
    EXPECT_EQ(t.c.IsVisible(), true);
}

// The first responder is the window's one focused widget. Each case checks who holds the focus at
// the end and, through a log shared by all widgets, in which order it was lost and gained.
TEST(WidgetTest, FirstResponder)
{
    struct CCase
    {
        const char* name;
        std::function<void(CTree&)> act;
        const char* responder;
        const char* log;
    };
    // Losing comes before gaining, so a move logs the old widget's minus first. Whatever makes the
    // holder unable to receive input, such as hiding an ancestor, disabling it or removing its
    // subtree, also takes the focus from it.
    const std::vector<CCase> cases = {
        {"a widget that can take the focus", [](CTree& t) { EXPECT_TRUE(t.a.Focus()); }, "a", "+255,0,0"},
        {"one that cannot is refused", [](CTree& t) { t.a.Focus(); t.b.SetCanTakeFocus(false); EXPECT_FALSE(t.b.Focus()); },
         "a", "+255,0,0"},
        {"moving the focus resigns first", [](CTree& t) { t.a.Focus(); t.c.Focus(); }, "c", "+255,0,0 -255,0,0 +0,0,255"},
        {"hiding an ancestor resigns", [](CTree& t) { t.c.Focus(); t.a.Show(false); }, "none", "+0,0,255 -0,0,255"},
        {"a hidden widget is refused", [](CTree& t) { t.a.Show(false); EXPECT_FALSE(t.c.Focus()); }, "none", ""},
        {"disabling resigns, a disabled widget is refused",
         [](CTree& t) { t.b.Focus(); t.b.SetEnabled(false); EXPECT_FALSE(t.b.Focus()); }, "none", "+0,255,0 -0,255,0"},
        {"removing the subtree resigns", [](CTree& t) { t.c.Focus(); t.root.RemoveChild(t.a); EXPECT_FALSE(t.c.Focus()); },
         "none", "+0,0,255 -0,0,255"},
        {"null resigns", [](CTree& t) { t.b.Focus(); t.window->MakeFirstResponder(nullptr); }, "none", "+0,255,0 -0,255,0"},
        {"a handler that takes the focus elsewhere while resigning wins",
         [](CTree& t) {
             t.a.Focus();
             // A resigns because C asked for the focus, and its handler gives it to B in the
             // meantime. The later choice stands: C's request reports failure, and C never hears
             // of a gain or a loss.
             t.a.onFocus = [&t](bool focus) {
                 if (!focus)
                     t.window->MakeFirstResponder(&t.b);
             };
             EXPECT_FALSE(t.c.Focus());
         },
         "b", "+255,0,0 -255,0,0 +0,255,0"},
    };
    for (const CCase& test : cases)
    {
        CTree t;
        std::vector<std::string> log;
        for (CFillWidget* w : {&t.root, &t.a, &t.b, &t.c})
        {
            // Set for all before the act, so a case about a widget that cannot take the focus has
            // to switch it off itself.
            w->SetCanTakeFocus(true);
            w->log = &log;
        }
        test.act(t);
        CWidget* responder = t.window->GetFirstResponder();
        const std::string name = responder == &t.a ? "a" : responder == &t.b ? "b" : responder == &t.c ? "c" : responder == nullptr ? "none" : "?";
        EXPECT_EQ(name, test.responder) << test.name;
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(joined, test.log) << test.name;
        for (CFillWidget* w : {&t.root, &t.a, &t.b, &t.c})
        {
            // The widget's own answer must agree with the window's, and at most one widget may say
            // yes.
            EXPECT_EQ(w->HasFocus(), w == responder) << test.name;
            // Cleared before the tree is torn down, so a focus change on the way can no longer run
            // a handler that moves the focus.
            w->onFocus = nullptr;
        }
    }
}

// The window holds pointers to its first responder and its root without owning them, so both may
// die first and have to be forgotten.
TEST(WidgetTest, DyingWidgetsLeaveTheWindowSound)
{
    CTree t;
    {
        CFillWidget child({0, 0, 5, 5}, 1, 2, 3);
        child.SetCanTakeFocus(true);
        t.b.AddChild(child);
        ASSERT_TRUE(child.Focus());
    }
    EXPECT_EQ(t.window->GetFirstResponder(), nullptr) << "a dead first responder is forgotten";
    auto root = std::make_unique<CFillWidget>(Core::C2DRectangle(0, 0, 20, 20), 1, 1, 1);
    CWidgetWindow window(t.backend, *root);
    ASSERT_TRUE(window.Create(Core::C2DPoint(0, 0)));
    // The window was created and is dirty at this point, so Redraw would have work to do if the
    // root were still there.
    root.reset();
    EXPECT_FALSE(window.Redraw()) << "the window outlives its root and draws nothing";
    // A belongs to the other window's tree, and this window has no tree left to hold a first
    // responder.
    EXPECT_FALSE(window.MakeFirstResponder(&t.a));
}

/** Writes down the mouse and key input a widget receives. */
class CLoggingWidget : public CFillWidget, public CMouseTarget, public CKeyboardTarget
{
public:
    CLoggingWidget(std::string name, std::vector<std::string>& log, Core::C2DRectangle frame)
        : CFillWidget(frame, 10, 20, 30), mName(std::move(name)), mLog(log)
    {
    }
    // The widget is its own mouse and keyboard target, which is how input sent to the window ends
    // in the overrides below.
    IMouseTarget* GetMouseTarget() override { return this; }
    IKeyboardTarget* GetKeyboardTarget() override { return this; }
    void OnLeftButtonDown(IMouseEvent& e) override { Write("ldown", &e); }
    void OnLeftButtonUp(IMouseEvent& e) override { Write("lup", &e); }
    void OnLeftClick(IMouseEvent&) override { Write("lclick", nullptr); }
    void OnMouseEnter(IMouseEvent&) override { Write("enter", nullptr); }
    void OnMouseLeave(IEvent&) override { Write("leave", nullptr); }
    void OnKeyDown(IKeyEvent&) override { Write("key", nullptr); }
    // Claims each key it is offered, so a key that reaches the widget goes no further.
    bool HandlesKey(IKeyEvent&) override { return true; }
    // Runs after a left press has been logged, and may delete the widget.
    std::function<void()> onDown;

private:
    // Writes "name.what", with "@x,y" in the widget's coordinates when an event is given. The
    // callback comes last because it may delete this widget; no member may be used after it.
    void Write(const char* what, IMouseEvent* e)
    {
        std::string entry = mName + "." + what;
        if (e != nullptr)
            entry += "@" + std::to_string(e->GetPosition().x) + "," + std::to_string(e->GetPosition().y);
        mLog.push_back(entry);
        if (onDown && std::string(what) == "ldown")
            onDown();
    }
    std::string mName;
    std::vector<std::string>& mLog;
};

// Sends raw input to the window and compares which widgets hear of it, in which order and at which
// coordinates. Two further parts cover exposure and resizing, and a key that nobody takes.
TEST(WidgetTest, InputRouting)
{
    using Private::EBackendInput;
    struct CScene
    {
        CScene()
        {
            root.AddChild(a);
            root.AddChild(b);
            a.AddChild(c);
            b.SetCanTakeFocus(true);
            EXPECT_TRUE(window.Create(Core::C2DPoint(0, 0)));
        }
        // Fills in the window, a button number for presses and releases, and -1 for other kinds.
        void Send(EBackendInput kind, int x, int y, std::uint32_t buttons = 0)
        {
            Private::SBackendInput input;
            input.kind = kind;
            input.window = window.GetWindow();
            input.x = x;
            input.y = y;
            input.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
            input.buttons = buttons;
            // Each input comes a full second after the one before, which keeps separate clicks far
            // apart in time.
            input.timeMs = time += 1000;
            backend.Send(input);
        }
        // Comes before the widgets because they keep a reference to it, and so it also outlives
        // them.
        std::vector<std::string> log;
        CHeadlessBackend backend;
        CLoggingWidget root{"R", log, {0, 0, 200, 120}};
        CLoggingWidget a{"A", log, {10, 10, 80, 60}};
        CLoggingWidget b{"B", log, {60, 40, 100, 60}};
        CLoggingWidget c{"C", log, {20, 20, 100, 100}};
        CWidgetWindow window{backend, root};
        std::int64_t time = 0;
    };
    struct CCase
    {
        const char* name;
        std::function<void(CScene&)> act;
        const char* expected;
    };
    // In the first case C starts at (30, 30), so (35, 36) is heard as (5, 6). At (70, 50) A, B and
    // C all lie under the mouse, and B, the topmost, gets it until it is hidden; the next motion
    // then enters C.
    const std::vector<CCase> cases = {
        {"a click in the widget's coordinates", [](CScene& s) { s.Send(EBackendInput::kButtonDown, 35, 36); s.Send(EBackendInput::kButtonUp, 35, 36); },
         "C.ldown@5,6 C.lup@5,6 C.lclick"},
        {"moving from A onto B above it leaves A",
         [](CScene& s) { s.Send(EBackendInput::kMotion, 15, 15); s.Send(EBackendInput::kMotion, 70, 50); s.Send(EBackendInput::kLeave, 0, 0); },
         "A.enter A.leave B.enter B.leave"},
        {"a press holds the mouse until released, and the release outside is still its click",
         [](CScene& s) {
             // The press at (15, 15) ties the mouse to A, which starts at (10, 10). The motion to
             // (150, 110) then enters no other widget, and the release goes to A as (140, 100),
             // far outside its frame.
             s.Send(EBackendInput::kButtonDown, 15, 15);
             s.Send(EBackendInput::kMotion, 150, 110, Private::kBackendButtonLeft);
             s.Send(EBackendInput::kButtonUp, 150, 110);
         },
         "A.ldown@5,5 A.lup@140,100 A.lclick"},
        {"hiding the hovered widget leaves it",
         [](CScene& s) { s.Send(EBackendInput::kMotion, 70, 50); s.b.Show(false); s.Send(EBackendInput::kMotion, 71, 50); },
         "B.enter B.leave C.enter"},
        {"keys go to the first responder", [](CScene& s) { s.b.Focus(); s.Send(EBackendInput::kKeyDown, 0, 0); }, "B.key"},
        {"a widget destroyed by its own handler",
         [](CScene& s) {
             auto doomed = std::make_unique<CLoggingWidget>("D", s.log, Core::C2DRectangle(170, 5, 20, 20));
             s.root.AddChild(*doomed);
             // Deletes the widget while its press is being delivered, so the hold on the mouse has
             // to end with it. The release goes to the root below, which hears no click since the
             // press was not its own.
             doomed->onDown = [&doomed] { doomed.reset(); };
             s.Send(EBackendInput::kButtonDown, 175, 10);
             s.Send(EBackendInput::kButtonUp, 175, 10);
             s.Send(EBackendInput::kMotion, 5, 5);
         },
         "D.ldown@5,5 R.lup@175,10 R.enter"},
    };
    for (const CCase& test : cases)
    {
        CScene s;
        test.act(s);
        std::string joined;
        for (const std::string& entry : s.log)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(joined, test.expected) << test.name;
    }
    {
        CScene s;
        // Clears the area that Create left dirty, so that the exposed rectangle is all the list
        // holds afterwards.
        ASSERT_TRUE(s.window.Redraw());
        Private::SBackendInput expose;
        expose.kind = EBackendInput::kExpose;
        expose.window = s.window.GetWindow();
        expose.rect = {5, 6, 7, 8};
        s.backend.Send(expose);
        EXPECT_EQ(s.window.GetDirtyRectangles(), std::vector<Core::C2DRectangle>{Core::C2DRectangle(5, 6, 7, 8)});
        s.window.Redraw();
        Private::SBackendInput resize = expose;
        resize.kind = EBackendInput::kFrameChanged;
        // The position (40, 50) is the window's own. The root stays at (0, 0) in it and takes the
        // size alone, and all of it becomes dirty.
        resize.rect = {40, 50, 300, 90};
        s.backend.Send(resize);
        EXPECT_EQ(s.root.GetFrame(), Core::C2DRectangle(0, 0, 300, 90)) << "the root follows the window's size";
        EXPECT_EQ(s.window.GetDirtyRectangles(), std::vector<Core::C2DRectangle>{Core::C2DRectangle(0, 0, 300, 90)});
    }
    // A new scene, in which nothing has the focus and no input has been passed on yet.
    CScene s;
    s.Send(EBackendInput::kKeyDown, 0, 0);
    EXPECT_EQ(s.window.GetDefaultProcCount(), 1) << "a key without a first responder";
}

} // namespace
} // namespace Velmor::GUI
