/*
 * Tests proxies that give one thread its own copy of a value, its info and its capture state while
 * the source belongs to another thread. A source change posts a refresh or a capture change to the
 * local thread, which then updates the copy and raises the events; without a local thread this
 * happens inside reads. Writes go the other way, through the source thread's invoker. The shared
 * behaviour is written once as function templates and run for five kinds of value, with a local
 * queue that the test empties by hand. The later tests add special cases and real message loops
 * and threads, to cover stalls, races and release.
 */
#include "Velmor/DataModel/Objects/CaptureObjectMTProxies.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Common/Velmor/DataModel/MetadataTestObjects.h"
#include "Support/AllocationCounter.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CMTCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureSurface.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/Sync/CEvent.h"
#include "Velmor/System/Threads/CMessageLoopThread.h"
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmor::DataModel::Objects;
using Velmor::Core::ICommand;
using Velmor::DataModel::Testing::CTestMetadata;
using Velmor::System::CEvent;
using Velmor::System::CMessageLoopThread;
using Velmor::System::CMutexThreadInvoker;
using Velmor::System::IThreadInvoker;
using Velmor::Testing::CAllocationCounter;
using Velmor::Testing::CFunctionCommand;

using Velmor::DataModel::Testing::CNumberValue;

namespace
{

/** The local thread, run by the test: posts wait until RunAll. Its queue is reserved, so a post
    allocates nothing. */
class CLocalThread : public IThreadInvoker
{
public:
    // Up to 256 posts can wait before the vector grows. The allocation test depends on this, since
    // a growing queue would be counted as an allocation of the notification.
    CLocalThread() { mQueue.reserve(256); }
    // Runs what is still queued, so that owned commands are deleted and not leaked.
    ~CLocalThread() override { RunAll(); }
    // Runs the command at once in the caller's thread, ahead of anything that waits in the queue.
    bool Invoke(ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    // Stores the command and keeps the ownership flag beside it, so that RunAll knows whether to
    // delete it afterwards.
    bool Post(ICommand* command, bool destroyAfter) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.emplace_back(command, destroyAfter);
        return true;
    }
    // Answers yes on whatever thread it is asked, so calls made by the test count as calls on the
    // local thread.
    bool IsCurrentThread() override { return true; }
    size_t Pending()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mQueue.size();
    }
    // The queue is swapped out under the lock and run without it. A command may therefore post
    // again without a deadlock, and what it posts waits for the next RunAll.
    void RunAll()
    {
        std::vector<std::pair<ICommand*, bool>> pending;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            pending.swap(mQueue);
            // The swap left the queue without its reserved capacity, so it is reserved again to
            // keep later posts free of allocations.
            mQueue.reserve(256);
        }
        for (auto& [command, owned] : pending)
        {
            command->Execute();
            if (owned)
                delete command;
        }
    }

private:
    std::mutex mMutex;
    std::vector<std::pair<ICommand*, bool>> mQueue;
};

// The five kinds differ only by their values: each makes the value of a number and reads a
// value back as that number.
struct SParamKind
{
    static constexpr const char* Name = "parameter";
    using CSource = CMTCaptureParam;
    using CConstProxy = CConstCaptureParamMTProxy;
    using CProxy = CCaptureParamMTProxy;
    using CHolder = double;
    // Make returns an owner and View the form that SetValue takes, so a holder must stay alive
    // until the call is over. For a number both are the value itself.
    static CHolder Make(double number) { return number; }
    static double View(const CHolder& holder) { return holder; }
    static double Read(double value) { return value; }
    // Sets the maximum to 100 so that the 2.0, 3.0 and 4.0 of the shared tests fit the range,
    // while a write of 250 is clamped.
    static void Prepare(CSource& source) { source.GetInfoObject().SetMaxValue(100.0); }
};

struct SStringKind
{
    static constexpr const char* Name = "string";
    using CSource = CMTCaptureString;
    using CConstProxy = CConstCaptureStringMTProxy;
    using CProxy = CCaptureStringMTProxy;
    using CHolder = std::string;
    // The text has six decimals, so 2.0 becomes 2.000000, which atof reads back as exactly 2.0.
    // The tests compare with plain equality and need this.
    static CHolder Make(double number) { return std::to_string(number); }
    static const char* View(const CHolder& holder) { return holder.c_str(); }
    // Passing null to atof is undefined, hence the check. The tests write no negative number, so
    // -1 stands out as a failure.
    static double Read(const char* value) { return value != nullptr ? std::atof(value) : -1.0; }
    static void Prepare(CSource&) {}
};

