/*
 * Checks the small window classes against a headless backend, which records the parameters each
 * native window was made with. The tests create windows, look up their records by handle, and
 * compare style, type and owner. They also follow the window's context: content and tooltips make
 * their own windows through it, and these must not take over the style of the window they came
 * from. The last test covers the null window, inside which nothing can be created.
 */
#include "Velmor/Views/Widgets/SmallWindows.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/ITooltipSource.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/WindowStyle.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Widgets
{
namespace
{

// The run loop takes the backend's clock, so the backend has to be declared first and destroyed
// last.
struct CWindowsFixture
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};

    // Returns a reference into the backend's own record, so use it while that window exists.
    const Private::SBackendWindowParams& ParamsOf(const GUI::CWindow& window)
    {
        const auto* record = backend.FindWindow(window.GetNativeHandle());
        EXPECT_NE(record, nullptr);
        // The expectation above does not stop the test, so a missing record needs something to
        // return. Being static, the default parameters outlive the call.
        static const Private::SBackendWindowParams none;
        return record != nullptr ? record->params : none;
    }
};

TEST(SmallWindowsTest, StyleFlagsBecomeTheBackendWindowsStyle)
{
    // Pairs window flags with the style mask and type the backend should receive. The two number
    // sets differ: the flags 35 become the mask 1 | 2 | 4 = 7.
    struct
    {
        const char* name;
        std::uint32_t flags;
        std::int32_t styleMask;
        std::int32_t kind;
    } const cases[] = {
        // A skin window naming none of the flags: titled, closable, miniaturizable, resizable.
        {"no attributes (55)", GetWindowFlags([](const char*) -> const char* { return nullptr; }), 1 | 2 | 4 | 8, 0},
        // The hosted editor's 35: no resizable bit, so the zoom button is off.
        {"35", 35, 1 | 2 | 4, 0},
        {"floating", kWindowFlagFloating | kWindowFlagTitled, 1 | 16, 2},
        {"none", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A new backend per row, so the record found belongs to this row's window.
        CWindowsFixture f;
        CGenericWindow window(f.backend);
        // The flags go in before the native window is created, because the parameters are recorded
        // at creation.
        window.SetWindowFlags(c.flags);
        ASSERT_TRUE(window.CreateNativeWindow(0)) << c.name;
        EXPECT_EQ(f.ParamsOf(window).styleMask, c.styleMask) << c.name;
        EXPECT_EQ(f.ParamsOf(window).type, c.kind) << c.name;
    }
}

TEST(SmallWindowsTest, AFrameWindowIsTitledClosableAndOwnedByItsNativeParent)
{
    CWindowsFixture f;
    CFrameWindow owner(f.backend);
    ASSERT_TRUE(owner.CreateNativeWindow(0));
    CFrameWindow window(f.backend);
    ASSERT_TRUE(window.CreateNativeWindow(owner.GetNativeHandle()));
    // Titled and closable, 3 in all, without the bits for miniaturizing and resizing.
    EXPECT_EQ(f.ParamsOf(window).styleMask, 1 | 2);
    EXPECT_EQ(f.ParamsOf(window).owner, owner.GetNativeHandle());
    // Created again, it is a new window with the same style.
    const Private::BackendWindow first = window.GetNativeHandle();
    // No Destroy comes first: creating again must itself drop the old native window. The parent 0
    // also clears the earlier owner.
    ASSERT_TRUE(window.CreateNativeWindow(0));
    EXPECT_NE(window.GetNativeHandle(), first);
    EXPECT_FALSE(f.backend.IsWindow(first));
    EXPECT_EQ(f.ParamsOf(window).owner, 0u);
}

TEST(SmallWindowsTest, ItsContentReachesTheDisplayThroughTheWindowsContext)
{
    CWindowsFixture f;
    CFrameWindow window(f.backend);
    GUI::CWidget content;
    content.SetSize({200, 100});
    // The content is attached while there is no native window yet; its context is read after the
    // creation.
    content.CreateAsWindowContent(window);
    ASSERT_TRUE(window.CreateNativeWindow(0));
    const GUI::CGUIContext* context = content.GetContext();
    ASSERT_NE(context, nullptr);
    // The contexts are compared by value, but the routers below by address, since input has to
    // reach the very same router object.
    EXPECT_TRUE(*context == window.GetContext()) << "the window's own, passing through to the display";
    EXPECT_EQ(&context->GetRouter(), &f.backend.GetRouter()) << "the display's router takes the input";
    // What the content makes through it lies on the display, in its own style.
    GUI::SBackendWindowParams params;
    params.frame = {0, 0, 20, 10};
    params.decorated = false;
    const GUI::BackendWindow made = context->GetBackend().CreateWindow(params);
    ASSERT_NE(f.backend.FindWindow(made), nullptr);
    // -1 means that no style was set, so the frame window's own mask of 3 was not passed on.
    EXPECT_EQ(f.backend.FindWindow(made)->params.styleMask, -1);
    context->GetBackend().DestroyWindow(made);
}

TEST(SmallWindowsTest, OnlyTheWindowItselfTakesItsStyle)
{
    struct CTip final : ITooltipSource
    {
        // Answers for any point, so the tooltip does not depend on where in the content it is
        // asked for.
        bool GetTooltipText(Core::C2DPoint, std::string& text) override
        {
            text = "Gain";
            return true;
        }
    } tip;
    CWindowsFixture f;
    CFrameWindow owner(f.backend);
    ASSERT_TRUE(owner.CreateNativeWindow(0));
    CGenericWindow window(f.backend);
    // Gives the window a mask of its own, 7, so a tooltip that inherited it would not show -1.
    window.SetWindowFlags(35);
    GUI::CWidget content;
    content.SetSize({200, 100});
    content.AddTooltipSource(tip);
    content.CreateAsWindowContent(window);
    ASSERT_TRUE(window.CreateNativeWindow(owner.GetNativeHandle()));
    // The tooltip's window, made through the window's backend, keeps its own look and owner.
    ASSERT_TRUE(window.GetContentView()->ShowTooltipAt({10, 10}));
    // This refers to the backend's record, so the checks come before the tooltip is hidden.
    const Private::SBackendWindowParams& tooltip =
        f.backend.FindWindow(window.GetContentView()->GetTooltipWindow())->params;
    EXPECT_FALSE(tooltip.decorated);
    EXPECT_EQ(tooltip.styleMask, -1);
    EXPECT_NE(tooltip.owner, owner.GetNativeHandle());
    window.GetContentView()->HideTooltip();
    content.RemoveTooltipSource(tip);
}

// Tries each way of placing a window inside a null window, then shows that the ban ends with that
// window.
TEST(SmallWindowsTest, NoWindowCanBeMadeInsideANullWindow)
{
    CWindowsFixture f;
    CNullWindow null(f.backend);
    ASSERT_TRUE(null.CreateNativeWindow(0));
    // The native window exists and has a handle, but it is shown neither by its own account nor by
    // the backend's.
    EXPECT_FALSE(null.IsShown());
    EXPECT_FALSE(f.backend.IsWindowShown(null.GetNativeHandle()));
    const Private::BackendWindow handle = null.GetNativeHandle();
    EXPECT_TRUE(f.backend.IsNullWindow(handle));

    CFrameWindow owned(f.backend);
    EXPECT_FALSE(owned.CreateNativeWindow(handle));
    EXPECT_FALSE(owned.IsCreated());
    CGenericWindow generic(f.backend);
    EXPECT_FALSE(generic.CreateNativeWindow(handle));
    // Any window, also one embedded in the null window's view, and any backend window.
    GUI::CWindow plain(f.backend);
    // Here the handle is passed as the parent to embed in, not as an owner.
    EXPECT_FALSE(plain.Create(static_cast<std::uintptr_t>(handle)));
    Private::SBackendWindowParams child;
    child.parent = handle;
    // The backend refuses by itself, returning handle 0, so the rule holds even without a window
    // class.
    EXPECT_EQ(f.backend.CreateWindow(child), 0u);
    const int windows = f.backend.GetWindowCount();
    // The one window is the null window; the four refused attempts left nothing behind.
    EXPECT_EQ(windows, 1);

    // The mark goes with the window; an ordinary window may own others.
    null.Destroy();
    EXPECT_FALSE(f.backend.IsNullWindow(handle));
    CFrameWindow frame(f.backend);
    ASSERT_TRUE(frame.CreateNativeWindow(0));
    // This is the same object that was refused before, so a failed creation must leave it usable.
    EXPECT_TRUE(owned.CreateNativeWindow(frame.GetNativeHandle()));
}

} // namespace
} // namespace Velmor::GUI::Widgets
