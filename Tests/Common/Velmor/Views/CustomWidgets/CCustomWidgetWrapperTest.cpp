/*
 * Drives the custom widget wrapper, its placement helper and its two input handlers with scripted
 * widgets, and compares what comes out with what those widgets wrote down. Sizes, drawing and
 * redraw requests go through a wrapper built around a heap-made widget; mouse and keyboard events
 * go straight to a handler that sits between the custom widget and a fallback target. The widgets
 * refer to a record and to graphics that live on the test's stack, so these are declared ahead of
 * whatever holds the widget. Where a listener is declared after the wrapper it listens to, the
 * test takes it off the event before leaving the scope.
 */
#include "Common/Velmor/Views/CustomWidgets/CustomWidgetTestSupport.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"
#include "Velmor/Views/CustomWidgets/CCustomWidgetWrapper.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::AppEngine
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using DataModel::GUIWidgets::Testing::CTestEvent;
using DataModel::GUIWidgets::Testing::CTestPlainEvent;
using Testing::CTestGraphics;
using Testing::CTestKeys;
using Testing::CTestMouse;
using Testing::CTestWidget;
using Testing::SConnectRecord;

// For each side the attribute comes first, then the graphics' own value, and without graphics 0. A
// side that neither source settles stays -1 and is marked to fit.
TEST(CCustomWidgetWrapperTests, TheElementSizeComesFromTheAttributesAndTheGraphics)
{
    struct SCase
    {
        const char* name;
        std::optional<int> width, height;
        std::optional<C2DSize> graphics; // none: the widget has no graphics
        bool mouse;
        C2DSize size;
        bool fitWidth, fitHeight, explicitSize;
    };
    // In these rows explicitSize is true just where the graphics answer -1 for a side, even if an
    // attribute fills it in: width 50 over graphics (-1, 30) gives (50, 30) with the flag set,
    // while 10 by 20 over graphics (120, 40) leaves it clear.
    const SCase cases[] = {
        {"width 50, graphics (-1, 30)", 50, {}, C2DSize(-1, 30), false, C2DSize(50, 30), false, false, true},
        {"no attributes, graphics (120, 40)", {}, {}, C2DSize(120, 40), true, C2DSize(120, 40), false, false, false},
        {"graphics (-1, -1)", {}, {}, C2DSize(-1, -1), false, C2DSize(-1, -1), true, true, true},
        {"attributes win", 10, 20, C2DSize(120, 40), false, C2DSize(10, 20), false, false, false},
        {"no graphics: the attributes or 0", {}, 15, {}, false, C2DSize(0, 15), false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Containers::CNamedAttributes attributes;
        // An empty optional leaves the attribute out altogether, which is a different case from
        // setting it to 0.
        if (c.width)
            attributes.SetValue("width", std::to_string(*c.width).c_str());
        if (c.height)
            attributes.SetValue("height", std::to_string(*c.height).c_str());
        SConnectRecord record;
        // Stays empty in the row without graphics, so that the widget below gets a null pointer
        // instead of graphics with an odd size.
        std::optional<CTestGraphics> graphics;
        if (c.graphics)
            graphics.emplace(c.graphics->width, c.graphics->height);
        CTestMouse mouse;
        CTestWidget widget(record, graphics ? &*graphics : nullptr, c.mouse ? &mouse : nullptr);
        const SCustomWidgetPlacement placement = PlaceCustomWidget(attributes, widget);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.fitWidth, c.fitWidth);
        EXPECT_EQ(placement.fitHeight, c.fitHeight);
        EXPECT_EQ(placement.explicitSize, c.explicitSize);
        // Having a mouse handler is what makes the widget mouse sensitive by default; the other
        // columns play no part in it.
        EXPECT_EQ(placement.mouseSensitiveByDefault, c.mouse);
    }
}