struct SCurveKind
{
    static constexpr const char* Name = "curve";
    using CSource = CMTCaptureCurve;
    using CConstProxy = CConstCaptureCurveMTProxy;
    using CProxy = CCaptureCurveMTProxy;
    using CHolder = std::unique_ptr<Velmor::Math::CConstantFunction>;
    static CHolder Make(double number) { return std::make_unique<Velmor::Math::CConstantFunction>(number); }
    static const Velmor::Math::IFunction& View(const CHolder& holder) { return *holder; }
    // The shared tests write constant functions, so evaluating one point gives the number back.
    static double Read(const Velmor::Math::IFunction& value) { return value.Evaluate(0.5); }
    static void Prepare(CSource&) {}
};

struct SSurfaceKind
{
    static constexpr const char* Name = "surface";
    using CSource = CMTCaptureSurface;
    using CConstProxy = CConstCaptureSurfaceMTProxy;
    using CProxy = CCaptureSurfaceMTProxy;
    using CHolder = std::unique_ptr<Velmor::Math::CConstantBinaryFunction>;
    static CHolder Make(double number) { return std::make_unique<Velmor::Math::CConstantBinaryFunction>(number); }
    static const Velmor::Math::IBinaryFunction& View(const CHolder& holder) { return *holder; }
    static double Read(const Velmor::Math::IBinaryFunction& value) { return value.Evaluate(0.5, 0.5); }
    static void Prepare(CSource&) {}
};

struct SCustomPropertyKind
{
    static constexpr const char* Name = "custom property";
    using CSource = CMTCaptureCustomProperty;
    using CConstProxy = CConstCaptureCustomPropertyMTProxy;
    using CProxy = CCaptureCustomPropertyMTProxy;
    using CHolder = std::unique_ptr<CNumberValue>;
    static CHolder Make(double number) { return std::make_unique<CNumberValue>(number); }
    static const IDynamicPropertyValue& View(const CHolder& holder) { return *holder; }
    static double Read(const IDynamicPropertyValue& value)
    {
        // A value of another type shows up as -1 instead of being misread as a number.
        auto* number = dynamic_cast<const CNumberValue*>(&value);
        return number != nullptr ? number->number : -1.0;
    }
    static void Prepare(CSource&) {}
};

/** Counts what a proxy raises: value changes (with the value read inside the event), begins,
    ends and info changes. */
struct SEvents
{
    // The listener captures this object and refers to the proxy, so an SEvents must stay where it
    // was built, and the proxy has to be alive when the event is raised. Reading the value in the
    // listener shows whether the copy is already up to date at that moment.
    template <class TProxy, class TRead>
    SEvents(TProxy& proxy, TRead read) : changed([&proxy, read, this] { valuesSeen.push_back(read(proxy.GetValue())); })
    {
        proxy.GetValueChangedEventProvider()->AddListener(changed);
        proxy.GetBeginCaptureEventProvider()->AddListener(begins);
        proxy.GetEndCaptureEventProvider()->AddListener(ends);
        proxy.GetObjectInfo().GetEventProvider()->AddListener(infos);
    }
    std::vector<double> valuesSeen;
    CFunctionCommand changed;
    CFunctionCommand begins;
    CFunctionCommand ends;
    CFunctionCommand infos;
};

/** A source of one kind on a "source thread" that runs commands at once under the lock the
    source shares, and a local thread run by the test. */
template <class TKind>
struct SSetup
{
    // Members are built in the order of their declaration, so the lock exists before the source
    // gets its address, and the source is destroyed before the lock.
    SSetup() : source(&sourceThread.GetLock())
    {
        // The range has to be in place before the first write. The 1.0 is the value that a proxy
        // made from this setup starts with.
        TKind::Prepare(source);
        Write(1.0);
    }
    // The holder is gone when Write returns, so later reads rely on the source having kept its own
    // copy.
    void Write(double number)
    {
        auto holder = TKind::Make(number);
        source.SetValue(TKind::View(holder));
    }
    double SourceValue() { return TKind::Read(source.GetValue()); }
    // The pointer to the source is the extra argument that the read-only proxies do without. Null
    // for the local thread gives a proxy that raises its events inside reads.
    std::unique_ptr<typename TKind::CProxy> MakeProxy(IThreadInvoker* local)
    {
        return std::make_unique<typename TKind::CProxy>(source, &source, local, sourceThread);
    }

    CMutexThreadInvoker sourceThread;
    CLocalThread localThread;
    typename TKind::CSource source;
};

