/*
 * Checks the one process-wide clipboard, which passes its calls on to a backend that can be
 * swapped at run time. Installing null gives a fresh in-process backend, and the fixture does so
 * around each test because the instance outlives them all. The tests compare what is seen through
 * the clipboard with what the backend holds, then swap backends while another thread works.
 */
#include "Velmor/System/Clipboard/CClipboard.h"

#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using Velmor::System::CClipboard;
using Velmor::System::CMemoryClipboard;

namespace
{

// Puts the process-wide clipboard back to a fresh in-process one after each test.
class CClipboardTest : public testing::Test
{
protected:
    void SetUp() override { CClipboard::GetInstance().SetBackend(nullptr); }
    void TearDown() override { CClipboard::GetInstance().SetBackend(nullptr); }
};

} // namespace

TEST_F(CClipboardTest, IsOneInstanceThatWorksOutOfTheBox)
{
    CClipboard& clipboard = CClipboard::GetInstance();
    EXPECT_EQ(&clipboard, &CClipboard::GetInstance());

    // Size 3 includes the terminating NUL, which the string comparison below needs.
    ASSERT_TRUE(clipboard.SetData("hi", 3, "t"));
    EXPECT_TRUE(CClipboard::GetInstance().HasType("t"));
    EXPECT_GE(clipboard.GetChangeCount(), 0);
    auto data = clipboard.GetData("t");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(data->GetBytes()), "hi");
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_FALSE(clipboard.HasType("t"));
}

TEST_F(CClipboardTest, ForwardsEveryOperationToTheInstalledBackend)
{
    auto backend = std::make_shared<CMemoryClipboard>();
    // Written to the backend before it is installed, so finding it through the clipboard shows
    // that the swap copies or clears nothing.
    ASSERT_TRUE(backend->SetData("x", 1, "before"));
    CClipboard& clipboard = CClipboard::GetInstance();
    ASSERT_TRUE(clipboard.SetData("y", 1, "old backend"));
    clipboard.SetBackend(backend);

    EXPECT_TRUE(clipboard.HasType("before"));
    EXPECT_FALSE(clipboard.HasType("old backend"));
    ASSERT_TRUE(clipboard.SetData("z", 1, "after"));
    EXPECT_TRUE(backend->HasType("after"));
    EXPECT_EQ(clipboard.GetChangeCount(), backend->GetChangeCount());
    auto it = clipboard.CreateTypesIterator();
    ASSERT_NE(it, nullptr);
    it->First();
    // The type written first comes first, so "before" precedes "after".
    EXPECT_STREQ(it->GetValue(), "before");
    ASSERT_NE(clipboard.GetData("after"), nullptr);
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_FALSE(backend->HasType("before"));

    ASSERT_TRUE(backend->SetData("x", 1, "kept by backend"));
    clipboard.SetBackend(nullptr); // back to a fresh in-process clipboard
    EXPECT_FALSE(clipboard.HasType("kept by backend"));
    EXPECT_TRUE(backend->HasType("kept by backend"));
}

TEST_F(CClipboardTest, BackendCanChangeWhileOtherThreadsUseIt)
{
    CClipboard& clipboard = CClipboard::GetInstance();
    std::atomic<bool> done{false};
    std::thread user([&] {
        while (!done.load())
        {
            EXPECT_TRUE(clipboard.SetData("v", 1, "t"));
            (void)clipboard.GetData("t"); // may come from a backend swapped in since
            (void)clipboard.CreateTypesIterator();
        }
    });
    // Even steps install a new backend and odd ones go back to the default, so the other thread's
    // calls meet both kinds of swap.
    for (int i = 0; i < 200; ++i)
        clipboard.SetBackend(i % 2 ? nullptr : std::make_shared<CMemoryClipboard>());
    // The thread uses this function's locals by reference, so it must be stopped and joined before
    // they go.
    done = true;
    user.join();
}
