/*
 * Takes a skin widget through loading, opening with a native view, closing, unloading and failed
 * loads, and then tests the open list and the skin data on their own. Loading and opening are
 * separate: a skin counts as loaded for the widget's listeners once it also has a view, and model
 * timers and queued calls wait for that moment. The host's timer and invoker are stepped by hand
 * with Tick and RunAll, which lets the tests count runs exactly and look at what is still pending
 * between two steps.
 */
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"

#include "SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Velmor::Testing::CFunctionCommand;

// The two cells take 70 by 50 of the 120 by 80 skin, which leaves plain background towards the
// lower right corner. The parameter is persistent, so it is part of the saved state.
const char* const kSkin = "<SKIN width='120' height='80' background_color='#204060'>"
                          "<PARAM id='gain' max='10' persistent='true'/>"
                          "<ROW><CELL width='40' height='30'/><CELL width='30' height='50'/></ROW></SKIN>";

// Looks the parameter up anew on each call, since unloading empties the object list and a pointer
// kept from an earlier load would no longer be valid. Null when no skin with a gain is loaded.
DataModel::ICaptureParam* Gain(CGUISkinWidget& widget)
{
    return FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "gain", false);
}

// Counts by walking the names, because a skin's objects have to be gone from the model after an
// unload or a failed load. The iterator belongs to the caller, hence the unique_ptr.
std::size_t ObjectCount(CGUISkinWidget& widget)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        widget.GetSkinData().GetModel().GetObjects().CreateNamesIterator());
    std::size_t count = 0;
    for (names->First(); !names->IsDone(); names->Next())
        ++count;
    return count;
}

TEST(SkinWidget, LoadsOpensClosesAndUnloadsASkin)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string path = host.Write(kSkin, "skin.xml");

    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    EXPECT_TRUE(widget.IsSkinLoaded(path.c_str(), 1.0));
    // Path and number must both match what was given to LoadSkin; a null path matches nothing.
    EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 2.0));
    EXPECT_FALSE(widget.IsSkinLoaded(nullptr, 1.0));
    ASSERT_NE(Gain(widget), nullptr);
    // Loaded without a native view: not open yet.
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_EQ(host.loadedChanged.count, 0);

    ASSERT_TRUE(widget.CreateView({0, 0}));
    EXPECT_TRUE(widget.IsLoaded());
    EXPECT_EQ(host.loadedChanged.count, 1);

    // Closing notifies as opening did, so the count goes from 1 to 2.
    widget.DestroyView();
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_EQ(host.loadedChanged.count, 2);
    // Closing keeps the skin: a new view opens it again.
    EXPECT_TRUE(widget.IsSkinLoaded(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    EXPECT_TRUE(widget.IsLoaded());

    // Unloads while the view is still there: the skin closes, and its registered items and model
    // objects go with it.
    widget.UnloadSkin();
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 1.0));
    EXPECT_EQ(widget.GetSkinData().GetRegisteredCount(), 0u);
    EXPECT_EQ(ObjectCount(widget), 0u);
    EXPECT_TRUE(host.backend.GetShownMessageBoxes().empty());

    // The same widget loads again.
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    EXPECT_TRUE(widget.IsLoaded());
}

TEST(SkinWidget, DrawsTheLoadedSkinAtItsSizeInItsBackgroundColour)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    // The cast is unchecked and relies on the widget being a CLightWidgetAdapter, which gives
    // access to the backend and window that hold the picture.
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(picture);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 120);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 80);
    // The stride is in bytes and may be more than width times four, so the row is found on a byte
    // pointer first. Pixel (110, 70) is inside the skin but outside the 70 by 50 taken by the
    // cells, so it shows the background with full alpha.
    const unsigned char* row = cairo_image_surface_get_data(picture) + 70 * cairo_image_surface_get_stride(picture);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[110], 0xFF204060u);

    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    // The picture is written on every run, to /tmp when the variable is not set.
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-widget-containers.png";
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
}