template <class TKind>
void CopiesTheSourceAndRaisesItsChangesOnTheLocalThread()
{
    SCOPED_TRACE(TKind::Name);
    SSetup<TKind> setup;
    setup.source.GetInfoObject().SetName("Drive");
    setup.source.BeginCapture(); // an edit already running
    auto proxy = setup.MakeProxy(&setup.localThread);
    EXPECT_TRUE(proxy->IsCapturing());
    // Capture state, value and name are there right after construction, before the local thread
    // has run anything.
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 1.0);
    EXPECT_STREQ(proxy->GetInfo().GetName(), "Drive");
    SEvents events(*proxy, &TKind::Read);

    // Both writes come before the local thread runs, so they share one refresh and the listener
    // sees 3.0 but not 2.0.
    setup.Write(2.0);
    setup.Write(3.0);
    setup.source.EndCapture();
    EXPECT_TRUE(events.valuesSeen.empty()); // nothing until the local thread runs
    EXPECT_TRUE(proxy->IsCapturing());
    EXPECT_EQ(setup.localThread.Pending(), 2u); // one refresh, one capture change
    setup.localThread.RunAll();
    EXPECT_EQ(events.valuesSeen, std::vector<double>{3.0}); // read inside the event
    EXPECT_EQ(events.ends.runs, 1);
    EXPECT_FALSE(proxy->IsCapturing());

    // A begin and an end before the local thread runs publish nothing.
    setup.source.BeginCapture();
    setup.source.EndCapture();
    setup.localThread.RunAll();
    EXPECT_EQ(events.begins.runs, 0);
    EXPECT_EQ(events.ends.runs, 1);

    // Info changes reach the copy on the local thread, announced once; the copy refers to the
    // source's metadata object.
    CTestMetadata metadata;
    // The name and the metadata change one after the other and are served by the same refresh, so
    // the info event is raised once.
    setup.source.GetInfoObject().SetName("Tone");
    setup.source.GetInfoObject().SetMetadata(&metadata);
    // Reading the info does not fetch it from the source when there is a local thread, unlike
    // GetValue further down.
    EXPECT_STREQ(proxy->GetInfo().GetName(), "Drive");
    EXPECT_EQ(proxy->GetObjectInfo().GetMetadata(), nullptr);
    setup.localThread.RunAll();
    EXPECT_STREQ(proxy->GetInfo().GetName(), "Tone");
    EXPECT_EQ(proxy->GetObjectInfo().GetMetadata(), setup.source.GetObjectInfo().GetMetadata());
    EXPECT_NE(proxy->GetObjectInfo().GetMetadata(), nullptr);
    EXPECT_EQ(events.infos.runs, 1);
    EXPECT_EQ(events.valuesSeen.size(), 1u);

    // A read between the source's change and the posted refresh does not swallow the event.
    setup.Write(4.0);
    // The read brings 4.0 into the copy while the refresh still waits, so the refresh can't rely
    // on finding a different value; it has to know that an event is still owed.
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 4.0);
    setup.localThread.RunAll();
    EXPECT_EQ(events.valuesSeen, (std::vector<double>{3.0, 4.0}));
}

template <class TKind>
void WithoutALocalThreadRaisesOnlyInsideReads()
{
    SCOPED_TRACE(TKind::Name);
    SSetup<TKind> setup;
    // With no local thread there is nowhere to post to, so a change has to wait until a read picks
    // it up.
    typename TKind::CConstProxy proxyObject(setup.source, nullptr, setup.sourceThread);
    // The calls go through the interface nested in the proxy class, which covers callers that hold
    // nothing but the interface.
    typename TKind::CConstProxy::IConstProxy* proxy = &proxyObject;
    SEvents events(*proxy, &TKind::Read);

    setup.Write(2.0);
    setup.source.BeginCapture();
    EXPECT_TRUE(events.valuesSeen.empty());
    EXPECT_EQ(events.begins.runs, 0);
    // The read fetches the value and raises the event before it returns, so a listener may run
    // inside GetValue.
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 2.0);
    EXPECT_EQ(events.valuesSeen, std::vector<double>{2.0});
    EXPECT_EQ(events.begins.runs, 0); // capture changes wait for IsCapturing
    EXPECT_TRUE(proxy->IsCapturing());
    EXPECT_EQ(events.begins.runs, 1);
    // Nothing has changed since the last read, so the number of events stays at one.
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 2.0);
    EXPECT_EQ(events.valuesSeen.size(), 1u);

    // Without a local thread the info, too, is brought up to date by reading it.
    setup.source.GetInfoObject().SetName("Tone");
    EXPECT_STREQ(proxy->GetObjectInfo().GetName(), "Tone");
}

