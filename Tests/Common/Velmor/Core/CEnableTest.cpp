/*
 * Checks an enabled flag that starts on and notifies its listeners when its value changes. Each
 * case is replayed on a fresh CEnable, with a command that counts the notifications.
 */
#include "Velmor/Core/CEnable.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

namespace
{

struct SChangeCounter
{
    int count = 0;
    void Changed() { ++count; }
};

} // namespace

TEST(CEnable, StartsEnabledAndNotifiesOnlyOnChanges)
{
    // Setting the present value again is silent: "dee" notifies for the d and the first e, giving
    // 2, while "ded" changes the state three times and gives 3.
    const struct
    {
        const char* calls; // 'e' enables, 'd' disables
        int notifications;
        bool enabledAfter;
    } cases[] = {
        {"", 0, true},
        {"e", 0, true},
        {"d", 1, false},
        {"dd", 1, false},
        {"ded", 3, false},
        {"dee", 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        SChangeCounter counter;
        Velmor::Core::TCommand<SChangeCounter> changed(&counter, &SChangeCounter::Changed);
        Velmor::Core::CEnable enable;
        enable.GetEnabledChangedEventProvider()->AddListener(&changed);
        for (const char* call = c.calls; *call != '\0'; ++call)
            enable.SetEnabled(*call == 'e');
        EXPECT_EQ(counter.count, c.notifications);
        EXPECT_EQ(enable.IsEnabled(), c.enabledAfter);
    }
}
