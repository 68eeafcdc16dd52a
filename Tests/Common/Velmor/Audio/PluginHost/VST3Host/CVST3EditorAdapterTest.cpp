/*
 * Checks how the editor adapter stands between a plug-in's view and its window, and how timers and
 * descriptors registered by the view run on the GUI loop. A fake view records the calls it gets
 * and offers hooks, so a test can look at the adapter, or call back into it, from inside attached,
 * onSize and removed. The editor tests drive Open, Close and Detach directly and resize through
 * the frame pointer that the view was given. The run loop tests mostly obtain their loop from that
 * same frame and then move a manual clock, so they need not wait for real time.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3EditorAdapter.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/PluginHost/SlotUI/CVST3RunLoop.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Platform/VST3/IRunLoop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace Velmor::Audio::VST3Host
{
namespace
{

using namespace Platform::VST3;

/** A view that records what the frame and the editor do with it. */
class CFakeView final : public IPlugView
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count starts at 1 for the test itself, and reaching 0 deletes nothing, because the view
    // is a member or a local of a test. A count of 1 after Detach therefore shows that the adapter
    // gave back the references it took.
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    tresult isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult attached(void* parent, FIDString) override
    {
        ++attachedCalls;
        attachedParent = parent;
        // The hook runs before the result is returned, so a resize made from it reaches the
        // adapter while its Open is still inside attached.
        if (onAttached)
            onAttached();
        return attachedResult;
    }
    tresult removed() override
    {
        ++removedCalls;
        if (onRemoved)
            onRemoved();
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect* rect) override
    {
        *rect = size;
        return kResultOk;
    }
    tresult onSize(ViewRect* rect) override
    {
        ++onSizeCalls;
        lastOnSize = *rect;
        // Runs after the call is counted, so a hook that leads to a nested onSize would show up as
        // an extra call.
        if (onOnSize)
            onOnSize();
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultFalse; }
    tresult setFrame(IPlugFrame* newFrame) override
    {
        frame = newFrame;
        return kResultOk;
    }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    uint32 references = 1;
    IPlugFrame* frame = nullptr;
    ViewRect size{0, 0, 300, 200};
    tresult attachedResult = kResultOk;
    int attachedCalls = 0;
    void* attachedParent = nullptr;
    int removedCalls = 0;
    int onSizeCalls = 0;
    ViewRect lastOnSize;
    std::function<void()> onAttached;
    std::function<void()> onOnSize;
    std::function<void()> onRemoved;
};

class CCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A window id carried in a pointer. The fake view only stores it and the tests only compare it, so
// it need not point at memory.
void* const kParent = reinterpret_cast<void*>(0x2a00001);

/** The adapter over a fake view, released at the end. */
struct CEditorFixture
{
    // Declared before the editor, which is constructed from its address. The destructor body runs
    // before members are destroyed, so the editor is released while the view still exists.
    CFakeView view;
    CVST3EditorAdapter* editor = new CVST3EditorAdapter(&view);
    CCounter sizeEvents;
    CEditorFixture() { editor->GetSizeChangedEvent().AddListener(sizeEvents); }
    ~CEditorFixture()
    {
        // Purged before the release: should another reference keep the editor alive, its event no
        // longer points at the counter that dies with this fixture.
        editor->GetSizeChangedEvent().PurgeListener(&sizeEvents);
        editor->release();
    }
};

