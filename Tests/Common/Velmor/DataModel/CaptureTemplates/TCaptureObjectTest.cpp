/*
 * Exercises TCaptureObject through a number kind and a text kind defined here, checking stored
 * values, the order of events, locking and allocation. CEventLog subscribes to the four events of
 * an object and turns them into a string such as "BcsE", so a test can compare a whole sequence at
 * once. Most checks run on one thread with CEventProvider; the later ones use CMTEventProvider,
 * whose value-set and gesture events are created on first request, and drive the object from
 * several threads. One table test instead compares the type identifiers and names of the capture
 * interfaces.
 */
#include "Support/AllocationCounter.h"

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectWrapper.h"
#include "Velmor/Runtime/TTypeInfo.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Velmor;
using DataModel::TCaptureObject;

namespace
{

/** A number kind of its own, so the template is tested apart from any real info. */
class INumberInfo : public virtual DataModel::IConstObjectInfo
{
public:
    virtual double GetDefaultValue() const = 0;
};

// Concrete info behind the number tests. Its 0.25 is the starting value that the expected results
// count from: writing 0.25 to a fresh object is a write without a change.
class CNumberInfo : public DataModel::CObjectInfo, public virtual INumberInfo
{
public:
    double GetDefaultValue() const override { return mDefault; }
    double mDefault = 0.25;
};

class ITextInfo : public virtual DataModel::IConstObjectInfo
{
public:
    virtual const char* GetDefaultValue() const = 0;
};

class CTextInfo : public DataModel::CObjectInfo, public virtual ITextInfo
{
public:
    // Null is returned on purpose, to show how an object starts when its info has no default text.
    const char* GetDefaultValue() const override { return nullptr; }
};

} // namespace

// Gives INumberInfo the traits of a parameter by inheriting its kind. A specialization has to sit
// in a namespace enclosing the template, so the unnamed namespace is closed around it, and it has
// to come before the first use of TCaptureObject with this info.
template <>
struct Velmor::DataModel::TCaptureObjectKind<INumberInfo> : TCaptureObjectKind<Objects::IConstParamInfo>
{
};

// Does the same for the text info, which takes its traits from the string kind.
template <>
struct Velmor::DataModel::TCaptureObjectKind<ITextInfo> : TCaptureObjectKind<Objects::IConstStringInfo>
{
};

namespace
{

using CNumberObject = TCaptureObject<INumberInfo, CNumberInfo, Core::CEventProvider>;
using CTextObject = TCaptureObject<ITextInfo, CTextInfo, Core::CEventProvider>;

/** Records every event of an object, in order, as one letter each. */
class CEventLog
{
public:
    // A template, so that objects with either event provider can be logged. On an object that
    // makes its events on demand, asking for the providers here is what creates them.
    template <class TObject>
    explicit CEventLog(TObject& object)
    {
        object.GetValueChangedEventProvider()->AddListener(&mChanged);
        object.GetValueSetEvent().AddListener(&mSet);
        object.GetBeginCaptureEventProvider()->AddListener(&mBegin);
        object.GetEndCaptureEventProvider()->AddListener(&mEnd);
    }
    // Tests compare this string directly, and one reserves its capacity beforehand so that
    // appending doesn't count as an allocation.
    std::string log;

private:
    void Changed() { log += 'c'; }
    void Set() { log += 's'; }
    void Begin() { log += 'B'; }
    void End() { log += 'E'; }
    // The commands are bound to this log by its address, so the log has to stay where it was built
    // while the object can still raise events.
    Core::TCommand<CEventLog> mChanged{this, &CEventLog::Changed};
    Core::TCommand<CEventLog> mSet{this, &CEventLog::Set};
    Core::TCommand<CEventLog> mBegin{this, &CEventLog::Begin};
    Core::TCommand<CEventLog> mEnd{this, &CEventLog::End};
};

/** Counts its holders and records whether a listener ran while it was held. */
class CCountingLock : public Core::ILock
{
public:
    void Lock() override
    {
        // Depth goes up and down with the holder while acquisitions only grows, so a listener can
        // read whether the lock is held now and a test can read how often it was taken. Both are
        // plain integers, fit for a single thread.
        ++depth;
        ++acquisitions;
    }
    void Unlock() override { --depth; }
    int depth = 0;
    int acquisitions = 0;
};

// Overrides the write hook to make visible which calls pass through it: a doubled value went
// through DoSetValue, an unchanged one did not.
class CDoubling : public CNumberObject
{
public:
    using CNumberObject::CNumberObject;

protected:
    // The qualified call reaches the base version; an unqualified one would call this override
    // again without end.
    void DoSetValue(double value) override { CNumberObject::DoSetValue(2 * value); }
};

} // namespace

