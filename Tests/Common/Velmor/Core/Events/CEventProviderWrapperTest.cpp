/*
 * Checks a provider that stands in for another one, which can be exchanged at any time. Listeners
 * register with the wrapper once, and notifications of the provider currently wrapped reach them
 * through it. Changing the provider must detach the wrapper from the old one, and so must
 * destroying the wrapper.
 */
#include "Velmor/Core/Events/CEventProviderWrapper.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <memory>

using Velmor::Core::CEventProvider;
using Velmor::Core::CEventProviderWrapper;

namespace
{

struct SCounter
{
    int count = 0;
    void Increment() { ++count; }
};

} // namespace

TEST(CEventProviderWrapper, ForwardsTheCurrentProviderAndKeepsItsListenersAcrossChanges)
{
    SCounter counter;
    Velmor::Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    CEventProvider first, second;
    CEventProviderWrapper wrapper;
    wrapper.AddListener(&listener);

    // With nothing wrapped, the listener has no link to this provider.
    first.Notify();
    EXPECT_EQ(counter.count, 0);

    wrapper.SetWrappedEventProvider(&first);
    first.Notify();
    EXPECT_EQ(counter.count, 1);

    // Three notifications follow but the count rises from 1 to 3: first is no longer connected,
    // while second and a direct Notify on the wrapper add one each.
    wrapper.SetWrappedEventProvider(&second);
    first.Notify();
    second.Notify();
    wrapper.Notify();
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(wrapper.GetWrappedEventProvider(), &second);

    wrapper.SetWrappedEventProvider(nullptr);
    second.Notify();
    EXPECT_EQ(counter.count, 3);
}

TEST(CEventProviderWrapper, UnregistersFromTheWrappedProviderWhenDestroyed)
{
    SCounter counter;
    Velmor::Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    CEventProvider wrapped;
    // Registered directly with the wrapped provider, this listener accounts for the count of 1 and
    // shows that the wrapper took away its own registration and no other.
    wrapped.AddListener(&listener);
    {
        auto wrapper = std::make_unique<CEventProviderWrapper>();
        wrapper->SetWrappedEventProvider(&wrapped);
    }
    wrapped.Notify(); // would reach the destroyed wrapper otherwise
    EXPECT_EQ(counter.count, 1);
}
