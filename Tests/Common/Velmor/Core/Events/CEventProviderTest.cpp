/*
 * Checks an event provider that runs its listeners in order, above all when listeners change
 * things in the middle of a notification. CNamedListener writes its letter to a shared log and
 * then runs an action, which may notify again, add or remove listeners, or delete the provider.
 * The log string therefore shows exactly which listeners ran and in what order. Other tests cover
 * destroying listeners on removal and switching notifications off.
 */
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Velmor::Core::CEventProvider;
using Velmor::Core::ICommand;

namespace
{

// A listener that appends its name to a shared log, then runs an optional action.
class CNamedListener : public ICommand
{
public:
    CNamedListener(std::string& log, char name) : mLog(log), mName(name) {}
    void Execute() override
    {
        mLog += mName;
        // The action must stay the last step: it may delete this listener, so no member may be
        // used after it returns.
        if (mAction)
            mAction();
    }
    std::function<void()> mAction;

private:
    std::string& mLog;
    char mName;
};

// Reports its destruction through a flag outside the object, which can be read after the object is
// gone.
class CDestroyTracker : public ICommand
{
public:
    explicit CDestroyTracker(bool& destroyed) : mDestroyed(destroyed) {}
    ~CDestroyTracker() override { mDestroyed = true; }
    void Execute() override {}

private:
    bool& mDestroyed;
};

} // namespace

TEST(CEventProvider, RunsListenersOnceEachInOrderOfAddition)
{
    std::string log;
    CNamedListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    CEventProvider provider;
    provider.AddListener(&a);
    provider.AddListener(b);
    provider.AddListener(&c);
    // The same listener may be registered twice and then runs once for each entry.
    provider.AddListener(&a);
    provider.Notify();
    EXPECT_EQ(log, "ABCA");
}

// A notifies from inside its own call. The nested pass skips A because it is still running, and
// runs B and C. The outer pass then stops, so the log is "ABC" and not "ABCBC".
TEST(CEventProvider, NestedNotifySkipsRunningListenerAndEndsOuterPass)
{
    std::string log;
    CEventProvider provider;
    CNamedListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    a.mAction = [&] { provider.Notify(); };
    provider.AddListener(&a);
    provider.AddListener(&b);
    provider.AddListener(&c);
    provider.Notify();
    EXPECT_EQ(log, "ABC");

    // The busy marks were cleared: a second notification runs everything again.
    log.clear();
    provider.Notify();
    EXPECT_EQ(log, "ABC");
}

TEST(CEventProvider, RemovalDuringNotificationIsSafe)
{
    std::string log;
    CEventProvider provider;
    CNamedListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    // RemoveListener takes the pointer by reference so that it can clear it after destroying the
    // listener. It therefore needs an ICommand* variable; &b would not do.
    ICommand* bPointer = &b;
    ICommand* cPointer = &c;
    provider.AddListener(&a);
    provider.AddListener(&b);
    provider.AddListener(&c);

    // B removes a listener that the pass has not reached yet, so C must not run any more.
    b.mAction = [&] { provider.RemoveListener(cPointer, false); };
    provider.Notify();
    EXPECT_EQ(log, "AB");

    provider.AddListener(&c);
    // Now B removes itself while running. The pass must still go on to C, and B is missing from
    // the next one.
    b.mAction = [&] { provider.RemoveListener(bPointer, false); };
    log.clear();
    provider.Notify();
    EXPECT_EQ(log, "ABC");
    log.clear();
    provider.Notify();
    EXPECT_EQ(log, "AC");
}

TEST(CEventProvider, ListenerThatDestroysItselfDuringNotificationLeavesOthersRunning)
{
    std::string log;
    CEventProvider provider;
    CNamedListener a(log, 'A'), c(log, 'C');
    auto* b = new CNamedListener(log, 'B');
    ICommand* bPointer = b;
    // With true, RemoveListener deletes B while B's Execute is still on the stack, so the provider
    // must not touch B once the call returns. Clearing bPointer shows the caller that the object
    // is gone.
    b->mAction = [&] { provider.RemoveListener(bPointer, true); };
    provider.AddListener(&a);
    provider.AddListener(b);
    provider.AddListener(&c);
    provider.Notify();
    EXPECT_EQ(log, "ABC");
    EXPECT_EQ(bPointer, nullptr);
}

TEST(CEventProvider, RemovingTheOuterRunningListenerFromANestedPassIsSafe)
{
    // A notifies again; in the nested pass B removes A, whose outer pass is still running.
    std::string log;
    CEventProvider provider;
    auto* a = new CNamedListener(log, 'A');
    ICommand* aPointer = a;
    CNamedListener b(log, 'B'), c(log, 'C');
    a->mAction = [&] { provider.Notify(); };
    b.mAction = [&] { provider.RemoveListener(aPointer, false); };
    provider.AddListener(a);
    provider.AddListener(&b);
    provider.AddListener(&c);
    provider.Notify();
    EXPECT_EQ(log, "ABC");
    // Removed without being destroyed, so the test still owns it. It can be deleted here and no
    // earlier, because the outer pass was inside A's Execute until Notify returned.
    delete a;

    log.clear();
    // B's action still refers to aPointer, which now points to a deleted object, so it is dropped
    // before the next notification.
    b.mAction = nullptr;
    provider.Notify();
    EXPECT_EQ(log, "BC");
}

