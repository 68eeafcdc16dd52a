/*
 * Drives the plug-in's editor view as a host would: the controller creates it, the host attaches
 * it to a window, asks its size, removes and releases it. One fixture wraps a fake GUI that logs
 * its openings and closings; the other runs the skin GUI on a headless backend, with a component
 * handler that echoes each edit. Both fetch the controller from the plug through queryInterface
 * and give both references back in the destructor, so a test has to release its view before it
 * ends.
 */
#include "Ext/VST3Plugin/Editor/CVST3PlugEditor.h"

#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Common/Velmor/Audio/Plugin/FakePluginGUI.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IPlugFrame.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Support/SchedulingFakes.h"
#include "Support/TestDisplay.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Containers/IConstValueVector.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/GUI/GUIBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

using namespace Velmor::Platform::VST3;
namespace Plugin = Velmor::Audio::Plugin;
namespace DSP = Velmor::Audio::DSP;
namespace GUI = Velmor::GUI;
using Plugin::Testing::CFakeGUI;

/** A processor without parameters: the view needs only a plug-in around its GUI. */
class CSilentProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CSilentProcessor() : mProcessInfo(1) {}
    IFilter* Clone() const override { return new CSilentProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        // A function-local static, so the returned reference stays valid after the processor
        // itself is gone.
        static const DSP::CFilterProductInfo info("Maker", "Silent");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }

protected:
    void OnProcess(const DSP::CProcessContext&) noexcept override {}

private:
    DSP::CProcessInfo mProcessInfo;
};

/** A host frame that records the sizes asked for; offers no run loop. */
class CFrame final : public IPlugFrame
{
public:
    // Clears the out pointer before refusing, so a caller that ignores the result finds null and
    // no stale pointer.
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are constants because the frame lives on the test's stack; a release never
    // deletes it, and it has to outlive the view's use of it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    // Copies the rectangle, so the caller's may go out of scope after the call. It does not call
    // back into the view.
    tresult resizeView(IPlugView*, ViewRect* rect) override
    {
        sizes.push_back(*rect);
        return kResultOk;
    }
    std::vector<ViewRect> sizes;
};

// Makes a window handle out of a plain number, so a test can recognise it in log.opened, as with
// 11 and 12 in AttachRemoveAndAttachAgain.
void* Window(std::uintptr_t id)
{
    return reinterpret_cast<void*>(id);
}

class VST3PlugEditorTest : public ::testing::Test
{
protected:
    VST3PlugEditorTest()
    {
        Plugin::CAudioPluginCreationInfo info;
        // The filter and the GUI go to the plug as raw pointers and the fixture deletes neither;
        // it keeps gui only to steer the fake and to send its notifications.
        info.filter = new CSilentProcessor;
        gui = new CFakeGUI(log);
        info.gui = gui;
        plug = new CVST3Plug(info, config);
        void* obj = nullptr;
        EXPECT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
        // The void pointer holds an IEditController, so it has to be cast back to that type first;
        // a direct cast to CVST3Controller could miss a base class offset.
        controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
    }
    // Gives back the reference queryInterface handed out as well as the plug's own.
    ~VST3PlugEditorTest() override
    {
        controller->release();
        plug->release();
    }

    // Declared before config, whose initializer reads the folder's path.
    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CStaticSettings config{folder.Path()};
    // The fake GUI writes here. Members are destroyed only after the destructor's body has
    // released the plug, so a GUI that closes during that release still finds its log.
    CFakeGUI::SLog log;
    CFakeGUI* gui = nullptr;
    CVST3Plug* plug = nullptr;
    CVST3Controller* controller = nullptr;
};

TEST_F(VST3PlugEditorTest, AcceptsOnlyTheX11EmbeddingType)
{
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    const struct
    {
        const char* type;
        tresult answer;
    } cases[] = {
        {"X11EmbedWindowID", kResultOk}, {"NSView", kInvalidArgument}, {"HWND", kInvalidArgument},
        {"HIView", kInvalidArgument},    {"", kInvalidArgument},       {nullptr, kInvalidArgument},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type != nullptr ? c.type : "null");
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.answer);
        // A type that the query refuses has to be refused by attached too, and before any GUI is
        // opened: log.opened is still empty after the loop.
        if (c.answer != kResultOk)
            EXPECT_EQ(view->attached(Window(7), c.type), kInvalidArgument);
    }
    EXPECT_TRUE(log.opened.empty());
    EXPECT_EQ(view->canResize(), kNotImplemented);
    view->release();
}