// Follows a size in both directions: from the host through the wrapper to the custom graphics, and
// from graphics that changed by themselves back to the wrapper.
TEST(CCustomWidgetWrapperTests, SizesGoToTheCustomGraphicsAndBack)
{
    SConnectRecord record;
    CTestGraphics graphics(-1, 40);
    CCustomWidgetWrapper wrapper(new CTestWidget(record, &graphics));
    int resized = 0;
    struct SCounter : Core::ICommand
    {
        explicit SCounter(int& n) : count(n) {}
        void Execute() override { ++count; }
        // A reference to the test's own counter, so the total can be read without asking the
        // listener.
        int& count;
    } counter(resized);
    wrapper.GetGraphics().GetSizeChangedEvent().AddListener(counter);

    // A negative side is raised to 0 before the custom graphics hear of it: -5 by 20 arrives as
    // "w0" and "h20", and the wrapper reports the same size.
    wrapper.GetGraphics().SetSize(C2DSize(-5, 20));
    EXPECT_EQ(graphics.told, (std::vector<std::string>{"w0", "h20"}));
    EXPECT_EQ(wrapper.GetSize(), C2DSize(0, 20));

    wrapper.GetGraphics().SetSize(C2DSize(70, 20));
    graphics.told.clear();
    // Plays a custom widget that resizes itself. The wrapper knows nothing of it until
    // NotifySizeChanged, and these calls write to the log as well, so the log is emptied again
    // before the part under test.
    graphics.SetHeight(40);
    graphics.SetWidth(-1);
    graphics.told.clear();
    wrapper.NotifySizeChanged();
    EXPECT_EQ(wrapper.GetSize(), C2DSize(70, 40)) << "-1 keeps the current width";
    // The settled size is told back to the graphics, so their -1 is replaced by the 70 the wrapper
    // kept.
    EXPECT_EQ(graphics.told, (std::vector<std::string>{"w70", "h40"}));
    // One for each of (0, 20), (70, 20) and (70, 40); the listener was added after construction,
    // so nothing earlier counts.
    EXPECT_EQ(resized, 3) << "the layout cell hears each change";
    // The counter is declared after the wrapper and is destroyed first, so it has to leave the
    // event while it still exists.
    wrapper.GetGraphics().GetSizeChangedEvent().PurgeListener(&counter);
}

TEST(CCustomWidgetWrapperTests, WithoutGraphicsNothingIsDrawnOrHitAndTheAreaIsTransparent)
{
    SConnectRecord record;
    CCustomWidgetWrapper bare(new CTestWidget(record, nullptr));
    bare.SetSize(C2DSize(20, 20));
    // There are no graphics to ask for a size, so the 20 by 20 set by the host has to survive the
    // call.
    bare.NotifySizeChanged();
    EXPECT_EQ(bare.GetSize(), C2DSize(20, 20));
    EXPECT_TRUE(bare.IsTransparent());
    EXPECT_FALSE(bare.HitTest(C2DPoint(5, 5)));
    // A wrapper can also hold no widget at all; asking for transparency and disconnecting must
    // both cope with that.
    CCustomWidgetWrapper empty(nullptr);
    EXPECT_TRUE(empty.IsTransparent());
    empty.Disconnect();

    CTestGraphics graphics(20, 20);
    CCustomWidgetWrapper drawn(new CTestWidget(record, &graphics));
    EXPECT_FALSE(drawn.IsTransparent());
    // Both points lie within the 20 by 20 area, so a plain bounds check would accept them both.
    // The test graphics accept only x below 20 / 2 = 10, which is why 5 hits and 15 does not.
    EXPECT_TRUE(drawn.GetGraphics().HitTest(C2DPoint(5, 5)));
    EXPECT_FALSE(drawn.GetGraphics().HitTest(C2DPoint(15, 5))) << "the custom widget decides";
}

/** A grey panel 60 × 40 holding the wrapper at (10, 8). */
class CPanel final : public GUI::CLightWidget
{
public:
    CPanel()
    {
        mDrawer.SetSize(C2DSize(60, 40));
        ConnectGraphics();
    }
    // The destructor body runs before the members are destroyed, so the drawer is disconnected
    // while it is still alive.
    ~CPanel() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::CColorDrawer mDrawer{128, 128, 128, true};
};