template <class TKind>
void HoldsSourceChangesWhileUpdatesAreOff()
{
    SCOPED_TRACE(TKind::Name);
    SSetup<TKind> setup;
    auto proxy = setup.MakeProxy(&setup.localThread);
    SEvents events(*proxy, &TKind::Read);

    // While updates are off, neither the posted refresh nor an explicit one gets through, and
    // reads keep giving the old 1.0.
    proxy->SetUpdateEnabled(false);
    setup.Write(2.0);
    setup.Write(3.0);
    setup.localThread.RunAll();
    proxy->Refresh();
    EXPECT_TRUE(events.valuesSeen.empty());
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 1.0);

    // The held changes are not lost: the first Refresh shows the latest value, 3.0, and the second
    // finds nothing new.
    proxy->SetUpdateEnabled(true);
    proxy->Refresh();
    proxy->Refresh();
    EXPECT_EQ(events.valuesSeen, std::vector<double>{3.0});
}

template <class TKind>
void WritesAlwaysReachTheSourceAndComeBackOnlyAsTheProxysOwnEvent()
{
    SCOPED_TRACE(TKind::Name);
    SSetup<TKind> setup;
    auto proxy = setup.MakeProxy(&setup.localThread);
    SEvents events(*proxy, &TKind::Read);
    // Counts writes where they arrive. This includes a write of the value already there, which the
    // proxy's own events can't show.
    CFunctionCommand sourceWrites;
    setup.source.GetValueSetEvent().AddListener(sourceWrites);

    auto two = TKind::Make(2.0);
    // The source thread's invoker runs the write at once, so the source can be checked without
    // running the local queue.
    proxy->SetValue(TKind::View(two));
    EXPECT_EQ(setup.SourceValue(), 2.0);
    EXPECT_EQ(TKind::Read(proxy->GetValue()), 2.0);
    EXPECT_EQ(events.valuesSeen, std::vector<double>{2.0});
    EXPECT_EQ(setup.localThread.Pending(), 0u); // the source's own notification is not posted back
    setup.localThread.RunAll();
    EXPECT_EQ(events.valuesSeen.size(), 1u);

    // The value the proxy holds (the same object, for functions): written, not announced.
    // Updates off do not stop writes.
    proxy->SetUpdateEnabled(false);
    proxy->SetValue(proxy->GetValue());
    // The two are the write of 2.0 and this repeat of the value already held.
    EXPECT_EQ(sourceWrites.runs, 2);
    EXPECT_EQ(events.valuesSeen.size(), 1u);
    proxy->SetUpdateEnabled(true);

    // Two begins announce one gesture, yet each reaches the source: the second one restarts the
    // gesture the source ended meanwhile.
    proxy->BeginCapture();
    EXPECT_TRUE(setup.source.IsCapturing());
    // The gesture is ended at the source, so until the local thread runs, the proxy still counts
    // it as open.
    setup.source.EndCapture();
    proxy->BeginCapture();
    EXPECT_TRUE(setup.source.IsCapturing());
    // By now the second begin has opened the gesture again, so the posted capture change finds it
    // running and raises no end.
    setup.localThread.RunAll();
    EXPECT_EQ(events.begins.runs, 1);
    EXPECT_EQ(events.ends.runs, 0);
    EXPECT_TRUE(proxy->IsCapturing());
    proxy->EndCapture();
    // The gesture is already closed, so this second end is not announced.
    proxy->EndCapture();
    setup.localThread.RunAll();
    EXPECT_FALSE(setup.source.IsCapturing());
    EXPECT_EQ(events.ends.runs, 1);
}

template <class TKind>
void APostQueuedWhenTheProxyIsReleasedRunsNothingOfIt()
{
    SCOPED_TRACE(TKind::Name);
    SSetup<TKind> setup;
    int changes = 0;
    // Declared outside the inner scope, so the listener outlives the proxy that refers to it.
    CFunctionCommand listener([&] { ++changes; });
    {
        // Owned through its interface, as models own the proxies they are given.
        std::unique_ptr<typename TKind::CProxy::IProxy> proxy = setup.MakeProxy(&setup.localThread);
        proxy->GetValueChangedEventProvider()->AddListener(listener);
        setup.Write(2.0);
        setup.source.BeginCapture();
        setup.source.GetInfoObject().SetName("Tone");
        EXPECT_EQ(setup.localThread.Pending(), 2u); // the value's refresh serves the info too
    }
    // Both posts outlive the proxy, so they have to find out that it is gone before they use it.
    setup.localThread.RunAll(); // the sanitizers report any touch of the released proxy
    EXPECT_EQ(changes, 0);
    setup.Write(3.0); // nothing of the proxy is left in the source
    setup.source.EndCapture();
    setup.source.GetInfoObject().SetName("Drive");
    // An empty queue shows that the source no longer posts on behalf of the released proxy.
    EXPECT_EQ(setup.localThread.Pending(), 0u);
}