TEST_F(VST3PlugEditorTest, KeysReachingAViewThatShowsNothingStayTheHosts)
{
    // Space from a host that hands its keys over: unused, so the host runs its transport.
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->onKeyDown(u' ', 7, 0), kResultFalse) << "not attached";
    EXPECT_EQ(view->onKeyUp(u' ', 7, 0), kResultFalse) << "not attached";
    view->release();
}

TEST_F(VST3PlugEditorTest, OneViewAtATime)
{
    // An unknown name gives null and does not use up the single view, since the creation that
    // follows succeeds.
    EXPECT_EQ(controller->createView("other"), nullptr);
    IPlugView* first = controller->createView("editor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controller->createView("editor"), nullptr);
    // Releasing the first view is what makes room for the next; until then createView answers
    // null.
    first->release();
    IPlugView* next = controller->createView("editor");
    ASSERT_NE(next, nullptr);
    next->release();
}

TEST_F(VST3PlugEditorTest, AttachRemoveAndAttachAgain)
{
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(Window(11), kPlatformTypeX11EmbedWindowID), kResultOk);
    ViewRect rect;
    // 320 by 200 is the size the fake GUI reports when a test sets none.
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 200);
    // A null rectangle is answered with a failure code and not written to.
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(log.closes, 1);
    // The same view can be attached again after removed, and the GUI is then opened anew in the
    // new window.
    ASSERT_EQ(view->attached(Window(12), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(log.opened, (std::vector<std::uintptr_t>{11, 12}));
    // The last release of an attached view closes the GUI, which stays with the plug-in.
    view->release();
    // One close came from removed, the second from this release without a removed before it.
    EXPECT_EQ(log.closes, 2);
    EXPECT_FALSE(log.destroyed);
}

/** Polls until the plug-in's loop sleeps as asked, at most a few seconds. */
bool WaitForTasksAsleep(const Plugin::CAudioPluginInternalsBase& internals, bool asleep)
{
    // The steady clock ignores changes of the system time, so the limit of 4 seconds holds. With 5
    // ms between two looks, a change is noticed soon after it happens.
    const auto start = std::chrono::steady_clock::now();
    while (internals.AreTasksAsleep() != asleep)
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(4))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/** The loop's wake-ups over one second. */
long long WakeUpsOverOneSecond(const Plugin::CAudioPluginInternalsBase& internals)
{
    // The counter keeps running from before the call, so only the difference of two readings tells
    // the rate.
    const long long before = internals.GetLoopWakeUpCount();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return internals.GetLoopWakeUpCount() - before;
}

TEST_F(VST3PlugEditorTest, WithoutEditorAndAudioTheLoopSleepsAndAnAttachedViewWakesIt)
{
    const Plugin::CAudioPluginInternalsBase& internals = plug->GetInternals();
    // The loop may still be awake just after the plug is made, so the count below starts only once
    // it is seen asleep.
    ASSERT_TRUE(WaitForTasksAsleep(internals, true));
    // A sleeping loop may still wake now and then; two wake-ups in the second are tolerated.
    EXPECT_LE(WakeUpsOverOneSecond(internals), 2);

    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // A view not yet shown reads nothing.
    EXPECT_TRUE(internals.AreTasksAsleep());
    ASSERT_EQ(view->attached(Window(11), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The wake-up is waited for because it happens on the loop and not inside attached. The bound
    // below is the number of idle periods in a second less 2 for timing: a period of 50 ms, for
    // example, would ask for 1000 / 50 - 2 = 18.
    ASSERT_TRUE(WaitForTasksAsleep(internals, false));
    // Awake for the editor: an idle refresh every period.
    EXPECT_GE(WakeUpsOverOneSecond(internals), 1000 / Plugin::Detail::CPeriodicTasks::kIdlePeriodMs - 2);

    // Attachment and not the view's existence keeps the loop awake: it falls asleep here while the
    // view is still held.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(WaitForTasksAsleep(internals, true));
    view->release();
}

TEST_F(VST3PlugEditorTest, GUISizeChangeResizesTheViewOnlyWhileAttached)
{
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    CFrame frame;
    // No frame yet: nothing to tell.
    gui->sizeChanged.Notify();
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(Window(5), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The notification carries no size, so the new one has to be in place before Notify for the
    // view to pass it on.
    gui->size = {400, 250};
    gui->sizeChanged.Notify();
    // Exactly one request, although the GUI notified twice: the first came before there was a
    // frame.
    ASSERT_EQ(frame.sizes.size(), 1u);
    EXPECT_EQ(frame.sizes[0].left, 0);
    EXPECT_EQ(frame.sizes[0].top, 0);
    EXPECT_EQ(frame.sizes[0].right, 400);
    EXPECT_EQ(frame.sizes[0].bottom, 250);

    // Removed: the frame is forgotten, so a late size change reaches no host window.
    EXPECT_EQ(view->removed(), kResultOk);
    gui->sizeChanged.Notify();
    EXPECT_EQ(frame.sizes.size(), 1u);
    // A frame set back to null is forgotten as well.
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    // The removal dropped the frame, so it had to be set again before this second attachment for
    // the null case to mean anything.
    ASSERT_EQ(view->attached(Window(6), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    gui->sizeChanged.Notify();
    EXPECT_EQ(frame.sizes.size(), 1u);
    view->release();
}

TEST_F(VST3PlugEditorTest, SizeBeforeAttachedOpensTheGUIOffScreen)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ViewRect rect;
    // There is no host window yet, so the size can be known only by opening the GUI in some other
    // window.
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 200);
    ASSERT_EQ(log.opened.size(), 1u);
    // The GUI was given a real parent window and not a null id.
    EXPECT_NE(log.opened[0], 0u);
    ASSERT_EQ(view->attached(Window(9), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 320);
    // Attaching opens the GUI a second time, now in the host's window; the off-screen opening is
    // not carried over.
    EXPECT_EQ(log.opened.size(), 2u);
    view->release();
}

TEST_F(VST3PlugEditorTest, FailedOpeningIsNotRerunByTheHostsSizeQueries)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    // The opening is made to fail, and the zero size leaves the view nothing usable to pass on
    // from the GUI.
    gui->loads = false;
    gui->size = {0, 0};
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // Each opening runs the GUI's skin choice and its dialogs once: the first query opens, the
    // others and the attachment of the same opening do not.
    ViewRect rect;
    for (int query = 0; query < 4; ++query)
    {
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        // The host still gets a size that is not empty, even though the GUI failed and reports 0
        // by 0. The exact numbers are left open.
        EXPECT_GT(rect.right, 0);
        EXPECT_GT(rect.bottom, 0);
    }
    EXPECT_EQ(log.opened.size(), 1u);
    // The attachment reports the earlier failure without a new try; the log still holds one
    // opening afterwards.
    EXPECT_EQ(view->attached(Window(21), kPlatformTypeX11EmbedWindowID), kResultFalse);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(log.opened.size(), 1u);

    // Removed and attached anew: one more try, and a GUI that now loads is shown.
    EXPECT_EQ(view->removed(), kResultOk);
    gui->loads = true;
    gui->size = {500, 300};
    ASSERT_EQ(view->attached(Window(22), kPlatformTypeX11EmbedWindowID), kResultOk);
    // Up from 1: removed has cleared the remembered failure, so this attachment was allowed to
    // open again.
    EXPECT_EQ(log.opened.size(), 2u);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 300);
    view->release();
}

/** One parameter, "Level", 0 to 2 with its value as text; the plug-in's bypass comes before it. */
class CLevelProcessor final : public DSP::CBaseCoreDSPFilter
{
public:
    CLevelProcessor() : mProcessInfo(1)
    {
        using namespace Velmor::DataModel::Objects;
        mInputParamsInfo.SetSize(1, false);
        // The range runs from 0 to 2 and starts at 1, so a normalized value n means a level of 2n:
        // the start lies at 0.5, and 0.75 stands for 1.5.
        mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Level", "", "",
                                         new CParamValueToText("%.2f", false, "{value}"), 0.0, 2.0, 1.0);
    }
    IFilter* Clone() const override { return new CLevelProcessor(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Maker", "Level");
        return info;
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }

protected:
    void OnProcess(const DSP::CProcessContext&) noexcept override {}

private:
    DSP::CProcessInfo mProcessInfo;
};

/** A host's component handler as hosts write it: each edit is handed back to the controller's
    setParamNormalized at once, inside performEdit. */
class CEchoingHandler final : public IComponentHandler
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The handler is a member of the fixture, so counting has no effect on its life; the fixture
    // has to take it back from the controller before it goes.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult beginEdit(ParamID) override
    {
        ++begins;
        return kResultOk;
    }
    // The controller is entered again here before its own call to performEdit has returned. The
    // edit is counted first, so an echo mistaken for a new edit would show in the count.
    tresult performEdit(ParamID id, ParamValue value) override
    {
        ++edits;
        return controller->setParamNormalized(id, value);
    }
    tresult endEdit(ParamID) override
    {
        ++ends;
        return kResultOk;
    }
    tresult restartComponent(int32) override { return kResultOk; }

    // Holds no reference of its own; the fixture sets it before it installs the handler, since
    // performEdit uses it directly.
    IEditController* controller = nullptr;
    int begins = 0;
    int edits = 0;
    int ends = 0;
};

/** The product's editor class over the headless backend, in a plug-in whose host echoes every
    edit; the test's thread is the main thread. The editor schedules through the test's invoker and
    timers, or (as in the product) through those of its own window on the loop. */
class VST3PlugSkinEditorTest : public ::testing::TestWithParam<bool>
{
protected:
    VST3PlugSkinEditorTest()
    {
        const std::filesystem::path skin = std::filesystem::path(folder.Path()) / "editor.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the GUI is told to use it. Without spacing or margin the 40 by 40 knob
        // sits in the top left corner, which puts its centre at 20, 20, where the drag starts.
        std::ofstream(skin) << "<SKIN><COLUMN spacing='0' margin='0'>"
                               "<INVISIBLE_PARAM_KNOB param_id='dsp.input1' width='40' height='40'>"
                               "<PARAM_TOOLTIP param_id='dsp.input1'/></INVISIBLE_PARAM_KNOB>"
                               "<VALUE param_id='dsp.input1' width='40'/><PARAM_TEXT param_id='dsp.input1'/>"
                               "<RULER param_info_id='dsp.input1.info' width='40' height='20'/></COLUMN></SKIN>";
        GUI::SBackendWindowParams params;
        params.frame = {0, 0, 400, 300};
        hostWindow = backend.CreateWindow(params);
        backend.ShowWindow(hostWindow, true);
        Plugin::CAudioPluginCreationInfo info;
        info.filter = new CLevelProcessor;
        // "Own" means the test's own: true passes the queued invoker and the manual timers that
        // Tick works off by hand, false passes null for both.
        const bool ownScheduling = GetParam();
        gui = new Plugin::CAudioPluginSkinGUI(backend, ownScheduling ? &invoker : nullptr,
                                              ownScheduling ? &timer : nullptr);
        gui->GetSkinWidget().SetShowLoadingReport(false);
        info.gui = gui;
        plug = new CVST3Plug(info, config);
        gui->SetSkinFile(skin.string().c_str());
        void* obj = nullptr;
        EXPECT_EQ(plug->queryInterface(IEditController::iid.data(), &obj), kResultOk);
        controller = static_cast<CVST3Controller*>(static_cast<IEditController*>(obj));
        handler.controller = controller;
        EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    }
    // Takes the handler back first, so the controller keeps no pointer to a fixture member that
    // ignores reference counts.
    ~VST3PlugSkinEditorTest() override
    {
        (void)controller->setComponentHandler(nullptr);
        controller->release();
        plug->release();
    }

    // Passes the backend's window number in the pointer form that attached expects.
    void* HostView() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)); }
    const Velmor::AppEngine::IConstAppObjectsDictionary& SkinObjects()
    {
        return gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
    }
    /** The left button on the editor's window: pressed, moved, released. */
    void Mouse(GUI::Private::EBackendInput kind, int x, int y, bool held)
    {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        // The input goes to the editor's own window, so the view has to be attached before Mouse
        // is called.
        input.window = static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(gui->GetNativeView()));
        input.x = x;
        input.y = y;
        // Only a press and a release name the button that changed; a move carries -1. The buttons
        // mask tells what is held after the event, which is why a release is sent with held false.
        const bool button = kind == GUI::Private::EBackendInput::kButtonDown || kind == GUI::Private::EBackendInput::kButtonUp;
        input.button = button ? 0 : -1;
        input.buttons = held ? GUI::Private::kBackendButtonLeft : 0u;
        // Time moves on by 10 ms before each input, so no two of them carry the same time.
        backend.GetManualClock().Advance(10);
        backend.Send(input);
    }
    /** One turn of every timer the editor started: the model's refresh among them. */
    void Tick()
    {
        // What was posted first: a refresh that keeps its spacing then waits on a timer.
        invoker.RunAll();
        // The commands are copied first because a tick may start or stop timers and so change the
        // list being walked.
        std::vector<Velmor::Core::ICommand*> commands;
        for (const auto& timer : this->timer.timers)
            commands.push_back(timer.first);
        for (Velmor::Core::ICommand* command : commands)
            timer.Tick(command);
        // Runs what the ticks have just posted, so its effects are there when Tick returns.
        invoker.RunAll();
        // The window's timers, on the loop's clock: a second covers every refresh period.
        for (int i = 0; i < 20; ++i)
        {
            // Twenty steps of 50 ms with a run after each, so that a timer started in one step can
            // still fall due in a later one.
            backend.GetManualClock().Advance(50);
            loop.RunPending();
        }
    }

    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CStaticSettings config{folder.Path()};
    Velmor::Platform::HeadlessGUI::CHeadlessBackend backend;
    // Built on the backend's clock, so the backend has to be declared before it.
    GUI::CGUIRunLoop loop{&backend.GetClock()};
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    GUI::BackendWindow hostWindow = 0;
    CEchoingHandler handler;
    Plugin::CAudioPluginSkinGUI* gui = nullptr;
    CVST3Plug* plug = nullptr;
    CVST3Controller* controller = nullptr;
};