// Paints the panel and its child into a bitmap and samples single pixels. The custom graphics fill
// far beyond their own area, so a missing clip shows up as red on the grey panel.
TEST(CCustomWidgetWrapperTests, TheCustomWidgetDrawsOnThePlatformContextMovedAndClippedToItsPlace)
{
    struct SProbe
    {
        int x, y; // in the panel's units
        uint32_t rgb;
        const char* why;
    };
    // At (10, 8) with 24 by 16 units the widget covers columns 10 to 33 and rows 8 to 23, and the
    // probes sit on both sides of those edges. The diagonal falls 16 over 24, so 12 units across
    // it is 8 down, which is panel point (22, 16).
    const SProbe probes[] = {
        {9, 20, 0x808080, "left of the widget: the panel"},   {33, 20, 0xE61919, "inside, right edge"},
        {34, 20, 0x808080, "right of the widget: clipped"},   {20, 7, 0x808080, "above: clipped"},
        {20, 23, 0xE61919, "inside, bottom row"},             {20, 24, 0x808080, "below: clipped"},
        {22, 16, 0x000000, "the diagonal from its origin"},   {11, 9, 0x000000, "its origin is the widget's"},
    };
    // Compares the three colour bytes one by one and lets each differ by 8, which absorbs
    // rounding: a red of 0.9 is 229.5 of 255, while the table says 0xE6, or 230. The casts to int
    // keep the difference from wrapping when b is larger.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    // The surface's own scale (a buffered widget at device resolution) reaches the platform
    // context as well.
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        SConnectRecord record;
        CTestGraphics graphics(24, 16);
        CPanel panel;
        auto* wrapper = new CCustomWidgetWrapper(new CTestWidget(record, &graphics));
        // Takes over the 24 by 16 of the graphics, the size that the clipping probes count on.
        wrapper->NotifySizeChanged();
        wrapper->SetPosition(C2DPoint(10, 8));
        panel.AddChild(*wrapper, true, nullptr);

        const int width = 60 * scale;
        Graphics::CDIBBitmap target(C2DSize(width, 40 * scale), 32);
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        surface->GetTransform().Scale(scale, scale);
        panel.DrawRecursive(*surface);
        // The surface is ended before the pixels are read, so that anything it still had to finish
        // is in the bitmap.
        surface.reset();
        EXPECT_EQ(graphics.draws, 1);
        // At 32 bits a pixel is one word and rows have no padding, with row 0 at the top. At scale
        // 2 the probe (33, 20) reads column 67 of row 41, which is word 41 * 120 + 67 = 4987; the
        // mask then drops the top byte.
        const auto* words = static_cast<const uint32_t*>(target.GetPixels());
        for (const SProbe& p : probes)
        {
            // The centre of the panel unit's pixels.
            const uint32_t rgb = words[(p.y * scale + scale / 2) * width + p.x * scale + scale / 2] & 0xFFFFFF;
            EXPECT_PRED2(near, rgb, p.rgb) << p.why << " at " << p.x << "," << p.y;
        }
        // Optional output for looking at the result by eye. The scale is part of the file name, so
        // the second pass does not overwrite the first.
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr)
            Graphics::WriteBitmapToPNGFile(
                target, (std::string(folder) + "/custom-widget-x" + std::to_string(scale) + ".png").c_str());
    }
}

// An event reaches the next target only if the custom handler returned false or there is none.
TEST(CCustomWidgetWrapperTests, MouseEventsGoToTheCustomWidgetFirstAndOnOnlyWhenUnhandled)
{
    struct SFallback final : GUI::IMouseTarget
    {
        explicit SFallback(std::vector<std::string>& log) : seen(log) {}
        void OnLeftButtonDown(GUI::IMouseEvent&) override { seen.push_back("left down"); }
        void OnLeftButtonUp(GUI::IMouseEvent&) override { seen.push_back("left up"); }
        void OnLeftClick(GUI::IMouseEvent&) override { seen.push_back("left click"); }
        void OnLeftDoubleClick(GUI::IMouseEvent&) override { seen.push_back("left double"); }
        void OnRightButtonDown(GUI::IMouseEvent&) override { seen.push_back("right down"); }
        void OnRightButtonUp(GUI::IMouseEvent&) override { seen.push_back("right up"); }
        void OnRightClick(GUI::IMouseEvent&) override { seen.push_back("right click"); }
        void OnRightDoubleClick(GUI::IMouseEvent&) override { seen.push_back("right double"); }
        void OnMouseEnter(GUI::IMouseEvent&) override { seen.push_back("enter"); }
        void OnMouseHover(GUI::IMouseEvent&) override { seen.push_back("hover"); }
        void OnMouseTrack(GUI::IMouseEvent&) override { seen.push_back("track"); }
        void OnMouseLeave(GUI::IEvent&) override { seen.push_back("leave"); }
        // Answers false so that a true from the handler under test can only have come from the
        // custom widget.
        bool OnMouseMove(GUI::IMouseEvent&) override
        {
            seen.push_back("move");
            return false;
        }
        void OnMouseWheel(GUI::IMouseWheelEvent&) override { seen.push_back("wheel"); }
        std::vector<std::string>& seen;
    };
    // Serves as the expected log for both targets, so the words in SFallback and CTestMouse must
    // stay the same and the calls below must keep this order.
    const std::vector<std::string> all = {"left down", "left up",  "left click", "left double", "right down",
                                          "right up",  "right click", "right double", "enter", "hover",
                                          "track",     "leave",    "move",       "wheel"};
    struct SCase
    {
        const char* name;
        bool hasHandler;
        bool answer;
    };
    // The answer is also the expected result further down, so the row without a handler needs
    // false: there everything is passed on and the move goes unhandled.
    for (const SCase& c : {SCase{"handled", true, true}, SCase{"not handled", true, false}, SCase{"no handler", false, false}})
    {
        SCOPED_TRACE(c.name);
        SConnectRecord record;
        CTestMouse custom;
        custom.answer = c.answer;
        CTestWidget widget(record, nullptr, c.hasHandler ? &custom : nullptr);
        std::vector<std::string> passedOn;
        SFallback next(passedOn);
        CCustomWidgetMouseHandler handler(&next, &widget);
        CTestEvent event(C2DPoint(1, 1));
        CTestPlainEvent plain;
        handler.OnLeftButtonDown(event);
        handler.OnLeftButtonUp(event);
        handler.OnLeftClick(event);
        handler.OnLeftDoubleClick(event);
        handler.OnRightButtonDown(event);
        handler.OnRightButtonUp(event);
        handler.OnRightClick(event);
        handler.OnRightDoubleClick(event);
        handler.OnMouseEnter(event);
        handler.OnMouseHover(event);
        handler.OnMouseTrack(event);
        handler.OnMouseLeave(plain);
        const bool moved = handler.OnMouseMove(event);
        handler.OnMouseWheel(event);
        EXPECT_EQ(custom.seen, c.hasHandler ? all : std::vector<std::string>{});
        EXPECT_EQ(passedOn, c.answer ? std::vector<std::string>{} : all);
        EXPECT_EQ(moved, c.answer);
    }
}

