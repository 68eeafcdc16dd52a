/*
 * Checks that the dictionary refuses an identifier already in use, with a message if it has a log
 * and silently if not. The objects count their destruction in a variable of the test, which shows
 * when the dictionary releases one. Detaching then hands the first object back to the test.
 */
#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"

#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Runtime/CDynamicObject.h"

#include <gtest/gtest.h>

using Velmor::AppEngine::CAppObjectsDictionary;
using Velmor::CoreUtilities::CMemMessageLog;
using Velmor::Runtime::CDynamicObject;

namespace
{

// A dynamic object that reports its destruction.
class CTracked final : public CDynamicObject
{
public:
    explicit CTracked(int& destroyed) : mDestroyed(destroyed) {}
    ~CTracked() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

} // namespace

TEST(CAppObjectsDictionary, RefusesATakenIdentifierAndReportsIt)
{
    for (const bool withLog : {true, false})
    {
        SCOPED_TRACE(withLog);
        CMemMessageLog log;
        CAppObjectsDictionary objects(withLog ? &log : nullptr);
        int destroyed = 0;
        auto* first = new CTracked(destroyed);
        ASSERT_TRUE(objects.AddObject("gain", first, 1));
        EXPECT_FALSE(objects.AddObject("gain", new CTracked(destroyed), 1));
        EXPECT_EQ(destroyed, 1); // the refused object was handed over and released
        EXPECT_EQ(objects.GetObject("gain"), first);
        // Gain differs from gain only in case and is accepted, so the log still holds just the one
        // refusal.
        EXPECT_TRUE(objects.AddObject("Gain", new CTracked(destroyed), 1)); // case counts
        ASSERT_EQ(log.GetEntries().size(), withLog ? 1u : 0u);
        if (withLog)
        {
            EXPECT_EQ(log.GetMessageCount(0), 1);
            EXPECT_STREQ(log.GetEntries()[0].text.GetString(),
                         "'gain' : this object identifier already exists, use another identifier.");
        }
        // The 1 given to AddObject comes back as the ownership flag. After detaching, the test has
        // to delete the object itself.
        int owned = 0;
        EXPECT_EQ(objects.DetachObject("gain", &owned), first);
        EXPECT_EQ(owned, 1);
        delete first;
    }
}
