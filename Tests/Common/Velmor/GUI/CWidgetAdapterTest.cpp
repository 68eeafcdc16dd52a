/*
 * Tests how windows that were not made by the toolkit join a widget tree through adapters. A scene
 * puts two such windows into a widget window, and the tests walk it with an iterator, let windows
 * be adopted, destroy them and draw them. Adapters are registered globally, so tests compare their
 * number with the count taken at the start. When a window is destroyed through the backend
 * directly, ForgetDestroyedWindows has to be called afterwards for its adapter to go.
 */
#include "Velmor/GUI/CWidgetAdapter.h"

#include "BackBufferTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

/** A root 200 × 100 shown in a widget window, with the children A and B, and two windows
    made by others lying in its window: X (no widget) and Y. */
struct CForeignScene
{
    // The widget window must be created before X and Y, because its handle is their parent. X ends
    // at x = 140 and Y begins at 150, so they do not overlap.
    CForeignScene()
    {
        root.SetFrame({0, 0, 200, 100});
        a.SetFrame({0, 0, 10, 10});
        b.SetFrame({20, 0, 10, 10});
        root.AddChild(a);
        root.AddChild(b);
        window.Create({0, 0});
        x = MakeForeign({100, 20, 40, 30});
        y = MakeForeign({150, 20, 10, 10});
    }
    // Goes straight to the backend, so the new window has no widget until something adopts it.
    Private::BackendWindow MakeForeign(Private::SBackendRect frame)
    {
        Private::SBackendWindowParams params;
        params.parent = window.GetWindow();
        params.frame = frame;
        const Private::BackendWindow made = backend.CreateWindow(params);
        backend.ShowWindow(made, true);
        return made;
    }
    // Writes one letter for each item visited, so a whole walk is compared as a string. Passing
    // true for adopt has a lasting effect: the adapters made on the way remain after the iterator
    // is gone.
    std::string Walk(bool adopt, bool forwards)
    {
        CWidgetIterator it(root, adopt);
        std::string text;
        for (forwards ? it.First() : it.Last(); !it.IsDone(); forwards ? it.Next() : it.Previous())
            text += Name(it.GetItem());
        return text;
    }
    // A and B are known by address. X and Y have no fixed widget, so they are known by the window
    // their adapter stands for.
    std::string Name(CWidget* widget)
    {
        if (widget == &a)
            return "A";
        if (widget == &b)
            return "B";
        auto* adapter = dynamic_cast<CWidgetAdapter*>(widget);
        if (adapter != nullptr && adapter->GetAdoptedWindow() == x)
            return "X";
        if (adapter != nullptr && adapter->GetAdoptedWindow() == y)
            return "Y";
        return "?";
    }
    CHeadlessBackend backend;
    CWidget root;
    CWidget a;
    CWidget b;
    // Declared after backend and root because it is built from both; being later, it is also
    // destroyed before them.
    CWidgetWindow window{backend, root};
    Private::BackendWindow x = 0;
    Private::BackendWindow y = 0;
};

TEST(WidgetAdapterTest, IteratingAdoptsForeignWindowsOnlyWhenAsked)
{
    CForeignScene s;
    const int before = GUIUtils::GetAdapterCount();
    // Y gets its widget by hand, so a walk without adopting has one foreign window to show and
    // one, X, to skip.
    CWidgetAdapter yAdapter(s.backend, s.y); // Y has a widget, X none
    EXPECT_EQ(s.Walk(false, true), "ABY");
    EXPECT_EQ(s.Walk(false, false), "YBA");
    EXPECT_EQ(GUIUtils::GetAdapterCount(), before + 1) << "walking without adopting makes no adapter";

    EXPECT_EQ(s.Walk(true, true), "ABXY");
    // One is yAdapter and the other was made for X; Y already had a widget and got no second one.
    EXPECT_EQ(GUIUtils::GetAdapterCount(), before + 2);
    CWidget* adopted = GUIUtils::GetWidgetFromNativeWindow(s.backend, s.x);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(GUIUtils::GetOrAdaptWidget(s.backend, s.x), adopted) << "adopted once";
    EXPECT_EQ(s.Walk(true, false), "YXBA");
    EXPECT_EQ(adopted->GetFrame(), Core::C2DRectangle(100, 20, 40, 30)) << "the adapter takes the window's frame";
    EXPECT_TRUE(adopted->IsCreated());

    // From here X is both a child widget and a window inside the root's window, two ways for the
    // iterator to find it.
    s.root.AddChild(*adopted);
    EXPECT_EQ(s.Walk(false, true), "ABXY") << "a child that stands for a window is not walked twice";
    EXPECT_EQ(GUIUtils::GetOrAdaptWidget(s.backend, 0), nullptr);
    EXPECT_EQ(GUIUtils::GetOrAdaptWidget(s.backend, s.window.GetWindow()), &s.root) << "a window's root is bound to it";
}