// One way for a load to fail, with the name shown in the trace.
struct SFailedLoad
{
    const char* what;
    const char* skin; // null: no file at all
};

TEST(SkinWidget, TheSkinsOpacityReachesAWindowOfItsOwnButNotOneInsideAHosts)
{
    struct SCase
    {
        const char* name;
        const char* opacity; // the skin's attribute
        // Handed to CreateView as the parent: 0 gives the widget a window of its own.
        std::uintptr_t hostWindow;
        // The opacity the native window gets. In a window of its own, 0.5 becomes 145.5 / 255,
        // about 0.571, and 0 becomes 35.5 / 255, about 0.139, so the window never vanishes. Full
        // opacity is exactly 1.0, where the same formula would give 255.5 / 255.
        double shown;
    };
    const SCase cases[] = {
        {"a window of its own, half", "0.5", 0, (220.0 * 0.5 + 35.5) / 255.0},
        {"a window of its own, none asked", nullptr, 0, 1.0},
        {"a window of its own, nothing left: still there to find", "0", 0, 35.5 / 255.0},
        {"inside a host's window", "0.5", 0x7000, 1.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        // A null opacity leaves the attribute out altogether, which is a different case from
        // writing "0".
        const std::string attribute = c.opacity != nullptr ? std::string(" window.opacity='") + c.opacity + "'" : "";
        ASSERT_TRUE(widget.LoadSkin(host.Write("<SKIN width='40' height='30'" + attribute + "/>", "skin.xml").c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}, c.hostWindow));
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        const auto* window = host.backend.FindWindow(adapter.GetWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_NEAR(window->params.opacity, c.shown, 1e-9);
        // The widget keeps reporting what the skin asked for, whatever the window shows: inside a
        // host's window it says 0.5 while the window stays at 1.0.
        EXPECT_DOUBLE_EQ(widget.GetOpacity(), c.opacity != nullptr ? std::atof(c.opacity) : 1.0);
    }
}

// Each case fails at another stage: the text does not parse because ROW is left open, the skin
// names an action that does not exist, the root element is not SKIN, or the file is not there. The
// outcome has to be the same for all four.
TEST(SkinWidget, AFailedLoadLeavesNothingLoadedAndNothingRunning)
{
    const std::vector<SFailedLoad> cases = {
        {"malformed text", "<SKIN><PARAM id='p' max='10'/><ROW></SKIN>"},
        {"build pass fails", "<SKIN right_click_action='nope'><ROW/></SKIN>"},
        {"not a skin", "<MODEL/>"},
        {"no file", nullptr},
    };
    for (const SFailedLoad& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        // A skin that loaded before does not survive a failed load either.
        const std::string good = host.Write(kSkin, "good.xml");
        ASSERT_TRUE(widget.LoadSkin(good.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        widget.UnloadSkin();
        // Runs whatever loading and opening queued, so that the command posted next is the one the
        // checks below are about.
        host.invoker.RunAll();
        bool ran = false;
        bool destroyed = false;
        // This call is waiting when the bad skin is loaded. The two flags tell apart a command
        // that was run from one that was deleted without running.
        widget.GetSkinData().GetSkinModel().GetThreadInvoker()->Post(
            new CFunctionCommand([&ran] { ran = true; }, &destroyed), true);

        const std::string path = c.skin != nullptr ? host.Write(c.skin, "bad.xml") : good + ".missing";
        EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.5));
        EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 1.5));
        EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 0));
        EXPECT_FALSE(widget.IsLoaded());
        EXPECT_EQ(widget.GetSkinData().GetRegisteredCount(), 0u);
        EXPECT_EQ(ObjectCount(widget), 0u);
        EXPECT_FALSE(widget.GetTimerSerializer().IsEnabled());
        EXPECT_TRUE(host.timer.timers.empty());
        // Checked before RunAll, so the failed load itself must have deleted the command; the
        // RunAll after it shows that no call left in the host's queue runs it either.
        EXPECT_TRUE(destroyed) << "the invoker's queue was not emptied";
        host.invoker.RunAll();
        EXPECT_FALSE(ran);
        // The model ends up enabled and the log empty, so the next load does not start with
        // leftovers; the messages have gone into the box checked below.
        EXPECT_TRUE(widget.GetSkinData().GetSkinModel().IsEnabled());
        EXPECT_EQ(widget.GetMessageLog().GetMessageCount(), 0);
        EXPECT_FALSE(host.backend.GetShownMessageBoxes().empty()) << "no loading report";
    }
}