// A listener added by A, with B still to come, is reached in the same pass. One added by B, the
// last in the list, has to wait for a later notification.
TEST(CEventProvider, ListenerAddedDuringNotificationRunsInTheSamePassUnlessAddedByTheLast)
{
    const struct
    {
        bool addedByLast;
        const char* expected;
    } cases[] = {{false, "ABD"}, {true, "AB"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.addedByLast);
        std::string log;
        CEventProvider provider;
        CNamedListener a(log, 'A'), b(log, 'B'), d(log, 'D');
        (c.addedByLast ? b : a).mAction = [&] { provider.AddListener(&d); };
        provider.AddListener(&a);
        provider.AddListener(&b);
        provider.Notify();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(CEventProvider, RemoveTakesOneEntryAndPurgeTakesAll)
{
    std::string log;
    CNamedListener a(log, 'A'), b(log, 'B');
    ICommand* aPointer = &a;
    CEventProvider provider;
    provider.AddListener(&a);
    provider.AddListener(&b);
    provider.AddListener(&a);

    // The first matching entry goes: A, B, A becomes B, A, which is why the log reads "BA".
    // Without destruction the caller's pointer stays as it was.
    provider.RemoveListener(aPointer, false);
    EXPECT_EQ(aPointer, &a);
    provider.Notify();
    EXPECT_EQ(log, "BA");

    // A is registered twice again, so the purge has more than one entry to take out.
    provider.AddListener(&a);
    provider.PurgeListener(&a);
    log.clear();
    provider.Notify();
    EXPECT_EQ(log, "B");
}

// Destruction does not depend on registration, so passing true hands the listener over in either
// case. A null pointer is accepted and stays null.
TEST(CEventProvider, RemoveWithDestroyDestroysEvenAnUnregisteredListener)
{
    bool destroyed = false;
    ICommand* listener = new CDestroyTracker(destroyed);
    CEventProvider provider;
    provider.RemoveListener(listener, true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(listener, nullptr);

    ICommand* none = nullptr;
    provider.RemoveListener(none, true);
    EXPECT_EQ(none, nullptr);
}

TEST(CEventProvider, DisabledNotificationsAreCountedAndNeverReplayed)
{
    std::string log;
    CNamedListener a(log, 'A');
    CEventProvider provider;
    provider.AddListener(&a);

    // The return value is the previous state: true for the first call, false for the second and
    // again false when notifications are turned back on.
    EXPECT_TRUE(provider.SetNotificationsEnabled(false));
    EXPECT_FALSE(provider.SetNotificationsEnabled(false));
    for (int i = 0; i < 3; ++i)
        provider.Notify();
    EXPECT_EQ(log, "");
    EXPECT_EQ(provider.GetSuppressedNotificationCount(), 3);

    // Enabling resets the suppressed count to 0 and leaves the log empty, so listeners learn
    // nothing of the three lost notifications.
    EXPECT_FALSE(provider.SetNotificationsEnabled(true));
    EXPECT_EQ(provider.GetSuppressedNotificationCount(), 0);
    EXPECT_EQ(log, "");
    provider.Notify();
    EXPECT_EQ(log, "A");
}

TEST(CEventProvider, MemberCommandsCanListen)
{
    struct SCounter
    {
        int count = 0;
        void Increment() { ++count; }
    } counter;
    Velmor::Core::TCommand<SCounter> command(&counter, &SCounter::Increment);
    CEventProvider provider;
    provider.AddListener(command);
    provider.Notify();
    provider.Notify();
    EXPECT_EQ(counter.count, 2);
}

TEST(CEventProvider, AListenerMayDestroyTheProviderItIsNotifiedBy)
{
    // A handler deleting the widget that owns the provider, inside a nested pass too.
    std::string log;
    CNamedListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    auto* provider = new CEventProvider;
    bool nested = false;
    a.mAction = [&] {
        if (!nested)
        {
            nested = true;
            provider->Notify();
        }
    };
    // B runs in the nested pass, so two passes are active on the provider when it is deleted. Both
    // must notice this and stop without reading it again, or C would still run.
    b.mAction = [&] {
        delete provider;
        provider = nullptr;
    };
    provider->AddListener(a);
    provider->AddListener(b);
    provider->AddListener(c);
    provider->Notify();
    EXPECT_EQ(provider, nullptr);
    EXPECT_EQ(log, "AB") << "nothing runs after the provider went";
}