// Covers the ways an adapter ends: its window is destroyed by its maker, the window around it
// goes, or the whole backend is forgotten. After that come adapters built directly by a caller.
TEST(WidgetAdapterTest, AdaptersGoWithTheirWindows)
{
    const int before = GUIUtils::GetAdapterCount();
    {
        CForeignScene s;
        CWidget* adopted = GUIUtils::GetOrAdaptWidget(s.backend, s.x);
        ASSERT_NE(adopted, nullptr);
        s.root.AddChild(*adopted);
        s.backend.DestroyWindow(s.x); // by its maker
        // Looks for windows that no longer exist and removes their adapters. The pointer adopted
        // is dead after this call.
        GUIUtils::ForgetDestroyedWindows(s.backend);
        EXPECT_EQ(GUIUtils::GetWidgetFromNativeWindow(s.backend, s.x), nullptr);
        EXPECT_EQ(GUIUtils::GetAdapterCount(), before) << "the adapter destroyed itself";
        EXPECT_EQ(s.root.GetChildren().size(), 2u) << "and left the tree";

        GUIUtils::GetOrAdaptWidget(s.backend, s.y);
        EXPECT_EQ(GUIUtils::GetAdapterCount(), before + 1);
        // No ForgetDestroyedWindows is needed here, as the widget window clears the adapters of
        // the windows inside it.
        s.window.Destroy(); // takes the windows inside it along
        EXPECT_EQ(GUIUtils::GetAdapterCount(), before);
        EXPECT_EQ(GUIUtils::GetWidgetFromNativeWindow(s.backend, s.y), nullptr);
    }
    {
        CHeadlessBackend going;
        const Private::BackendWindow window = going.CreateWindow({});
        GUIUtils::GetOrAdaptWidget(going, window);
        // Called while the backend still exists, before the end of the block destroys it.
        GUIUtils::ForgetBackend(going);
        EXPECT_EQ(GUIUtils::GetAdapterCount(), before) << "a backend going away takes its adapters along";
        EXPECT_EQ(GUIUtils::GetWidgetFromNativeWindow(going, window), nullptr);
    }
    CHeadlessBackend backend;
    CWidget root;
    root.SetFrame({0, 0, 10, 10});
    CWidgetWindow window(backend, root);
    window.Create({0, 0});
    // The window is already bound to root. The adapter stays empty with handle 0, and the existing
    // binding is left as it was.
    CWidgetAdapter refused(backend, window.GetWindow());
    EXPECT_EQ(refused.GetAdoptedWindow(), 0u) << "a window with a widget is not adopted";
    EXPECT_FALSE(refused.IsCreated());
    EXPECT_EQ(GUIUtils::GetWidgetFromNativeWindow(backend, window.GetWindow()), &root);
    {
        CWidgetAdapter direct(backend, backend.CreateWindow({}));
        EXPECT_TRUE(direct.IsCreated());
        direct.Detach();
        EXPECT_FALSE(direct.IsCreated()) << "detached, the adapter acts as not created";
    }
}

// The parent is looked up in the widget tree first; a root without a parent widget asks for the
// widget of the window around its own.
TEST(WidgetAdapterTest, ParentWidgetOfANestedWindow)
{
    CForeignScene s;
    CWidget inner;
    inner.SetFrame({0, 0, 40, 30});
    CWidgetWindow innerWindow(s.backend, inner);
    // Inner is shown in X, which lies in the scene's window, so its parent is that window's root.
    ASSERT_TRUE(innerWindow.Attach(s.x));
    EXPECT_EQ(inner.GetParentWidget(), &s.root) << "the widget of the window it lies in";
    EXPECT_EQ(s.a.GetParentWidget(), &s.root);
    EXPECT_EQ(s.root.GetParentWidget(), nullptr) << "a top-level window has none";

    Private::SBackendWindowParams params;
    // Created before params.parent is set, so outer is a top-level window; the next window made
    // from the same params lies inside it.
    const Private::BackendWindow outer = s.backend.CreateWindow(params);
    params.parent = outer;
    CWidget nested;
    CWidgetWindow nestedWindow(s.backend, nested);
    ASSERT_TRUE(nestedWindow.Attach(s.backend.CreateWindow(params)));
    auto* parent = dynamic_cast<CWidgetAdapter*>(nested.GetParentWidget());
    ASSERT_NE(parent, nullptr) << "a parent window without a widget is adopted";
    EXPECT_EQ(parent->GetAdoptedWindow(), outer);
    // Asking for the parent made an adapter for outer. It is removed here so that it does not
    // remain in the global register.
    s.backend.DestroyWindow(outer);
    GUIUtils::ForgetDestroyedWindows(s.backend);
}

// An adopted window that is a child in the tree is painted by copying its back buffer into the
// root's picture.
TEST(WidgetAdapterTest, SnapshotShowsTheForeignWindowsPicture)
{
    CForeignScene s;
    cairo_t* cr = cairo_create(s.backend.GetBackBuffer(s.x));
    cairo_set_source_rgb(cr, 1.0, 0.5, 0.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    CWidget* adopted = GUIUtils::GetOrAdaptWidget(s.backend, s.x);
    ASSERT_NE(adopted, nullptr);
    s.root.AddChild(*adopted);
    ASSERT_TRUE(s.window.Redraw());
    cairo_surface_t* buffer = s.backend.GetBackBuffer(s.window.GetWindow());
    // Holds the buffer fetched after the first redraw, and the check after the second redraw reads
    // through the same one.
    auto pixel = [buffer](int x, int y) { return TestSupport::PixelAt(buffer, x, y); };
    // X covers x from 100 to 139 and y from 20 to 49, so these are its first and last pixels, and
    // x = 140 is the first column outside. The colour 1.0, 0.5, 0.0 is stored as ff, 80, 00.
    EXPECT_EQ(pixel(100, 20), 0xffff8000u) << "the window's picture at its place";
    EXPECT_EQ(pixel(139, 49), 0xffff8000u);
    EXPECT_NE(pixel(140, 49), 0xffff8000u) << "and nowhere else";
    adopted->Show(false);
    s.root.InvalidateAll();
    s.window.Redraw();
    EXPECT_NE(pixel(100, 20), 0xffff8000u) << "a hidden child is not drawn";
}

} // namespace
} // namespace Velmor::GUI