// Key presses follow the same rule as the mouse, but characters go straight to the next target and
// focus changes go to both, whatever the custom widget answers.
TEST(CCustomWidgetWrapperTests, KeysGoToTheCustomWidgetFirstButCharactersNever)
{
    struct SCase
    {
        const char* name;
        bool hasHandler;
        bool answer;
        std::vector<std::string> custom;
        std::vector<std::string> passedOn;
        bool handles;
    };
    // HandlesKey is not passed on once there is a custom handler: in the second row its false is
    // final, although the next target would say true. Only the row without a handler asks the next
    // target, and gets that true.
    const SCase cases[] = {
        {"handled", true, true, {"down", "up", "handles", "gained", "lost"}, {"char", "gained", "lost"}, true},
        {"not handled", true, false, {"down", "up", "handles", "gained", "lost"},
         {"down", "up", "char", "gained", "lost"}, false},
        {"no handler", false, false, {}, {"down", "up", "char", "handles", "gained", "lost"}, true},
    };
    struct SNext final : GUI::IKeyboardTarget
    {
        void OnKeyDown(GUI::IKeyEvent&) override { seen.push_back("down"); }
        void OnKeyUp(GUI::IKeyEvent&) override { seen.push_back("up"); }
        void OnCharacter(GUI::IKeyEvent&) override { seen.push_back("char"); }
        bool HandlesKey(GUI::IKeyEvent&) override
        {
            seen.push_back("handles");
            return true;
        }
        void OnFocusGained(GUI::IEvent&) override { seen.push_back("gained"); }
        void OnFocusLost(GUI::IEvent&) override { seen.push_back("lost"); }
        std::vector<std::string> seen;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SConnectRecord record;
        CTestKeys custom;
        custom.answer = c.answer;
        CTestWidget widget(record, nullptr, nullptr, c.hasHandler ? &custom : nullptr);
        SNext next;
        CCustomWidgetKeyboardHandler handler(&next, &widget);
        CTestEvent key = CTestEvent::Key(GUI::Keys::kVirtualKeyCharacter, 'a');
        CTestPlainEvent plain;
        handler.OnKeyDown(key);
        handler.OnKeyUp(key);
        handler.OnCharacter(key);
        EXPECT_EQ(handler.HandlesKey(key), c.handles);
        handler.OnFocusGained(plain);
        handler.OnFocusLost(plain);
        EXPECT_EQ(custom.seen, c.custom);
        EXPECT_EQ(next.seen, c.passedOn);
    }
}

// The rectangle has to arrive at the redraw listener unchanged, and exactly once.
TEST(CCustomWidgetWrapperTests, InvalidateAsksTheHostForThatRectangle)
{
    SConnectRecord record;
    CTestGraphics graphics(30, 30);
    CCustomWidgetWrapper wrapper(new CTestWidget(record, &graphics));
    wrapper.NotifySizeChanged();
    std::vector<Core::C2DRectangle> asked;
    struct SRedraws final : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        explicit SRedraws(std::vector<Core::C2DRectangle>& log) : rectangles(log) {}
        void Execute(const Core::C2DRectangle& rectangle) override { rectangles.push_back(rectangle); }
        std::vector<Core::C2DRectangle>& rectangles;
    } listener(asked);
    wrapper.GetRedrawEvent().AddListener(listener);
    static_cast<IAppGuiNotifier&>(wrapper).Invalidate(3, 4, 10, 5);
    // Stops the test here if nothing arrived, since the next line reads the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Core::C2DRectangle(3, 4, 10, 5));
    // The listener is destroyed before the wrapper, so it is taken off the event first.
    wrapper.GetRedrawEvent().PurgeListener(&listener);
}

} // namespace
} // namespace Velmor::AppEngine
