/*
 * Checks how widgets find the context, and through it the backend, of the window they are in. A
 * widget has no context of its own making: it gets one through its parents from a window, an
 * adapter or a light-widget host. The tests therefore place or move the top of a small tree and
 * ask the widgets below it. Leaving the tree or the window must make the context null again.
 */
#include "Velmor/GUI/CGUIContext.h"

#include "LightWidgetTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/CWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

// The backend comes first because the run loop takes its clock. Members are destroyed in reverse
// order, so the widgets go first and the backend last.
struct CContextFixture
{
    CHeadlessBackend backend;
    CGUIRunLoop loop{&backend.GetClock()};
    CWidget root;
    CWidget child;
    CWidget grandchild;
};

/** The backend a widget reaches through its window, null when it reaches none. */
const IGUIBackend* BackendOf(const CWidget& widget)
{
    const CGUIContext* context = widget.GetContext();
    return context != nullptr ? &context->GetBackend() : nullptr;
}

TEST(GUIContextTest, AWidgetReachesTheContextOfTheWindowItIsIn)
{
    struct
    {
        const char* name;
        // Places f.grandchild (in f.child, in f.root) and answers what keeps the place alive.
        std::function<std::shared_ptr<void>(CContextFixture&)> place;
        // Tells whether the three widgets should reach the fixture's backend; otherwise the
        // expected answer is null.
        bool inWindow;
    } const cases[] = {
        {"in no window", [](CContextFixture&) { return std::shared_ptr<void>(); }, false},
        {"in the tree a widget window shows",
         [](CContextFixture& f) { return std::shared_ptr<void>(std::make_shared<CWidgetWindow>(f.backend, f.root)); }, true},
        {"in a window's content, before the backend window exists",
         [](CContextFixture& f) {
             auto window = std::make_shared<CWindow>(f.backend);
             // Create has not been called yet, so the context must come from the CWindow object
             // and not from a backend window.
             f.root.CreateAsWindowContent(*window);
             return std::shared_ptr<void>(window);
         },
         true},
        {"in a window's content, once it is made",
         [](CContextFixture& f) {
             auto window = std::make_shared<CWindow>(f.backend);
             f.root.CreateAsWindowContent(*window);
             // The content is attached first here, so creating the window must keep the context
             // intact.
             EXPECT_TRUE(window->Create());
             return std::shared_ptr<void>(window);
         },
         true},
        {"in a light-widget host of its own",
         [](CContextFixture& f) {
             // With no light root, the host serves purely as a parent for ordinary widgets.
             auto host = std::make_shared<CLightWidgetAdapter>(f.backend, nullptr, false);
             host->AddChild(f.root);
             return std::shared_ptr<void>(host);
         },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CContextFixture f;
        f.root.AddChild(f.child);
        f.child.AddChild(f.grandchild);
        // Kept in a variable because the window or host would otherwise end at once. Declared
        // after the fixture, it is destroyed before the widgets and the backend it refers to. The
        // shared_ptr<void> still deletes the object by its real type.
        const std::shared_ptr<void> place = c.place(f);
        for (const CWidget* widget : {&f.root, &f.child, &f.grandchild})
        {
            EXPECT_EQ(BackendOf(*widget), c.inWindow ? &f.backend : nullptr);
            if (widget->GetContext() != nullptr)
                EXPECT_EQ(&widget->GetContext()->GetRouter(), &f.backend.GetRouter());
        }
        // Only the middle widget is removed, yet its own child must lose the context with it.
        f.root.RemoveChild(f.child);
        EXPECT_EQ(BackendOf(f.grandchild), nullptr) << "a branch taken out of the tree leaves the window";
    }
}

TEST(GUIContextTest, ContentMovedToAnotherBackendsWindowReachesThatBackend)
{
    CHeadlessBackend first;
    CHeadlessBackend second;
    CGUIRunLoop loop{&first.GetClock()};
    CWindow before(first);
    CWindow after(second);
    CWidget content;
    CWidget child;
    content.AddChild(child);

    content.CreateAsWindowContent(before);
    EXPECT_EQ(BackendOf(child), &first);
    // The content goes straight to the other window, with no call that detaches it from the first.
    // The child is asked instead of the content, which shows that no old context is remembered
    // further down.
    content.CreateAsWindowContent(after);
    EXPECT_EQ(BackendOf(child), &second);
    after.SetContent(nullptr);
    EXPECT_EQ(BackendOf(child), nullptr);
}

TEST(GUIContextTest, ALightWidgetReachesTheContextOfItsHost)
{
    CHeadlessBackend backend;
    CGUIRunLoop loop{&backend.GetClock()};
    TestWidgets::CColorWidget loose("loose", nullptr, {0, 0, 10, 10});
    EXPECT_EQ(loose.GetContext(), nullptr);

    auto* lightRoot = new TestWidgets::CColorWidget("root", nullptr, {0, 0, 120, 80});
    auto* knob = new TestWidgets::CColorWidget("knob", nullptr, {10, 10, 30, 20});
    lightRoot->AddChild(*knob, true, nullptr);
    CLightWidgetAdapter host(backend, lightRoot, true);
    // The tree was complete before the host existed, so the context must reach widgets added
    // earlier.
    ASSERT_NE(knob->GetContext(), nullptr);
    EXPECT_EQ(&knob->GetContext()->GetBackend(), &backend);
    // Host and light widget share one context object, not merely one backend.
    EXPECT_EQ(knob->GetContext(), host.GetContext());
}

TEST(GUIContextTest, AnAdaptedForeignWindowReachesItsBackend)
{
    CHeadlessBackend backend;
    SBackendWindowParams params;
    params.frame = {0, 0, 40, 30};
    // Made directly on the backend without a CWindow, so the adapter has just the handle to go by.
    const BackendWindow foreign = backend.CreateWindow(params);
    ASSERT_NE(foreign, 0u);
    CWidgetAdapter adapter(backend, foreign);
    EXPECT_EQ(BackendOf(adapter), &backend);
}

} // namespace
} // namespace Velmor::GUI