/** Runs a test of the kinds' table for every kind. */
template <class TTest>
void ForEveryKind(TTest test)
{
    // The object passed is an empty tag. The callers turn it back into its type with decltype to
    // choose the instance of the test template.
    test(SParamKind{});
    test(SStringKind{});
    test(SCurveKind{});
    test(SSurfaceKind{});
    test(SCustomPropertyKind{});
}

/** Returns once the loop has run everything posted before: a post goes behind them, whereas an
    Invoke would jump the queue. */
void DrainProxyPosts(CMessageLoopThread& loop)
{
    // The event is shared with the command because the wait may time out. The command could then
    // still run after this function has returned, and a local event would be gone.
    auto done = std::make_shared<CEvent>(false);
    ASSERT_TRUE(loop.Post(new CFunctionCommand([done] { done->Set(); }), true));
    ASSERT_TRUE(done->Wait(10000));
}

/** Runs a function on the loop's thread and waits for it. */
void RunOn(CMessageLoopThread& loop, std::function<void()> function)
{
    // Invoke returns after the function has run, so the command can live on the stack and is
    // passed without ownership. A failed ASSERT_TRUE leaves just this helper, not the test that
    // called it.
    CFunctionCommand command(std::move(function));
    ASSERT_TRUE(loop.Invoke(&command, false));
}

} // namespace

TEST(TCaptureObjectMTProxy, CopiesTheSourceAndRaisesItsChangesOnTheLocalThread)
{
    ForEveryKind([](auto kind) { CopiesTheSourceAndRaisesItsChangesOnTheLocalThread<decltype(kind)>(); });
}

TEST(TCaptureObjectMTProxy, WithoutALocalThreadRaisesOnlyInsideReads)
{
    ForEveryKind([](auto kind) { WithoutALocalThreadRaisesOnlyInsideReads<decltype(kind)>(); });
}

TEST(TCaptureObjectMTProxy, HoldsSourceChangesWhileUpdatesAreOff)
{
    ForEveryKind([](auto kind) { HoldsSourceChangesWhileUpdatesAreOff<decltype(kind)>(); });
}

TEST(TCaptureObjectMTProxy, WritesAlwaysReachTheSourceAndComeBackOnlyAsTheProxysOwnEvent)
{
    ForEveryKind([](auto kind) { WritesAlwaysReachTheSourceAndComeBackOnlyAsTheProxysOwnEvent<decltype(kind)>(); });
}

TEST(TCaptureObjectMTProxy, APostQueuedWhenTheProxyIsReleasedRunsNothingOfIt)
{
    ForEveryKind([](auto kind) { APostQueuedWhenTheProxyIsReleasedRunsNothingOfIt<decltype(kind)>(); });
}

TEST(TCaptureObjectMTProxy, AParameterWriteOfNaNWritesTheCachedNumberAndAClampedWriteShowsTheSourcesValue)
{
    SSetup<SParamKind> setup;
    auto proxy = setup.MakeProxy(&setup.localThread);
    SEvents events(*proxy, &SParamKind::Read);
    std::vector<double> written;
    // Records what the source holds at a write, since the proxy raises no event when its own value
    // stays the same.
    CFunctionCommand sourceWrites([&] { written.push_back(setup.source.GetValue()); });
    setup.source.GetValueSetEvent().AddListener(sourceWrites);

    // NaN is unequal even to itself, so if it were kept in the copy, a later comparison would see
    // a change each time. The cached 1.0 goes to the source instead, and it still counts as a
    // write.
    proxy->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(written, std::vector<double>{1.0});
    EXPECT_EQ(proxy->GetValue(), 1.0);
    EXPECT_TRUE(events.valuesSeen.empty());

    // The copy takes the number the source kept after clamping and not the 250 that was passed in,
    // so the event shows 100.
    proxy->SetValue(250.0); // the source keeps 100
    EXPECT_EQ(setup.source.GetValue(), 100.0);
    EXPECT_EQ(events.valuesSeen, std::vector<double>{100.0});
    EXPECT_EQ(proxy->GetValue(), 100.0);
    // The source's notification of this write must not come back as a second event.
    setup.localThread.RunAll();
    EXPECT_EQ(events.valuesSeen.size(), 1u);
}