TEST(CVST3EditorAdapterTest, TheViewIsRemovedOnlyWhenItWasAttached)
{
    struct
    {
        const char* name;
        tresult attachedResult;
        bool opens;
        int removedAtClose;
    } const cases[] = {
        {"attached succeeds", kResultOk, true, 1},
        {"attached fails", kResultFalse, false, 0},
        {"attached refuses the parent", kInvalidArgument, false, 0},
    };
    for (const auto& c : cases)
    {
        CEditorFixture f;
        f.view.attachedResult = c.attachedResult;
        EXPECT_EQ(f.editor->Open(kParent), c.opens) << c.name;
        // The parent reaches the view in the failing cases too. They differ only in what attached
        // answers, and a failed attached must not be followed by removed.
        EXPECT_EQ(f.view.attachedParent, kParent) << c.name;
        EXPECT_EQ(f.editor->IsAttached(), c.opens) << c.name;
        f.editor->Close();
        EXPECT_EQ(f.view.removedCalls, c.removedAtClose) << c.name;
        EXPECT_EQ(f.editor->GetSize(), Core::C2DSize()) << c.name;
        // A closed editor closed again removes nothing more.
        f.editor->Close();
        EXPECT_EQ(f.view.removedCalls, c.removedAtClose) << c.name;
    }
}

TEST(CVST3EditorAdapterTest, DetachingEndsTheViewAsHostsDo)
{
    CEditorFixture f;
    ASSERT_TRUE(f.editor->Open(kParent));
    // Starts as true so that the check below also fails when removed is never called.
    bool frameAtRemoved = true;
    const int removedBefore = f.view.removedCalls;
    // Without a frame set beforehand, a null frame inside removed would prove nothing about the
    // order.
    ASSERT_NE(f.view.frame, nullptr);
    // removed comes after the frame is gone.
    f.view.onRemoved = [&] { frameAtRemoved = f.view.frame != nullptr; };
    f.editor->Detach();
    EXPECT_EQ(f.view.removedCalls, removedBefore + 1);
    EXPECT_FALSE(frameAtRemoved);
    EXPECT_EQ(f.view.references, 1u);
}

TEST(CVST3EditorAdapterTest, AViewThatRefusesX11WindowsIsNotAttached)
{
    CEditorFixture f;
    // Both refusals happen before the view's attached is called: first for a null parent, then for
    // a usable parent once Detach has let the view go.
    EXPECT_FALSE(f.editor->Open(nullptr));
    f.editor->Detach();
    EXPECT_FALSE(f.editor->Open(kParent));
    EXPECT_EQ(f.view.attachedCalls, 0);
    // Detaching released the view and left it without a frame.
    EXPECT_EQ(f.view.references, 1u);
    EXPECT_EQ(f.view.frame, nullptr);
}

TEST(CVST3EditorAdapterTest, ResizeViewAnswersOnSizeOnceWithTheNewRectangle)
{
    CEditorFixture f;
    ASSERT_TRUE(f.editor->Open(kParent));
    // The frame handed to the view is the adapter itself, seen through its IPlugFrame base.
    ASSERT_EQ(f.view.frame, static_cast<IPlugFrame*>(f.editor));
    const int eventsBefore = f.sizeEvents.count;
    // The size event (which the window follows) comes before the view hears onSize.
    int eventsAtOnSize = -1;
    f.view.onOnSize = [&] { eventsAtOnSize = f.sizeEvents.count; };
    // The origin is not zero, so the size has to come from differences: 510 - 10 = 500 and 420 -
    // 20 = 400. The view still hears the rectangle with its own origin.
    ViewRect rect{10, 20, 510, 420};
    EXPECT_EQ(f.view.frame->resizeView(&f.view, &rect), kResultOk);
    EXPECT_EQ(f.editor->GetSize(), Core::C2DSize(500, 400));
    EXPECT_EQ(f.sizeEvents.count, eventsBefore + 1);
    EXPECT_EQ(eventsAtOnSize, eventsBefore + 1);
    ASSERT_EQ(f.view.onSizeCalls, 1);
    EXPECT_EQ(f.view.lastOnSize.left, 10);
    EXPECT_EQ(f.view.lastOnSize.top, 20);
    EXPECT_EQ(f.view.lastOnSize.right, 510);
    EXPECT_EQ(f.view.lastOnSize.bottom, 420);

    // A view that asks again from its onSize is resized but not answered again.
    ViewRect again{0, 0, 640, 480};
    // The resize to 320 x 240 calls onSize, whose hook asks for 640 x 480. The inner request
    // changes the size but calls no second onSize, so the count goes from 1 to 2 and the recursion
    // ends there.
    f.view.onOnSize = [&] { (void)f.view.frame->resizeView(&f.view, &again); };
    ViewRect third{0, 0, 320, 240};
    EXPECT_EQ(f.view.frame->resizeView(&f.view, &third), kResultOk);
    EXPECT_EQ(f.view.onSizeCalls, 2);
    EXPECT_EQ(f.editor->GetSize(), Core::C2DSize(640, 480));

    // The size it has already: nothing to follow, nothing to answer.
    ViewRect same{0, 0, 640, 480};
    EXPECT_EQ(f.view.frame->resizeView(&f.view, &same), kResultOk);
    EXPECT_EQ(f.view.onSizeCalls, 2);

    // Another view, or no rectangle: refused, size as it was.
    CFakeView other;
    // The frame serves only the view it was made for, so a valid rectangle does not help a foreign
    // view.
    EXPECT_EQ(f.view.frame->resizeView(&other, &rect), kInvalidArgument);
    EXPECT_EQ(f.view.frame->resizeView(&f.view, nullptr), kInvalidArgument);
    EXPECT_EQ(f.editor->GetSize(), Core::C2DSize(640, 480));
    EXPECT_EQ(f.view.onSizeCalls, 2);
}

