/*
 * Checks how the input of backend windows finds its sink. A router keeps one holder for each
 * joined window, and above them a stack of modal sinks whose top takes all input while the stack
 * is not empty. Two tests drive a router directly with small recording sinks. The last one creates
 * the toolkit's window hosts on a backend without a display and asks the backend's own router who
 * holds their windows.
 */
#include "Velmor/GUI/Private/IGUIBackend.h"

#include "../LightWidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmor::GUI::Private
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

/** Writes "name@window" for every input it hears. */
class CNamedSink final : public IBackendInputSink
{
public:
    CNamedSink(const char* name, std::string& heard) : mName(name), mHeard(heard) {}
    void OnBackendInput(const SBackendInput& input) override
    {
        // The space goes in front of every entry but the first, so the result compares with the
        // expected text without trimming.
        mHeard += (mHeard.empty() ? "" : " ") + mName + "@" + std::to_string(input.window);
    }

private:
    std::string mName;
    // Shared by the sinks of a test, so that one string shows who heard what and in which order.
    std::string& mHeard;
};

TEST(WindowRouterTest, InputGoesToTheWindowsHolderOrToTheTopModalSink)
{
    std::string heard;
    CNamedSink a("a", heard);
    CNamedSink b("b", heard);
    CNamedSink menu("menu", heard);
    CNamedSink box("box", heard);
    CWindowRouter router;
    router.Join(1, a);
    router.Join(2, b);
    router.Join(0, a); // no window: nobody holds it

    struct CStep
    {
        const char* name;
        std::function<void()> change;
        const char* expected; // for input to windows 0, 1, 2 and 3
    };
    // Each step works on the router as the steps before left it, so their order is part of the
    // test.
    const std::vector<CStep> steps = {
        {"each window to its holder, others dropped", [] {}, "a@1 b@2"},
        {"only the holder lets a window go", [&] { router.Leave(1, b); }, "a@1 b@2"},
        {"a window joined again changes hands", [&] { router.Join(2, a); }, "a@1 a@2"},
        {"a modal sink takes everything", [&] { router.PushModal(menu); }, "menu@0 menu@1 menu@2 menu@3"},
        {"the top one", [&] { router.PushModal(box); }, "box@0 box@1 box@2 box@3"},
        {"a sink popped below the top leaves the top alone", [&] { router.PopModal(menu); }, "box@0 box@1 box@2 box@3"},
        {"popping a sink not pushed changes nothing", [&] { router.PopModal(menu); }, "box@0 box@1 box@2 box@3"},
        {"the windows keep their holders meanwhile", [&] { router.PopModal(box); }, "a@1 a@2"},
        {"a window left is dropped", [&] { router.Leave(1, a); }, "a@2"},
    };
    for (const CStep& step : steps)
    {
        step.change();
        heard.clear();
        // Window 3 never joins and window 0 does not count as one, so both are dropped unless a
        // modal sink is up.
        for (BackendWindow window = 0; window < 4; ++window)
        {
            SBackendInput input;
            input.window = window;
            router.OnBackendInput(input);
        }
        EXPECT_EQ(heard, step.expected) << step.name;
        EXPECT_EQ(router.Routes(3), router.GetModal() != nullptr) << step.name;
    }
}

TEST(WindowRouterTest, ASinkMayLeaveOrPopWhileItHearsItsInput)
{
    CWindowRouter router;
    struct CLeaving final : IBackendInputSink
    {
        CWindowRouter& router;
        int heard = 0;
        explicit CLeaving(CWindowRouter& r) : router(r) {}
        void OnBackendInput(const SBackendInput& input) override
        {
            ++heard;
            // The sink removes itself in the middle of its own call, so the router must not rely
            // on its entry afterwards. Both ways out are tried each time, and the one that does
            // not apply changes nothing.
            router.Leave(input.window, *this);
            router.PopModal(*this);
        }
    } sink(router);
    router.Join(7, sink);
    SBackendInput input;
    input.window = 7;
    router.OnBackendInput(input);
    // No holder is left for window 7 by now, so this input is dropped and the count stays at 1.
    router.OnBackendInput(input);
    EXPECT_EQ(sink.heard, 1);
    router.PushModal(sink);
    router.OnBackendInput(input);
    router.OnBackendInput(input);
    EXPECT_EQ(sink.heard, 2);
    EXPECT_EQ(router.GetModal(), nullptr);
}

/** The toolkit's three hosts of a backend window, made and destroyed alike. */
TEST(WindowRouterTest, AHostJoinsWithItsBackendWindowAndLeavesWithIt)
{
    // Declared first and so destroyed last, after the loop that uses its clock and the hosts built
    // on it.
    CHeadlessBackend backend;
    CGUIRunLoop loop{&backend.GetClock()};
    CWindow window{backend};
    CWidget root;
    root.SetFrame({0, 0, 40, 30});
    CWidgetWindow widgetWindow{backend, root};
    CLightWidgetAdapter adapter{backend, new TestWidgets::CColorWidget("root", nullptr, {0, 0, 40, 30}, 1, 2, 3), true};
    struct CHost
    {
        const char* name;
        std::function<bool()> create;
        std::function<BackendWindow()> handle;
        std::function<void()> destroy;
    };
    // The hosts name their calls differently. The lambdas bring them to one form, so the loop
    // below demands the same of each.
    const std::vector<CHost> hosts = {
        {"window", [&] { return window.Create(); }, [&] { return window.GetNativeHandle(); }, [&] { window.Destroy(); }},
        {"widget window", [&] { return widgetWindow.Create({0, 0}); }, [&] { return widgetWindow.GetWindow(); },
         [&] { widgetWindow.Destroy(); }},
        {"light-widget host", [&] { return adapter.Create({0, 0}); }, [&] { return adapter.GetWindow(); },
         [&] { adapter.Destroy(); }},
    };
    CWindowRouter& router = backend.GetRouter();
    for (const CHost& host : hosts)
    {
        ASSERT_TRUE(host.create()) << host.name;
        const BackendWindow first = host.handle();
        IBackendInputSink* holder = router.GetTarget(first);
        EXPECT_NE(holder, nullptr) << host.name;
        ASSERT_TRUE(host.create()) << host.name << ": made again";
        EXPECT_EQ(router.GetTarget(first), nullptr) << host.name << ": the old window left";
        // The same sink must hold the new window, although the handle has changed.
        EXPECT_EQ(router.GetTarget(host.handle()), holder) << host.name;
        // Kept before the host is destroyed, so that the router can still be asked about this
        // window afterwards.
        const BackendWindow second = host.handle();
        host.destroy();
        EXPECT_EQ(router.GetTarget(second), nullptr) << host.name;
    }

    // A window's content shows in the window's backend window and hears its input through the
    // window, which keeps it.
    ASSERT_TRUE(window.Create());
    IBackendInputSink* holder = router.GetTarget(window.GetNativeHandle());
    CWidget content;
    content.SetSize({60, 50});
    ASSERT_TRUE(content.CreateAsWindowContent(window));
    ASSERT_NE(window.GetContentView(), nullptr);
    EXPECT_EQ(router.GetTarget(window.GetNativeHandle()), holder);
    content.Destroy();
    // Destroying the content must not take the window out of the router, or the window would stop
    // hearing its input.
    EXPECT_EQ(router.GetTarget(window.GetNativeHandle()), holder);
}

} // namespace
} // namespace Velmor::GUI::Private