TEST(TCaptureObjectMTProxy, ACurveWriteOfAnotherFunctionObjectIsAChangeEvenWhenItComputesTheSame)
{
    SSetup<SCurveKind> setup;
    auto proxy = setup.MakeProxy(&setup.localThread);
    SEvents events(*proxy, &SCurveKind::Read);
    // This is a new object that computes the same 1.0 as the source's function. Functions are told
    // apart by object and not by result, so an event follows.
    auto sameFunction = SCurveKind::Make(1.0);
    proxy->SetValue(*sameFunction);
    EXPECT_EQ(events.valuesSeen, std::vector<double>{1.0});
    EXPECT_NE(&proxy->GetValue(), sameFunction.get()); // the proxy keeps its own copy

    proxy->SetValue(proxy->GetValue()); // its own copy is the same object: no change
    EXPECT_EQ(events.valuesSeen.size(), 1u);
    EXPECT_EQ(setup.SourceValue(), 1.0);
}

TEST(TCaptureObjectMTProxy, ASourceNotificationAllocatesNothing)
{
    SSetup<SParamKind> setup;
    auto pushed = setup.MakeProxy(&setup.localThread);
    // This one has no local thread, so the paths with and without a post are both measured.
    auto polled = setup.MakeProxy(nullptr);
    {
        CAllocationCounter counter;
        // Making a parameter's value is only passing a number, so an allocation counted here would
        // belong to the notification.
        setup.Write(2.0);
        setup.source.BeginCapture();
        setup.source.EndCapture();
        EXPECT_EQ(counter.GetCount(), 0);
    }
    EXPECT_EQ(setup.localThread.Pending(), 2u); // a refresh and a capture change; the end found nothing new
    setup.localThread.RunAll();
    {
        // Nor does a parameter read: the copy is a number, the source thread runs it at once.
        CAllocationCounter counter;
        EXPECT_EQ(pushed->GetValue(), 2.0);
        EXPECT_EQ(polled->GetValue(), 2.0);
        EXPECT_EQ(counter.GetCount(), 0);
    }
}

TEST(TCaptureObjectMTProxy, ASourceThreadThatRefusesToRunLeavesNoListenerBehind)
{
    Velmor::System::CMessageLoop stoppedLoop; // never started: it refuses every Invoke
    CMTCaptureString source(nullptr);
    source.SetValue("kept");
    CLocalThread localThread;
    {
        CCaptureStringMTProxy proxy(source, &source, &localThread, stoppedLoop);
        // The text is there although the loop ran nothing, so the initial copy does not depend on
        // the loop.
        EXPECT_STREQ(proxy.GetValue(), "kept");
        proxy.SetValue("lost"); // nothing runs on the source's side
        EXPECT_STREQ(source.GetValue(), "kept");
    }
    // The source outlives the proxy, and no command could be run on the loop to take the listeners
    // off. A listener left behind would be called here.
    source.SetValue("later"); // the sanitizers report any listener left of the released proxy
    source.BeginCapture();
    EXPECT_EQ(localThread.Pending(), 0u);
}

TEST(TCaptureObjectMTProxy, APostQueuedOnABlockedLocalLoopWhenTheProxyIsReleasedRunsNothingOfIt)
{
    CMessageLoopThread localLoop;
    CMutexThreadInvoker sourceThread;
    CMTCaptureParam source(&sourceThread.GetLock());
    source.GetInfoObject().SetMaxValue(10.0);
    CEvent blocked;
    CEvent release;
    // Keeps the local loop busy so that the proxy's posts stay queued until the proxy is gone.
    auto* blocker = new CFunctionCommand([&] {
        blocked.Set();
        release.Wait(10000);
    });
    ASSERT_TRUE(localLoop.Post(blocker, true));
    // Once this event is set the blocker has left the queue, so the count checked below covers the
    // proxy's posts alone.
    ASSERT_TRUE(blocked.Wait(10000));

    // Atomic because the listener would run on the loop's thread while this thread reads the
    // number.
    std::atomic<int> raised{0};
    CFunctionCommand listener([&] { ++raised; });
    {
        // Built and destroyed on this thread while the loop is held up, so none of its posts can
        // run in the meantime.
        CCaptureParamMTProxy proxy(source, &source, &localLoop, sourceThread);
        proxy.GetValueChangedEventProvider()->AddListener(listener);
        proxy.GetBeginCaptureEventProvider()->AddListener(listener);
        source.SetValue(5.0);
        source.BeginCapture();
        // One is the refresh for the value, the other the capture change.
        EXPECT_EQ(localLoop.GetQueuedCommandCount(), 2);
    }
    // Released after the scope has closed, so the two posts run when the proxy no longer exists.
    release.Set();
    DrainProxyPosts(localLoop); // the sanitizers report any touch of the released proxy
    EXPECT_EQ(raised.load(), 0);
}