TEST(CVST3EditorAdapterTest, AResizeFromInsideAttachedIsFollowed)
{
    CEditorFixture f;
    ViewRect bigger{0, 0, 800, 600};
    f.view.onAttached = [&] {
        // The reported size changes before the request, so getSize and resizeView agree on 800 x
        // 600 whichever of them Open consults last.
        f.view.size = bigger;
        (void)f.view.frame->resizeView(&f.view, &bigger);
    };
    ASSERT_TRUE(f.editor->Open(kParent));
    EXPECT_EQ(f.editor->GetSize(), Core::C2DSize(800, 600));
    // One onSize for the whole of Open: the resize is answered, and the end of Open does not
    // repeat it.
    EXPECT_EQ(f.view.onSizeCalls, 1);
}

TEST(CVST3EditorAdapterTest, AbsurdSizesOfTheViewAreClamped)
{
    // Each side is right - left or bottom - top, held within 1 ... 16384. INT_MAX - INT_MIN is
    // 4294967295, which does not fit an int, so the last row needs a wider subtraction before the
    // clamp.
    struct
    {
        const char* name;
        ViewRect rect;
        Core::C2DSize size;
    } const cases[] = {
        {"ordinary", {10, 20, 410, 320}, {400, 300}},
        {"empty", {0, 0, 0, 0}, {1, 1}},
        {"inverted", {0, 0, -5, -7}, {1, 1}},
        {"too wide", {0, 0, 20000, 100}, {16384, 100}},
        {"overflowing", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {16384, 16384}},
    };
    for (const auto& c : cases)
    {
        CEditorFixture f;
        f.view.size = c.rect;
        ASSERT_TRUE(f.editor->Open(kParent)) << c.name;
        EXPECT_EQ(f.editor->GetSize(), c.size) << c.name;
        // Close resets the size to empty, so the resize below is a real change and not the ignored
        // request for the current size. It also leaves the frame with the view, which is why
        // resizeView can still be called through it.
        f.editor->Close();
        ASSERT_EQ(f.editor->GetSize(), Core::C2DSize()) << c.name;
        ViewRect resized = c.rect;
        EXPECT_EQ(f.view.frame->resizeView(&f.view, &resized), kResultOk) << c.name;
        EXPECT_EQ(f.editor->GetSize(), c.size) << c.name;
        ASSERT_EQ(f.view.onSizeCalls, 1) << c.name;
        // The view hears the size its window took.
        EXPECT_EQ(static_cast<std::int64_t>(f.view.lastOnSize.right) - f.view.lastOnSize.left, c.size.width) << c.name;
        EXPECT_EQ(static_cast<std::int64_t>(f.view.lastOnSize.bottom) - f.view.lastOnSize.top, c.size.height) << c.name;
    }
}