TEST(SkinWidget, TheSavedStateIsVersionTwoWithTheModelStateAndRestoresIntoTheNextLoad)
{
    // Outlives the first host, so the state is carried to a second widget by this object alone.
    Serialization::CMemDataObject saved;
    {
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        // Before any load: version 2 and an empty state.
        Serialization::CMemDataObject empty;
        ASSERT_TRUE(widget.SerializeTo(empty));
        int version = 0;
        ASSERT_TRUE(empty.ReadInt("version", version));
        EXPECT_EQ(version, 2);
        CModelState emptyState;
        ASSERT_TRUE(empty.ReadObject("state", emptyState));
        EXPECT_TRUE(emptyState.params.empty());

        ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        // The skin text never mentions 7, so finding it after a later load proves that it came
        // from the saved state.
        Gain(widget)->SetValue(7);
        ASSERT_TRUE(widget.SerializeTo(saved));
    }
    int version = 0;
    ASSERT_TRUE(saved.ReadInt("version", version));
    EXPECT_EQ(version, 2);
    CModelState state;
    ASSERT_TRUE(saved.ReadObject("state", state));
    ASSERT_EQ(state.params.size(), 1u);
    EXPECT_EQ(state.params[0].value, 7);

    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    // Restored before there is a skin: the widget holds the state until LoadSkin has built the
    // parameter it belongs to.
    ASSERT_TRUE(widget.DeSerializeFrom(saved));
    ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
    ASSERT_NE(Gain(widget), nullptr);
    EXPECT_EQ(Gain(widget)->GetValue(), 7);

    // Written again, the same state; a stream without "state" empties the held one.
    Serialization::CMemDataObject again;
    // Saving works without a view as well, since this host never called CreateView.
    ASSERT_TRUE(widget.SerializeTo(again));
    CModelState stateAgain;
    ASSERT_TRUE(again.ReadObject("state", stateAgain));
    ASSERT_EQ(stateAgain.params.size(), 1u);
    EXPECT_EQ(stateAgain.params[0].value, 7);
    Serialization::CMemDataObject noState;
    ASSERT_TRUE(widget.DeSerializeFrom(noState));
    EXPECT_TRUE(widget.GetHeldState().params.empty());
}

// Timer periods as the skin asks for them, the one period the host's timer should get, and the
// resulting runs.
struct STimerCase
{
    std::vector<int> periods;
    int base;
    std::vector<int> ticksPerFourBase; // runs of each timer in four base periods
};

TEST(SkinWidget, ModelTimersRoundUpToTenMillisecondsAndTickAtTheirGreatestCommonDivisor)
{
    // 15 and 38 round up to 20 and 40, whose divisor is 20; four ticks make 80 ms, so they run 4
    // times and 2 times. 10 and 25 become 10 and 30 with a divisor of 10, so in 40 ms the second
    // runs once. 95 becomes 100, which keeps the divisor at 100.
    const std::vector<STimerCase> cases = {
        {{15, 38}, 20, {4, 2}},
        {{1}, 10, {4}},
        {{10, 25}, 10, {4, 1}},
        {{95, 100, 200}, 100, {4, 4, 2}},
    };
    for (const STimerCase& c : cases)
    {
        SCOPED_TRACE(c.base);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
        System::ITimerProvider* provider = widget.GetSkinData().GetSkinModel().GetTimerProvider();
        std::vector<int> runs(c.periods.size(), 0);
        // Held by pointer so that a command's address, which the provider is given, stays the same
        // while the vector grows.
        std::vector<std::unique_ptr<CFunctionCommand>> commands;
        for (std::size_t i = 0; i < c.periods.size(); ++i)
        {
            // The index is captured by value, because the loop variable is gone when the timer
            // ticks.
            commands.push_back(std::make_unique<CFunctionCommand>([&runs, i] { ++runs[i]; }));
            provider->StartTimer(c.periods[i], commands.back().get());
        }
        // Closed, nothing ticks.
        EXPECT_EQ(host.timer.Only(), nullptr);

        ASSERT_TRUE(widget.CreateView({0, 0}));
        // One host timer serves all the model's timers, however many were started.
        Core::ICommand* tick = host.timer.Only();
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(host.timer.PeriodOf(tick), c.base);
        for (int i = 0; i < 4; ++i)
            host.timer.Tick(tick);
        EXPECT_EQ(runs, c.ticksPerFourBase);

        widget.DestroyView();
        EXPECT_EQ(host.timer.Only(), nullptr);
        // The commands are destroyed before the host, so their timers are stopped first; otherwise
        // the provider would still have them registered.
        for (auto& command : commands)
            provider->StopTimer(command.get(), false);
    }
}