TEST(TCaptureObjectMTProxy, WritesWhileTheLocalLoopStallsAllocateNothingAndLeaveOneRefresh)
{
    CMessageLoopThread localLoop;
    CMutexThreadInvoker sourceThread;
    CMTCaptureParam source(&sourceThread.GetLock());
    source.GetInfoObject().SetMaxValue(1000.0);
    std::atomic<int> raised{0};
    CFunctionCommand listener([&] { ++raised; });
    std::unique_ptr<CCaptureParamMTProxy> proxy;
    // The proxy is built on the local loop, where it is also read, raises its events and is
    // destroyed.
    RunOn(localLoop, [&] {
        proxy = std::make_unique<CCaptureParamMTProxy>(source, &source, &localLoop, sourceThread);
        proxy->GetValueChangedEventProvider()->AddListener(listener);
    });

    CEvent stalled;
    CEvent resume;
    ASSERT_TRUE(localLoop.Post(new CFunctionCommand([&] {
                                   stalled.Set();
                                   resume.Wait(10000);
                               }),
                               true));
    ASSERT_TRUE(stalled.Wait(10000));
    constexpr int writes = 1000;
    // Starts at -1 so that a writer which did not get as far as storing its count can't pass for
    // one without allocations.
    int64_t allocations = -1;
    std::thread audio([&] {
        // Created inside the thread and read right after the loop, so that starting the thread is
        // not part of the measured stretch.
        CAllocationCounter counter;
        for (int i = 1; i <= writes; ++i)
            source.SetValue(i);
        allocations = counter.GetCount();
    });
    // After the join the count written by the other thread can be read here without an atomic.
    audio.join();
    EXPECT_EQ(allocations, 0);
    // A refresh that already waits is not posted again, so one entry stands for all 1000 writes
    // and the queue can't grow during a stall.
    EXPECT_EQ(localLoop.GetQueuedCommandCount(), 1);

    resume.Set();
    DrainProxyPosts(localLoop);
    // The single refresh raises one event, and the copy then holds the last number written, 1000.
    EXPECT_EQ(raised.load(), 1);
    double shown = 0;
    RunOn(localLoop, [&] {
        shown = proxy->GetValue();
        proxy.reset();
    });
    EXPECT_EQ(shown, writes);
}

TEST(TCaptureObjectMTProxy, RaisesValueChangedOnTheLocalLoopWhereReadingItGivesTheNewValue)
{
    CMessageLoopThread sourceLoop;
    CMessageLoopThread localLoop;
    CMTCaptureString source(nullptr); // used on the source loop only, once the proxy exists
    std::unique_ptr<CCaptureStringMTProxy> proxy;
    std::vector<std::string> seen;
    // This counter and the list of texts are plain variables. The listener changes them on the
    // local loop, and the test reads them after draining that loop.
    int offLocal = 0;
    CFunctionCommand listener([&] {
        if (!localLoop.IsCurrentThread())
            ++offLocal;
        seen.emplace_back(proxy->GetValue());
    });
    RunOn(localLoop, [&] {
        proxy = std::make_unique<CCaptureStringMTProxy>(source, &source, &localLoop, sourceLoop);
        proxy->GetValueChangedEventProvider()->AddListener(listener);
    });

    // From source to proxy: the write runs on the source loop, and the event arrives through a
    // post to the local loop.
    RunOn(sourceLoop, [&] { source.SetValue("warm"); });
    DrainProxyPosts(localLoop);
    EXPECT_EQ(seen, std::vector<std::string>{"warm"});

    // The other direction: the proxy is written on the local loop and passes the text on to the
    // source loop.
    RunOn(localLoop, [&] { proxy->SetValue("hot"); });
    std::string kept;
    // The source was given no lock, so it is read on its own loop and not from the test thread.
    RunOn(sourceLoop, [&] { kept = source.GetValue(); });
    EXPECT_EQ(kept, "hot");
    DrainProxyPosts(localLoop);
    // The text hot appears once, so the write through the proxy did not come back as a second
    // event.
    EXPECT_EQ(seen, (std::vector<std::string>{"warm", "hot"}));
    EXPECT_EQ(offLocal, 0);

    // Destroyed on its own loop while both loops still run and the listener still exists.
    RunOn(localLoop, [&] { proxy.reset(); });
}