TEST_P(VST3PlugSkinEditorTest, KnobDragGoesToTheHostThatEchoesItBack)
{
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(HostView(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_NE(gui->GetNativeView(), nullptr);
    Mouse(GUI::Private::EBackendInput::kMotion, 20, 20, false);
    Mouse(GUI::Private::EBackendInput::kButtonDown, 20, 20, true);
    // Ten moves upward, from 18 to 0 in steps of 2, each followed by a full refresh, so the host's
    // echoes arrive while the knob is still held.
    for (int y = 18; y >= 0; y -= 2)
    {
        Mouse(GUI::Private::EBackendInput::kMotion, 20, y, true);
        Tick();
    }
    Mouse(GUI::Private::EBackendInput::kButtonUp, 20, 0, false);
    Tick();
    // The whole drag is one gesture: the echoes in between neither end it nor begin another.
    EXPECT_EQ(handler.begins, 1);
    EXPECT_EQ(handler.ends, 1);
    EXPECT_GT(handler.edits, 0);
    // Parameter 1 is the level, as the bypass comes before it. It started at 0.5, so dragging up
    // has to raise it.
    EXPECT_GT(controller->getParamNormalized(1), 0.5);
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}

TEST_P(VST3PlugSkinEditorTest, HostChangeReachesTheOpenEditorAtTheNextRefresh)
{
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(HostView(), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The pointer is read again after the view was removed and attached anew, so the object has to
    // live through the closing of the editor.
    auto* level = Velmor::AppEngine::FindAppObject<Velmor::DataModel::IConstCaptureParam>(SkinObjects(), "dsp.input1",
                                                                                          false);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetValue(), 1.0);
    // What a block's change for the parameter does: the editor follows at its next refresh.
    controller->GetInputAdapters().GetAdapter(1).SetNormalizedValue(0.75);
    Tick();
    // 0.75 of the range from 0 to 2.
    EXPECT_EQ(level->GetValue(), 1.5);
    ASSERT_EQ(controller->setParamNormalized(1, 1.0), kResultOk);
    Tick();
    EXPECT_EQ(level->GetValue(), 2.0);
    // Following the host must not count as an edit by the user; otherwise host and editor would
    // answer each other.
    EXPECT_EQ(handler.edits, 0) << "a host's change was sent back to it";

    // Closed and opened again, the editor shows what the host set meanwhile.
    EXPECT_EQ(view->removed(), kResultOk);
    // Set while no editor is shown, so the value has to be picked up from the controller when the
    // view is attached again.
    ASSERT_EQ(controller->setParamNormalized(1, 0.25), kResultOk);
    ASSERT_EQ(view->attached(HostView(), kPlatformTypeX11EmbedWindowID), kResultOk);
    Tick();
    EXPECT_EQ(level->GetValue(), 0.5);
    view->release();
}

// Runs every test of the fixture twice, once for each way of scheduling, and gives the runs
// readable names in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Scheduling, VST3PlugSkinEditorTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "TestInvokerAndTimers" : "WindowInvokerAndTimers"; });

} // namespace
} // namespace VelmorExt::VST3Plugin