TEST(TCaptureObject, StartsFromTheDefaultOfItsInfo)
{
    CNumberObject number;
    EXPECT_EQ(number.GetValue(), 0.25);
    EXPECT_FALSE(number.IsCapturing());
    // The cast picks the IConstObjectInfo part of the info, which need not share the address of
    // the whole object, so that both sides point to the same base type.
    EXPECT_EQ(&number.GetObjectInfo(), static_cast<const DataModel::IConstObjectInfo*>(&number.GetInfoObject()));

    // A null default text starts as the empty text, never as null.
    CTextObject text;
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
}

// Separates the two notifications of a write: 'c' needs a differing value, 's' follows each
// SetValue, and 'c' comes first when both are raised.
TEST(TCaptureObject, WritesNotifyChangeOnlyOnADifferenceAndValueSetAlways)
{
    const double nan = std::nan("");
    const struct
    {
        const char* name;
        double value;
        // Differs from the written value only in the nan row, where the object keeps its former
        // 0.25.
        double stored;
        const char* events;
    } cases[] = {
        {"different", 1.5, 1.5, "cs"},
        {"same", 0.25, 0.25, "s"},
        {"nan", nan, 0.25, "s"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each row, so that each starts from 0.25 and an empty log.
        CNumberObject number;
        CEventLog events(number);
        number.SetValue(c.value);
        EXPECT_EQ(number.GetValue(), c.stored);
        EXPECT_EQ(events.log, c.events);
    }
}

TEST(TCaptureObject, UpdateValueBypassesOverridesAndValueSet)
{
    CDoubling number;
    CEventLog events(number);
    // The override turns 2.0 into 4.0 before it is stored, and the write logs "cs".
    number.SetValue(2.0);
    EXPECT_EQ(number.GetValue(), 4.0);
    EXPECT_EQ(events.log, "cs");
    // UpdateValue stores 5.0 as given, where the override would have made it 10.0, and adds just
    // one 'c' to the log.
    number.UpdateValue(5.0);
    EXPECT_EQ(number.GetValue(), 5.0);
    EXPECT_EQ(events.log, "csc");
}

// Repeated begins or ends are silent, so one end closes a capture however many begins came before
// it. For "bebb" the first two calls log 'B' and 'E', the third logs 'B', and the fourth finds the
// capture already open, leaving "BEB" and a capturing object.
TEST(TCaptureObject, CaptureIsAFlagNotACount)
{
    const struct
    {
        // One letter per call: 'b' begins a capture and 'e' ends it.
        const char* calls;
        const char* events;
        bool capturing;
    } cases[] = {
        {"bbe", "BE", false},
        {"e", "", false},
        {"bebb", "BEB", true},
        {"bee", "BE", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        CNumberObject number;
        CEventLog events(number);
        for (const char* call = c.calls; *call != '\0'; ++call)
        {
            if (*call == 'b')
                number.BeginCapture();
            else
                number.EndCapture();
        }
        EXPECT_EQ(events.log, c.events);
        EXPECT_EQ(number.IsCapturing(), c.capturing);
    }
}

TEST(TCaptureObject, WritesHoldTheLockAroundTheirListenersAndReadsDoNot)
{
    // Declared before the object that keeps a pointer to it, so it is destroyed after that object.
    CCountingLock lock;
    CNumberObject number(&lock);
    EXPECT_EQ(number.GetLock(), &lock);
    std::string depths;
    struct SProbe
    {
        CCountingLock* lock;
        std::string* depths;
        // Appends the lock depth at the moment of the event: '1' means held once, '0' would mean
        // the event was raised outside the lock, and '2' would mean a nested acquisition.
        void Run() { *depths += std::to_string(lock->depth); }
    } probe{&lock, &depths};
    // One listener serves the four events, because only the depth matters here and not which event
    // was raised.
    Core::TCommand<SProbe> listener(&probe, &SProbe::Run);
    number.GetValueChangedEventProvider()->AddListener(&listener);
    number.GetValueSetEvent().AddListener(&listener);
    number.GetBeginCaptureEventProvider()->AddListener(&listener);
    number.GetEndCaptureEventProvider()->AddListener(&listener);

    number.BeginCapture();
    number.SetValue(3.0);
    number.UpdateValue(4.0);
    number.EndCapture();
    // Five events come from four calls: one from BeginCapture, two from SetValue (change and
    // value-set), one from UpdateValue and one from EndCapture. SetValue raises its two under a
    // single acquisition, hence four acquisitions below.
    EXPECT_EQ(depths, "11111");
    EXPECT_EQ(lock.acquisitions, 4);
    EXPECT_EQ(lock.depth, 0);

    (void)number.GetValue();
    (void)number.IsCapturing();
    (void)number.GetInfo();
    // Still four, so the three reads above did not take the lock.
    EXPECT_EQ(lock.acquisitions, 4);
}

TEST(TCaptureObject, NumberWritesAndTheirEventsAllocateNothing)
{
    CNumberObject number;
    CEventLog events(number);
    // The run logs 19 letters: 'B', eight times "cs", 'c' and 'E'. Without the reserve, growing
    // the string could allocate and be counted against the object.
    events.log.reserve(64);
    // Created after the object, its listeners and the log buffer are set up, so the count covers
    // just the writes and their events.
    Velmor::Testing::CAllocationCounter allocations;
    number.BeginCapture();
    // Writes 0.0, 0.5 and so on up to 3.5. The first differs from the default 0.25 and each later
    // one from its predecessor, so each write takes the path that raises both events.
    for (int i = 0; i < 8; ++i)
        number.SetValue(i * 0.5);
    number.UpdateValue(-1.0);
    number.EndCapture();
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(number.GetValue(), -1.0);
}

TEST(TCaptureObject, TextObjectsCompareByContentAndAcceptNull)
{
    CTextObject text;
    CEventLog events(text);
    std::string buffer = "abc";
    text.SetValue(buffer.c_str());
    // The same characters at another address, so comparing pointers would report a change. The
    // temporary string lives until the call returns.
    text.SetValue(std::string("abc").c_str());
    text.SetValue(nullptr);
    // A written null is kept as null, unlike a null default, which starts as the empty text.
    EXPECT_EQ(text.GetValue(), nullptr);
    // The adjacent literals join to "csscs": the change from "" to "abc" gives "cs", the equal
    // text gives "s", and the null gives "cs".
    EXPECT_EQ(events.log, "cssc"
                          "s");
}

// Pins the identifier and name that each interface instantiation reports. The comparison is exact,
// including the letter case of the identifiers. The last row expects the wrapper to answer with
// the same identifier and name as the writable parameter interface.
TEST(TCaptureObject, InterfacesAnswerTheirIdentifiers)
{
    using namespace DataModel;
    using namespace DataModel::Objects;
    using Runtime::TTypeInfo;
    const struct
    {
        const Runtime::IRTTypeInfo& type;
        const char* id;
        const char* name;
    } cases[] = {
        {TTypeInfo<TIConstCaptureObject<double, IConstParamInfo>>::GetInstance(),
         "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "IConstCaptureParam"},
        {TTypeInfo<TICaptureObject<double, IConstParamInfo>>::GetInstance(), "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}",
         "ICaptureParam"},
        {TTypeInfo<TIConstCaptureObject<const char*, IConstStringInfo>>::GetInstance(),
         "{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "IConstCaptureString"},
        {TTypeInfo<TICaptureObject<const char*, IConstStringInfo>>::GetInstance(),
         "{1D41C51D-D802-4836-BFC9-14D33EDE6974}", "ICaptureString"},
        {TTypeInfo<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>>::GetInstance(),
         "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "IConstCaptureCurve"},
        {TTypeInfo<TICaptureObject<const Math::IFunction&, IConstCurveInfo>>::GetInstance(),
         "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}", "ICaptureCurve"},
        {TTypeInfo<TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>>::GetInstance(),
         "{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "IConstCaptureSurface"},
        {TTypeInfo<TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>>::GetInstance(),
         "{98B642F9-935C-4f63-94FD-66A23E6E11B2}", "ICaptureSurface"},
        {TTypeInfo<TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>::GetInstance(),
         "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "IConstCaptureCustomProperty"},
        {TTypeInfo<TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>::GetInstance(),
         "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "ICaptureCustomProperty"},
        {TTypeInfo<TICaptureObjectWrapper<double, IConstParamInfo>>::GetInstance(),
         "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}", "ICaptureParam"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.type.GetTypeId(), c.id);
        EXPECT_STREQ(c.type.GetTypeName(), c.name);
    }
    EXPECT_STREQ(TTypeInfo<Core::IValueChangedEventProvider>::Id(), "{DC3A7CEB-F679-4717-9E05-43AA308C0208}");
    EXPECT_STREQ(TTypeInfo<Core::IConstCapture>::Id(), "{40047891-EDD1-426A-877A-93CEEF991585}");
    EXPECT_STREQ(TTypeInfo<Core::ICapture>::Id(), "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}");
    EXPECT_STREQ(TTypeInfo<IConstObjectInfo>::Id(), "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}");
}

TEST(TCaptureObject, SharedObjectTakesConcurrentWritersAndUnlockedReaders)
{
    using CSharedNumber = TCaptureObject<INumberInfo, CNumberInfo, System::CMTEventProvider>;
    System::CCriticalSection lock;
    CSharedNumber number(&lock);
    // Listeners run under the object's lock, so plain counters are safe.
    struct SCounts
    {
        int set = 0;
        int begins = 0;
        void Set() { ++set; }
        void Begin() { ++begins; }
    } counts;
    Core::TCommand<SCounts> onSet(&counts, &SCounts::Set);
    Core::TCommand<SCounts> onBegin(&counts, &SCounts::Begin);
    number.GetValueSetEvent().AddListener(&onSet);
    number.GetBeginCaptureEventProvider()->AddListener(&onBegin);

    constexpr int Writes = 2000;
    // The reader runs until this falls to zero. If both writers finish before it starts, it makes
    // no reads at all and the test still passes.
    std::atomic<int> writersLeft{2};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer)
    {
        // The writer index is captured by value, because the loop variable changes and goes out of
        // scope while the threads run.
        threads.emplace_back([&, writer] {
            for (int i = 0; i < Writes; ++i)
            {
                number.BeginCapture();
                number.SetValue(writer + 1.0);
                number.EndCapture();
            }
            writersLeft.fetch_sub(1);
        });
    }
    threads.emplace_back([&] {
        while (writersLeft.load() > 0)
        {
            const double value = number.GetValue();
            // Only the default and the two written values are possible; anything else would be a
            // torn or corrupted read.
            EXPECT_TRUE(value == 0.25 || value == 1.0 || value == 2.0) << value;
            (void)number.IsCapturing();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // Each SetValue counts, even when it repeats the stored value, so two writers with 2000 writes
    // give exactly 4000.
    EXPECT_EQ(counts.set, 2 * Writes);
    // No exact number can be expected: when both writers' captures overlap, the second begin finds
    // the flag already set and raises nothing.
    EXPECT_GE(counts.begins, 1);
    // Each writer's last call is EndCapture, so whichever of them finishes last leaves the flag
    // cleared.
    EXPECT_FALSE(number.IsCapturing());
}

// Most objects shared with the audio thread are never followed (private outputs, metadata
// items): their value-set and gesture events are made for the first listener, not held by value.
TEST(TCaptureObject, SharedObjectMakesItsValueSetAndGestureEventsForTheFirstListener)
{
    using CSharedNumber = TCaptureObject<INumberInfo, CNumberInfo, System::CMTEventProvider>;
    // Subtracts the info and the value from the object's size. The remainder is smaller than one
    // CMTEventProvider, so there is no room to hold even one by value.
    EXPECT_LT(sizeof(CSharedNumber) - sizeof(CNumberInfo) - sizeof(CSharedNumber::CValue),
              sizeof(System::CMTEventProvider));
    CSharedNumber number;
    {
        // Nobody can hear these: they make nothing, so an audio thread may raise them.
        const Velmor::Testing::CAllocationCounter allocations;
        number.BeginCapture();
        // The value is stored although nobody listens, so later writes in this test are compared
        // with 0.5 and not with 0.25.
        number.SetValue(0.5);
        number.EndCapture();
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    // Declared outside the blocks, because the next one checks that later requests return the same
    // provider.
    Core::IEventProvider* begin = nullptr;
    {
        const Velmor::Testing::CAllocationCounter allocations;
        begin = number.GetBeginCaptureEventProvider();
        EXPECT_EQ(allocations.GetCount(), 1); // the three together
    }
    {
        const Velmor::Testing::CAllocationCounter allocations;
        EXPECT_EQ(number.GetBeginCaptureEventProvider(), begin);
        // The three events are made in one allocation but remain separate objects, so a listener
        // on one is not called for another.
        EXPECT_NE(number.GetEndCaptureEventProvider(), begin);
        EXPECT_NE(&number.GetValueSetEvent(), begin);
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    CEventLog events(number);
    number.BeginCapture();
    number.SetValue(0.75);
    number.SetValue(0.75);
    number.EndCapture();
    // 0.75 differs from the stored 0.5 and gives "cs"; writing it again gives only 's'.
    EXPECT_EQ(events.log, "BcssE");
}

TEST(TCaptureObject, SharedObjectsFirstListenersOnTwoThreadsGetTheSameEvents)
{
    using CSharedNumber = TCaptureObject<INumberInfo, CNumberInfo, System::CMTEventProvider>;
    struct SCount
    {
        std::atomic<int> n{0};
        void Add() { ++n; }
    };
    // Each object has just one first request, so the race is repeated with a fresh object in each
    // round.
    for (int round = 0; round < 50; ++round)
    {
        SCount sets, begins;
        // The commands are declared before the object and so outlive it, along with the counters
        // they point to.
        Core::TCommand<SCount> onSet[2] = {{&sets, &SCount::Add}, {&sets, &SCount::Add}};
        Core::TCommand<SCount> onBegin[2] = {{&begins, &SCount::Add}, {&begins, &SCount::Add}};
        CSharedNumber number;
        std::atomic<bool> go{false};
        auto listen = [&](int i) {
            // Spinning on the flag brings the two first requests closer together than thread
            // start-up alone would.
            while (!go.load())
            {
            }
            number.GetValueSetEvent().AddListener(onSet[i]);
            number.GetBeginCaptureEventProvider()->AddListener(onBegin[i]);
        };
        std::thread first(listen, 0);
        std::thread second(listen, 1);
        go.store(true);
        first.join();
        second.join();
        number.SetValue(1.0);
        number.BeginCapture();
        // One write has to reach both listeners. Had the threads been given different event
        // objects, a listener added to the discarded one would be missed and the count would be 1.
        EXPECT_EQ(sets.n.load(), 2);
        EXPECT_EQ(begins.n.load(), 2);
    }
}