TEST(TCaptureObjectMTProxy, ASourceWrittenOnItsThreadIsReadOnOthersWithoutRaces)
{
    CMessageLoopThread sourceLoop;
    CMessageLoopThread localLoop;
    CMTCaptureString source(nullptr);
    std::unique_ptr<CConstCaptureStringMTProxy> pushed;
    int changes = 0;
    int unexpected = 0;
    // Runs on the local loop. The texts written all begin with v, so a missing text or another
    // first character would mean a damaged read.
    CFunctionCommand listener([&] {
        ++changes;
        const char* value = pushed->GetValue();
        if (value == nullptr || value[0] != 'v')
            ++unexpected;
    });
    RunOn(localLoop, [&] {
        pushed = std::make_unique<CConstCaptureStringMTProxy>(source, &localLoop, sourceLoop);
        pushed->GetValueChangedEventProvider()->AddListener(listener);
    });
    // Read by the test thread alone. It has its own copy of the text, apart from the one in
    // pushed.
    CConstCaptureStringMTProxy polled(source, nullptr, sourceLoop);

    constexpr int writes = 200;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 1; i <= writes; ++i)
        {
            const std::string text = "v" + std::to_string(i);
            // RunOn waits for the write, so the text captured by reference stays alive until the
            // source has taken it.
            RunOn(sourceLoop, [&] { source.SetValue(text.c_str()); });
        }
        writing = false;
    });
    int polledReads = 0;
    while (writing)
    {
        const char* value = polled.GetValue();
        // The first reads may come before the first write, so a text of no length is accepted here
        // as well.
        if (value == nullptr || (value[0] != 'v' && value[0] != '\0'))
            ++unexpected;
        ++polledReads;
    }
    writer.join();
    DrainProxyPosts(localLoop);

    // The writer has finished, so this read has to fetch the last text, although nothing is posted
    // for this proxy.
    EXPECT_STREQ(polled.GetValue(), "v200");
    std::string last;
    RunOn(localLoop, [&] { last = pushed->GetValue(); });
    EXPECT_EQ(last, "v200");
    EXPECT_GE(changes, 1);
    // Writes that come faster than the local loop runs share a refresh, so the number of events
    // may lie anywhere from 1 to 200.
    EXPECT_LE(changes, writes);
    EXPECT_EQ(unexpected, 0);
    EXPECT_GE(polledReads, 1);
    RunOn(localLoop, [&] { pushed.reset(); });
}

TEST(TCaptureObjectMTProxy, WritesThroughTheProxyRaceWritesOfAnotherThreadWithoutLosingTheLast)
{
    CMessageLoopThread localLoop;
    // Runs the proxy's commands at once under the lock the source shares, so they interleave with
    // the writer thread instead of lining up behind a loop.
    CMutexThreadInvoker sourceThread;
    CMTCaptureParam source(&sourceThread.GetLock()); // written by another thread, as by the audio thread
    source.GetInfoObject().SetMaxValue(1000.0);
    std::unique_ptr<CCaptureParamMTProxy> proxy;
    // Reads the proxy inside its own event, which mixes a nested fetch into the competing writes.
    CFunctionCommand listener([&] { proxy->GetValue(); });
    RunOn(localLoop, [&] {
        proxy = std::make_unique<CCaptureParamMTProxy>(source, &source, &localLoop, sourceThread);
        proxy->GetValueChangedEventProvider()->AddListener(listener);
    });

    constexpr int writes = 300;
    std::thread writer([&] {
        for (int i = 0; i < writes; ++i)
        {
            source.BeginCapture();
            // Switches between large and small numbers: i = 2 gives 20 and i = 3 gives 0.5. From i
            // = 102 on the even steps exceed the maximum of 1000, so clamped values take part too.
            source.SetValue(i % 2 == 0 ? 10.0 * i : 0.5);
            source.EndCapture();
        }
    });
    // Thirty writes through the proxy, 1.0 to 30.0, compete with the 300 gestures of the other
    // thread.
    for (int i = 0; i < writes / 10; ++i)
        RunOn(localLoop, [&] {
            proxy->SetValue(1.0 + i);
            proxy->IsCapturing();
        });
    writer.join();
    DrainProxyPosts(localLoop);

    double shown = -1;
    bool capturing = true;
    RunOn(localLoop, [&] {
        shown = proxy->GetValue();
        capturing = proxy->IsCapturing();
    });
    // Which thread wrote last is not fixed, so the copy is compared with the source and not with a
    // number. The writer has joined and the loop is drained, so the source no longer changes.
    EXPECT_EQ(shown, source.GetValue());
    // The writer closes each gesture it opens and the proxy opens none, so the copy must end up
    // outside a gesture.
    EXPECT_FALSE(capturing);
    RunOn(localLoop, [&] { proxy.reset(); });
}
