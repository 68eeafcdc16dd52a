/*
 * Checks the event provider that hands an argument to its listeners. CNamedArgListener logs its
 * letter with the argument, so "B2" means that B ran in the pass started with 2, and interleaved
 * passes can be told apart. Unlike CEventProvider, a nested pass does not end the outer one here,
 * and RemoveListener takes out all entries of a listener. The remaining tests change or delete the
 * provider while passes are running.
 */
#include "Velmor/Core/Events/TArgEventProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Velmor::Core::TArgEventProvider;
using Velmor::Core::TIArgCommand;

namespace
{

using CListener = TIArgCommand<int>;

// Appends its name and the argument to a shared log, then runs an optional action.
class CNamedArgListener : public CListener
{
public:
    CNamedArgListener(std::string& log, char name) : mLog(log), mName(name) {}
    ~CNamedArgListener() override
    {
        // The flag is optional; left at null, the destruction goes unreported.
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }
    void Execute(int argument) override
    {
        mLog += mName;
        mLog += std::to_string(argument);
        // Must remain the last step, because the action can change the listener list or delete the
        // provider during this call.
        if (mAction)
            mAction(argument);
    }
    std::function<void(int)> mAction;
    bool* mDestroyed = nullptr;

private:
    std::string& mLog;
    char mName;
};

} // namespace

TEST(TArgEventProvider, NestedNotificationReachesLaterListenersBeforeTheOuterOne)
{
    std::string log;
    TArgEventProvider<int> provider;
    CNamedArgListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    // The argument check limits the nesting to one level. A is skipped in the nested pass while it
    // is running, so B and C first see 2 and then, as the outer pass goes on, 1.
    a.mAction = [&](int argument) {
        if (argument == 1)
            provider.Notify(2);
    };
    provider.AddListener(&a);
    provider.AddListener(b);
    provider.AddListener(&c);
    provider.Notify(1);
    EXPECT_EQ(log, "A1B2C2B1C1");
}

TEST(TArgEventProvider, RemovalInANestedPassFixesTheOuterPass)
{
    // In the nested pass B removes itself while the outer cursor rests on it, and C removes A,
    // the listener the outer pass is running.
    std::string log;
    TArgEventProvider<int> provider;
    CNamedArgListener b(log, 'B'), c(log, 'C');
    auto* a = new CNamedArgListener(log, 'A');
    CListener* aPointer = a;
    CListener* bPointer = &b;
    a->mAction = [&](int argument) {
        if (argument == 1)
            provider.Notify(2);
    };
    // After A1 the nested pass logs B2, which takes B out, and C2, which takes A out. The outer
    // pass must then move on from a removed entry to C and log C1.
    b.mAction = [&](int) { provider.RemoveListener(bPointer, false); };
    c.mAction = [&](int) { provider.PurgeListener(aPointer); };
    provider.AddListener(a);
    provider.AddListener(&b);
    provider.AddListener(&c);
    provider.Notify(1);
    EXPECT_EQ(log, "A1B2C2C1");
    // PurgeListener does not destroy, so A still belongs to the test; by now no pass is running
    // it.
    delete a;

    log.clear();
    provider.Notify(3);
    EXPECT_EQ(log, "C3");
}

TEST(TArgEventProvider, RemoveTakesEveryEntryAndDestroysWhenAsked)
{
    std::string log;
    bool destroyed = false;
    TArgEventProvider<int> provider;
    CNamedArgListener b(log, 'B');
    auto* a = new CNamedArgListener(log, 'A');
    a->mDestroyed = &destroyed;
    CListener* aPointer = a;
    provider.AddListener(a);
    provider.AddListener(&b);
    // A is registered twice but must be destroyed once, and neither entry may remain to be called
    // with 7.
    provider.AddListener(a);

    provider.RemoveListener(aPointer, true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(aPointer, nullptr);
    provider.Notify(7);
    EXPECT_EQ(log, "B7");
}

TEST(TArgEventProvider, PassesReferencesThrough)
{
    // The hits are counted in the argument itself, so a copy made along the way would leave the
    // entry at 0.
    struct SEntry
    {
        int hits = 0;
    };
    class CHitter : public TIArgCommand<SEntry&>
    {
    public:
        void Execute(SEntry& entry) override { ++entry.hits; }
    } hitter;
    TArgEventProvider<SEntry&> provider;
    provider.AddListener(&hitter);
    provider.AddListener(&hitter);
    SEntry entry;
    provider.Notify(entry);
    EXPECT_EQ(entry.hits, 2);
}

TEST(TArgEventProvider, AListenerMayDestroyTheProviderItIsNotifiedBy)
{
    std::string log;
    CNamedArgListener a(log, 'A'), b(log, 'B'), c(log, 'C');
    auto* provider = new TArgEventProvider<int>;
    a.mAction = [&](int argument) {
        if (argument == 1)
            provider->Notify(2);
    };
    // B deletes the provider in the nested pass, with the outer pass still waiting in A. Neither
    // may go on: C2, B1 and C1 must all be missing from the log.
    b.mAction = [&](int) {
        delete provider;
        provider = nullptr;
    };
    provider->AddListener(a);
    provider->AddListener(b);
    provider->AddListener(c);
    provider->Notify(1);
    EXPECT_EQ(provider, nullptr);
    EXPECT_EQ(log, "A1B2") << "nothing runs after the provider went";
}