TEST(SkinWidget, CallsQueuedWhileClosedRunOnceOnOpenAndAreDroppedOnUnload)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
    System::IThreadInvoker* invoker = widget.GetSkinData().GetSkinModel().GetThreadInvoker();
    int runs = 0;
    ASSERT_TRUE(invoker->Post(new CFunctionCommand([&runs] { ++runs; }), true));
    // The post was accepted, but with no view the call stays in the skin's own queue and running
    // the host's queue does not reach it.
    host.invoker.RunAll();
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(widget.CreateView({0, 0}));
    host.invoker.RunAll();
    EXPECT_EQ(runs, 1);
    // A second pass finds nothing left, so opening did not hand the call over twice.
    host.invoker.RunAll();
    EXPECT_EQ(runs, 1);

    widget.DestroyView();
    bool destroyed = false;
    ASSERT_TRUE(invoker->Post(new CFunctionCommand([&runs] { ++runs; }, &destroyed), true));
    // The call was posted after closing and never had a view to run in; unloading deletes it, and
    // runs stays at 1.
    widget.UnloadSkin();
    host.invoker.RunAll();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(destroyed);
}

// What happens to the widget between the posting of a state change and the moment the GUI thread
// gets to it.
enum class EAfterPost
{
    StaysOpen,
    Unload,
    Destroy,
};

