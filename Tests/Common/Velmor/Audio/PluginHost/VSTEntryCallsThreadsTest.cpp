#include "Velmor/Audio/PluginHost/VSTHost/VSTEntryCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Velmor::Audio::VSTHost
{
namespace
{

// An entry that loads another plug-in file on its own thread while it runs (a wrapper building
// what it wraps) must not wait on the lock its thread holds, and the shell outside must read its
// own identifier again afterwards.
TEST(VSTEntryCallsTest, AnEntryLoadingAnotherOnItsOwnThreadRunsItAndGetsItsIdentifierBack)
{
    int outerBefore = -1, nested = -1, outerAfter = -1;
    bool nestedRan = false;
    RunEntryCall(7, [&] {
        outerBefore = GetCurrentEntryId();
        RunEntryCall(9, [&] {
            nestedRan = true;
            nested = GetCurrentEntryId();
        });
        outerAfter = GetCurrentEntryId();
    });
    EXPECT_TRUE(nestedRan);
    EXPECT_EQ(outerBefore, 7);
    EXPECT_EQ(nested, 9);
    EXPECT_EQ(outerAfter, 7) << "the shell asks for its identifier after the nested load";
    EXPECT_EQ(GetCurrentEntryId(), 0) << "outside any entry call";

    // A nested entry that throws leaves the identifiers as they were.
    RunEntryCall(3, [&] {
        EXPECT_THROW(RunEntryCall(4, [] { throw 1; }), int);
        EXPECT_EQ(GetCurrentEntryId(), 3);
    });
    EXPECT_EQ(GetCurrentEntryId(), 0);
}

// Another thread's entry waits for the one running: the identifier it would set cannot show in
// the middle of a shell's call.
TEST(VSTEntryCallsTest, AnotherThreadsEntryWaitsForTheOneRunning)
{
    std::atomic<bool> started{false}, otherRan{false};
    int seenByOther = -1;
    std::thread other;
    RunEntryCall(5, [&] {
        other = std::thread([&] {
            started = true;
            RunEntryCall(6, [&] {
                otherRan = true;
                seenByOther = GetCurrentEntryId();
            });
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherRan) << "the other thread's entry ran during this one";
        EXPECT_EQ(GetCurrentEntryId(), 5);
    });
    other.join();
    EXPECT_TRUE(otherRan);
    EXPECT_EQ(seenByOther, 6);
    EXPECT_EQ(GetCurrentEntryId(), 0);
}

} // namespace
} // namespace Velmor::Audio::VSTHost