TEST(CVST3EditorAdapterTest, TheFrameAnswersItselfAndARunLoop)
{
    CEditorFixture f;
    void* obj = nullptr;
    ASSERT_EQ(f.view.frame->queryInterface(IPlugFrame::iid.data(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<void*>(f.view.frame));
    // Each successful query hands out a reference, which the test has to give back.
    static_cast<IPlugFrame*>(obj)->release();
    ASSERT_EQ(f.view.frame->queryInterface(IRunLoop::iid.data(), &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    static_cast<IRunLoop*>(obj)->release();
    ASSERT_EQ(f.view.frame->queryInterface(FUnknown::iid.data(), &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
    EXPECT_EQ(f.view.frame->queryInterface(IPlugView::iid.data(), &obj), kNoInterface);
    // The pointer still held the previous answer, so a refusal has to write null and not merely
    // return an error.
    EXPECT_EQ(obj, nullptr);
}

/** Timer and descriptor handlers that count their calls. */
class CTimer final : public ITimerHandler
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // No counting: the handlers are locals of the tests and outlive their use by reference rules
    // of their own, so the loop's references must not decide their lifetime.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onTimer() override
    {
        ++calls;
        if (onCall)
            onCall();
    }
    int calls = 0;
    std::function<void()> onCall;
};

class CReader final : public IEventHandler
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onFDIsSet(FileDescriptor fd) override
    {
        // Taking the byte out of the pipe makes the descriptor unreadable again. Left there, it
        // would trigger the handler on every later run of the loop.
        char byte = 0;
        (void)!read(fd, &byte, 1);
        ++calls;
    }
    int calls = 0;
};

struct CLoopFixture
{
    // The order of the members matters: the loop needs the backend's clock, and the editor is
    // destroyed before the loop its timers run on. CVST3RunLoop is not handed the GUI loop, it
    // finds the one that exists.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    CEditorFixture editor;
    IRunLoop* runLoop = nullptr;
    int pipeFds[2] = {-1, -1};

    CLoopFixture()
    {
        void* obj = nullptr;
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(editor.view.frame->queryInterface(IRunLoop::iid.data(), &obj), kResultOk);
        runLoop = static_cast<IRunLoop*>(obj);
        EXPECT_EQ(pipe(pipeFds), 0);
    }
    ~CLoopFixture()
    {
        // Gives back the reference from the query. Detach then drops what is still registered, and
        // the descriptors are closed only after the loop has stopped watching them.
        runLoop->release();
        editor.editor->Detach();
        close(pipeFds[0]);
        close(pipeFds[1]);
    }
    void Tick(int ms)
    {
        // Moving the clock runs nothing by itself; timers that became due fire in RunPending.
        backend.GetManualClock().Advance(ms);
        loop.RunPending();
    }
};

TEST(CVST3RunLoopTest, TheViewsTimersAndDescriptorsRunOnOurLoop)
{
    CLoopFixture f;
    CTimer timer;
    CReader reader;
    ASSERT_EQ(f.runLoop->registerTimer(&timer, 30), kResultOk);
    ASSERT_EQ(f.runLoop->registerEventHandler(&reader, f.pipeFds[0]), kResultOk);
    // One millisecond short of the period of 30, so the next tick lands exactly on it.
    f.Tick(29);
    EXPECT_EQ(timer.calls, 0);
    f.Tick(1);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_EQ(reader.calls, 0);
    ASSERT_EQ(write(f.pipeFds[1], "x", 1), 1);
    f.loop.RunPending();
    EXPECT_EQ(reader.calls, 1);

    ASSERT_EQ(f.runLoop->unregisterTimer(&timer), kResultOk);
    ASSERT_EQ(f.runLoop->unregisterEventHandler(&reader), kResultOk);
    // The unread byte and two full periods would trigger both handlers if either were still
    // registered.
    ASSERT_EQ(write(f.pipeFds[1], "x", 1), 1);
    f.Tick(60);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(f.loop.GetDescriptors().size(), 0u);
}

TEST(CVST3RunLoopTest, RefusesWhatItCannotServe)
{
    CLoopFixture f;
    CTimer timer;
    CReader reader;
    CReader second;
    EXPECT_EQ(f.runLoop->registerTimer(nullptr, 10), kInvalidArgument);
    EXPECT_EQ(f.runLoop->registerTimer(&timer, 0), kInvalidArgument);
    EXPECT_EQ(f.runLoop->registerEventHandler(nullptr, f.pipeFds[0]), kInvalidArgument);
    EXPECT_EQ(f.runLoop->registerEventHandler(&reader, -1), kInvalidArgument);
    ASSERT_EQ(f.runLoop->registerEventHandler(&reader, f.pipeFds[0]), kResultOk);
    // A descriptor takes one handler at a time, so the second is refused and the first stays.
    EXPECT_EQ(f.runLoop->registerEventHandler(&second, f.pipeFds[0]), kInvalidArgument);
    EXPECT_EQ(f.runLoop->unregisterTimer(&timer), kInvalidArgument);
    EXPECT_EQ(f.runLoop->unregisterEventHandler(&second), kInvalidArgument);
}

TEST(CVST3RunLoopTest, WithoutAGUILoopNothingIsRegistered)
{
    // No CLoopFixture here, hence no GUI loop to find. The arguments are valid, so the answer is
    // kResultFalse and not kInvalidArgument.
    CVST3RunLoop* runLoop = new CVST3RunLoop();
    CTimer timer;
    EXPECT_EQ(runLoop->registerTimer(&timer, 10), kResultFalse);
    EXPECT_EQ(runLoop->GetTimerCount(), 0);
    runLoop->release();
}

TEST(CVST3RunLoopTest, AHandlerMayUnregisterItselfWhileItRuns)
{
    CLoopFixture f;
    CTimer timer;
    // The timer leaves the list while the loop is calling it, so the loop must not rely on the
    // entry after the call. The second tick would be the next period.
    timer.onCall = [&] { (void)f.runLoop->unregisterTimer(&timer); };
    ASSERT_EQ(f.runLoop->registerTimer(&timer, 10), kResultOk);
    f.Tick(10);
    f.Tick(10);
    EXPECT_EQ(timer.calls, 1);
}

TEST(CVST3RunLoopTest, WhatTheViewLeftIsUnregisteredWhenTheViewGoes)
{
    CLoopFixture f;
    CTimer timer;
    CReader reader;
    ASSERT_EQ(f.runLoop->registerTimer(&timer, 10), kResultOk);
    ASSERT_EQ(f.runLoop->registerEventHandler(&reader, f.pipeFds[0]), kResultOk);
    // The fixture still holds its own reference to the run loop, so the object survives the view
    // and can be asked again below.
    f.editor.editor->Detach();
    ASSERT_EQ(write(f.pipeFds[1], "x", 1), 1);
    f.Tick(20);
    EXPECT_EQ(timer.calls, 0);
    EXPECT_EQ(reader.calls, 0);
    EXPECT_EQ(f.loop.GetDescriptors().size(), 0u);
    // A plug-in's loop that outlives its view registers nothing more with us.
    EXPECT_EQ(f.runLoop->registerTimer(&timer, 10), kResultFalse);
    EXPECT_EQ(f.runLoop->registerEventHandler(&reader, f.pipeFds[0]), kResultFalse);
    EXPECT_EQ(f.loop.GetDescriptors().size(), 0u);
}

} // namespace
} // namespace Velmor::Audio::VST3Host