TEST(SkinWidget, AStateChangeFromAnotherThreadIsDisarmedWhenTheSkinUnloadsOrTheWidgetGoes)
{
    const std::vector<std::pair<EAfterPost, int>> cases = {
        {EAfterPost::StaysOpen, 1},
        {EAfterPost::Unload, 0},
        {EAfterPost::Destroy, 0},
    };
    for (const auto& [after, notifications] : cases)
    {
        SCOPED_TRACE(static_cast<int>(after));
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
        // Before the view exists a change is not told at all.
        host.invoker.current = false;
        widget.GetModelStateChangedListener().Execute();
        host.invoker.current = true;
        EXPECT_EQ(host.invoker.Pending(), 0u);

        ASSERT_TRUE(widget.CreateView({0, 0}));
        // Empties the queue of what opening may have posted, so that the single pending call
        // counted below is the state change.
        host.invoker.RunAll();
        host.invoker.current = false;
        widget.GetModelStateChangedListener().Execute();
        host.invoker.current = true;
        EXPECT_EQ(host.stateChanged.count, 0);
        ASSERT_EQ(host.invoker.Pending(), 1u);

        if (after == EAfterPost::Unload)
            widget.UnloadSkin();
        // From here on the widget reference is dangling; of the code below, just the StaysOpen
        // branch uses it.
        if (after == EAfterPost::Destroy)
            host.widget.reset();
        // The posted call is still in the host's queue in all three cases. After an unload or a
        // destroyed widget it must do nothing when it runs, and not touch the widget.
        host.invoker.RunAll();
        EXPECT_EQ(host.stateChanged.count, notifications);
        if (after == EAfterPost::StaysOpen)
        {
            // On the GUI thread it is told at once.
            widget.GetModelStateChangedListener().Execute();
            EXPECT_EQ(host.stateChanged.count, notifications + 1);
        }
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing

namespace Velmor::AppEngine::Testing
{
namespace
{

// Priority 0 keeps the model timers on the host's run loop timer, where Only finds them; with 2
// they are driven elsewhere and the host's timer has none.
TEST(SkinWidget, ARefreshPriorityMovesTheModelTimersOffTheRunLoopAndBackWithoutLosingThem)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    ASSERT_TRUE(widget.LoadSkin(host.Write(kSkin, "skin.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    int runs = 0;
    CFunctionCommand refresh([&runs] { ++runs; });
    widget.GetSkinData().GetSkinModel().GetTimerProvider()->StartTimer(30, &refresh);
    ASSERT_NE(host.timer.Only(), nullptr);

    // The same priority again changes nothing; another moves the timers, the enabled state kept.
    widget.SetRefreshPriority(0);
    EXPECT_NE(host.timer.Only(), nullptr);
    widget.SetRefreshPriority(2);
    EXPECT_EQ(host.timer.Only(), nullptr);
    EXPECT_TRUE(widget.GetTimerSerializer().IsEnabled());
    widget.SetRefreshPriority(0);
    Core::ICommand* tick = host.timer.Only();
    ASSERT_NE(tick, nullptr);
    // The timer was started once, before the moves, and comes back with its period of 30 and its
    // command intact.
    EXPECT_EQ(host.timer.PeriodOf(tick), 30);
    host.timer.Tick(tick);
    EXPECT_EQ(runs, 1);
    // refresh is destroyed before the host, so its timer must not stay registered.
    widget.GetSkinData().GetSkinModel().GetTimerProvider()->StopTimer(&refresh, false);
}

// An entry returns whether it opened, and the list remembers that, so later passes call the failed
// ones alone. Execute and OpenNext return true once nothing is left to open, and false while the
// list is disabled.
TEST(WidgetOpenList, OpensEachEntryOnceWhileEnabledAndAgainAfterClosing)
{
    CWidgetOpenList list;
    std::vector<int> opens(3, 0);
    bool secondReady = false;
    list.AddCommand([&] { return ++opens[0] > 0; });
    // Counts the attempt even when it fails, which is how the retry shows up as a 2 below.
    list.AddCommand([&] { ++opens[1]; return secondReady; });
    list.SetEnabled(false);
    EXPECT_FALSE(list.Execute());
    EXPECT_FALSE(list.OpenNext());
    EXPECT_EQ(opens, (std::vector<int>{0, 0, 0}));

    list.SetEnabled(true);
    // The first entry opens and the second refuses, so the result is false although one of them
    // succeeded.
    EXPECT_FALSE(list.Execute());
    EXPECT_EQ(opens, (std::vector<int>{1, 1, 0}));
    // Only what did not open is tried again.
    secondReady = true;
    EXPECT_TRUE(list.OpenNext());
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(opens, (std::vector<int>{1, 2, 0}));

    // A child list added to an enabled list opens at once; one added to a disabled list waits.
    CWidgetOpenList child;
    child.AddCommand([&] { return ++opens[2] > 0; });
    list.AddChildList(&child);
    EXPECT_EQ(opens[2], 1);
    list.RemoveChildList(&child);
    // Makes the child forget that it is open; without this, enabling the list again would have
    // nothing to open and the count would stay at 1.
    child.CloseAll();
    list.SetEnabled(false);
    list.AddChildList(&child);
    EXPECT_EQ(opens[2], 1);
    list.SetEnabled(true);
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(opens, (std::vector<int>{1, 2, 2}));

    // Closing reaches the child list too, so the next Execute opens all three entries once more.
    list.CloseAll();
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(opens, (std::vector<int>{2, 3, 3}));
}

// Close runs the close commands but keeps them, and Unload runs them again before the disconnect
// commands and then deletes both kinds. A second Unload finds nothing registered and notifies
// nobody.
TEST(SkinData, UnloadReleasesEverythingRegisteredAndIsHarmlessTwice)
{
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CGUISkinData data(&timer, &invoker, nullptr, nullptr);
    std::vector<std::string> order;
    bool closeDeleted = false;
    bool disconnectDeleted = false;
    data.AddCloseCommand(new CFunctionCommand([&] { order.push_back("close"); }, &closeDeleted));
    data.AddDisconnectCommand(new CFunctionCommand([&] { order.push_back("disconnect"); }, &disconnectDeleted));
    data.AddLightWidget(new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(), true));
    CCounter loadedChanged;
    data.GetLoadedChangedEvent().AddListener(&loadedChanged);
    data.SetLoaded(true);
    // Setting the same state again is not a change, so the listener hears one event.
    data.SetLoaded(true);
    EXPECT_EQ(loadedChanged.count, 1);

    data.Close();
    EXPECT_EQ(order, (std::vector<std::string>{"close"}));
    data.Unload();
    EXPECT_EQ(order, (std::vector<std::string>{"close", "close", "disconnect"}));
    EXPECT_TRUE(closeDeleted);
    EXPECT_TRUE(disconnectDeleted);
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(loadedChanged.count, 2);
    EXPECT_EQ(data.GetRegisteredCount(), 0u);
    data.Unload();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(loadedChanged.count, 2);
    Core::ICommand* listener = &loadedChanged;
    // The counter is destroyed before the skin data, so it has to be taken off the event first.
    data.GetLoadedChangedEvent().RemoveListener(listener, false);
}

// An element's edit gesture: a source the skin data listens to.
class CGestureSource final : public Core::ICapture
{
public:
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &began; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &ended; }
    bool IsCapturing() const override { return capturing; }
    void BeginCapture() override
    {
        // The flag changes before the event goes out, so a listener that asks IsCapturing sees the
        // new state. Nothing checks for a missing begin: a surplus EndCapture still notifies, and
        // the cases with extra ends depend on that.
        capturing = true;
        began.Notify();
    }
    void EndCapture() override
    {
        capturing = false;
        ended.Notify();
    }
    Core::CEventProvider began;
    Core::CEventProvider ended;
    bool capturing = false;
};

// One sequence of steps and the events the skin data itself should send for it.
struct SCaptureCase
{
    const char* what;
    // a/b: that source begins (upper case) or ends (lower case); S/s: the skin data's own begin/end;
    // r: source a is removed; d: the skin data disconnects.
    const char* steps;
    int begins;
    int ends;
    bool capturingAtEnd;
};

// The skin data adds up the running gestures of its sources and its own, and notifies just when
// the sum leaves zero or returns to it. For "ABab" the sum goes 1, 2, 1, 0: a begin at the first
// step and an end at the last. For "AaaaBb" it goes 1, 0, 0, 0, 1, 0, which makes two of each.
TEST(SkinData, CountsTheGesturesOfItsCaptureSourcesAsOne)
{
    const std::vector<SCaptureCase> cases = {
        {"an end without a begin notifies nothing", "s", 0, 0, false},
        {"a source's end without a begin notifies nothing", "a", 0, 0, false},
        {"one gesture", "Aa", 1, 1, false},
        {"overlapping sources: one begin, one end after the last", "ABab", 1, 1, false},
        {"nested the other way", "ABba", 1, 1, false},
        {"extra ends stay at zero and the next gesture counts again", "AaaaBb", 2, 2, false},
        {"the skin's own gesture overlaps a source's", "SAsa", 1, 1, false},
        {"a source removed mid-gesture ends its part", "Ar", 1, 1, false},
        {"a removed source is no longer heard", "rAa", 0, 0, false},
        {"disconnection ends cut-off gestures and forgets the sources", "ABdAB", 1, 1, false},
        {"still capturing while one source runs", "ABa", 1, 0, true},
    };
    for (const SCaptureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velmor::Testing::CManualTimerProvider timer;
        Velmor::Testing::CQueuedInvoker invoker;
        // The sources are declared before the skin data that listens to them, so they outlive it.
        CGestureSource a;
        CGestureSource b;
        CGUISkinData data(&timer, &invoker, nullptr, nullptr);
        // The skin data is its own capture, so the S and s steps act on the same object the
        // listeners are added to.
        ASSERT_EQ(data.GetCapture(), &data);
        data.AddCapture(&a);
        data.AddCapture(&b);
        CCounter begins;
        CCounter ends;
        data.GetBeginCaptureEventProvider()->AddListener(&begins);
        data.GetEndCaptureEventProvider()->AddListener(&ends);
        for (const char* step = c.steps; *step != '\0'; ++step)
        {
            switch (*step)
            {
            case 'A': a.BeginCapture(); break;
            case 'a': a.EndCapture(); break;
            case 'B': b.BeginCapture(); break;
            case 'b': b.EndCapture(); break;
            case 'S': data.BeginCapture(); break;
            case 's': data.EndCapture(); break;
            case 'r': data.RemoveCapture(&a); break;
            case 'd': data.Disconnect(); break;
            // FAIL leaves the test at once, so a mistyped step cannot pass as one that does
            // nothing.
            default: FAIL() << *step;
            }
        }
        EXPECT_EQ(begins.count, c.begins);
        EXPECT_EQ(ends.count, c.ends);
        EXPECT_EQ(data.IsCapturing(), c.capturingAtEnd);
        // Both counters are destroyed before the skin data, so they are removed from its events
        // first. After "ABa" one gesture is still running, and with the listeners gone nothing
        // that Unload sends can reach them.
        Core::ICommand* listener = &begins;
        data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
        data.Unload();
    }
}

// A widget's "cursor" shows over it, a system one by name; an unknown system name (names are
// compared with their case) and a file that does not load are warnings and leave the arrow.
TEST(SkinWidget, TheCursorOfAWidgetShowsOverItAndWhatCannotBeShownWarns)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string path =
        host.Write("<SKIN width='200' height='20'><PARAM id='p' max='1'/><ROW>"
                   "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='20' cursor='system::hand'/>"
                   "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='20' cursor='system::Hand'/>"
                   "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='20' cursor='missing.cur'/>"
                   "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='20' cursor='system::size_h'/>"
                   "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='20' cursor=''/>"
                   "</ROW></SKIN>",
                   "skin.xml");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    const GUI::Private::BackendWindow window = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()).GetWindow();
    ASSERT_NE(host.backend.FindWindow(window), nullptr);

    // The knobs stand side by side, 40 wide, so x 20, 60, 100, 140 and 180 are their centres in
    // order. Kind 0 is the arrow, shown for the wrong case, the missing file and the empty name.
    // Going back to 20 shows that the hand returns after an arrow.
    const std::pair<int, int> shown[] = {{20, 1}, {60, 0}, {100, 0}, {140, 6}, {180, 0}, {20, 1}};
    for (const auto& [x, kind] : shown)
    {
        GUI::Private::SBackendInput move;
        move.kind = GUI::Private::EBackendInput::kMotion;
        move.window = window;
        move.x = x;
        move.y = 10;
        host.backend.Send(move);
        EXPECT_EQ(host.backend.FindWindow(window)->cursor, kind) << "at " << x;
    }
    // The loading report shows the warnings, one line each.
    const std::string missing = (std::filesystem::path(path).parent_path() / "missing.cur").string();
    // Both warnings share one box; the assertion also guards the call to front below.
    ASSERT_EQ(host.backend.GetShownMessageBoxes().size(), 1u);
    const std::string& report = host.backend.GetShownMessageBoxes().front().text;
    for (const std::string& warning : {std::string("'Hand': unknown system cursor. Using default cursor instead."),
                                       "'" + missing + "': could not load cursor. Using default cursor instead."})
        EXPECT_NE(report.find(warning), std::string::npos) << report;
}

} // namespace
} // namespace Velmor::AppEngine::Testing
