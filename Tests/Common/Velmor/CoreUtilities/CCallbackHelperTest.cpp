/*
 * Shows that CCallbackHelper registers a command with an event provider when built and removes it
 * when destroyed.
 */
#include "Velmor/CoreUtilities/CCallbackHelper.h"

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <optional>

using Velmor::CoreUtilities::CCallbackHelper;

namespace
{

struct SCounter
{
    int count = 0;
    void Increment() { ++count; }
};

} // namespace

TEST(CCallbackHelper, KeepsTheCallbackRegisteredForItsLifetime)
{
    SCounter counter;
    Velmor::Core::TCommand<SCounter> callback(&counter, &SCounter::Increment);
    Velmor::Core::CEventProvider provider;
    // The optional lets the test end the helper's life while provider and callback still exist.
    std::optional<CCallbackHelper> helper;
    helper.emplace(provider, &callback);
    provider.Notify();
    EXPECT_EQ(counter.count, 1);

    helper.reset();
    provider.Notify();
    EXPECT_EQ(counter.count, 1);
}
