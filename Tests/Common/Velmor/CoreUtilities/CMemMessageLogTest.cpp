/*
 * Checks that CMemMessageLog keeps logged messages in memory, in order and counted by type.
 * Messages go in through Log(), also by way of the IMessageLog interface, and come out through
 * GetEntries() and GetMessageCount().
 */
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <string>

using Velmor::CoreUtilities::CMemMessageLog;

TEST(CMemMessageLog, CountsMessagesByType)
{
    CMemMessageLog log;
    Velmor::Core::IMessageLog& sink = log; // loaders only see the interface
    sink.Log(CMemMessageLog::Error, "x", 0);
    sink.Log(CMemMessageLog::Information, "y", 0);
    sink.Log(CMemMessageLog::Error, "z", 0);
    // A message without text is still stored and counted under its type.
    sink.Log(CMemMessageLog::Warning, nullptr, 0);

    EXPECT_EQ(log.GetMessageCount(), 4);
    EXPECT_EQ(log.GetMessageCount(CMemMessageLog::Error), 2);
    EXPECT_EQ(log.GetMessageCount(CMemMessageLog::Warning), 1);
    EXPECT_EQ(log.GetMessageCount(CMemMessageLog::Information), 1);
    // An unknown type counts as 0 and is not an error.
    EXPECT_EQ(log.GetMessageCount(7), 0);
}

TEST(CMemMessageLog, KeepsCopiesInLoggingOrder)
{
    CMemMessageLog log;
    std::string text = "first";
    log.Log(0, text.c_str(), 0);
    // Changing the caller's string after logging shows that the entry holds its own copy.
    text = "changed";
    log.Log(2, "second", 5); // any level passes the initial threshold

    const auto& entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].text.GetString(), "first");
    EXPECT_EQ(entries[0].type, 0);
    EXPECT_STREQ(entries[1].text.GetString(), "second");
    EXPECT_EQ(entries[1].type, 2);
    // The recorded level is the log's threshold, not the level passed in.
    EXPECT_EQ(entries[1].level, log.GetThreshold());
    // The initial threshold is -1, so the level 5 passed above is recorded as -1.
    EXPECT_EQ(log.GetThreshold(), -1);
}

TEST(CMemMessageLog, RemoveMessagesKeepsTheOthersInOrder)
{
    CMemMessageLog log;
    log.Log(0, "e1", 0);
    log.Log(1, "w1", 0);
    log.Log(0, "e2", 0);
    log.Log(2, "i1", 0);
    log.Log(1, "w2", 0);

    // Both errors go, one at the front and one in the middle, and the remaining three close up
    // without changing order.
    log.RemoveMessages(0);
    const auto& entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0].text.GetString(), "w1");
    EXPECT_STREQ(entries[1].text.GetString(), "i1");
    EXPECT_STREQ(entries[2].text.GetString(), "w2");
    EXPECT_EQ(log.GetMessageCount(0), 0);

    log.Clear();
    EXPECT_EQ(log.GetMessageCount(), 0);
    EXPECT_TRUE(log.GetEntries().empty());
}
