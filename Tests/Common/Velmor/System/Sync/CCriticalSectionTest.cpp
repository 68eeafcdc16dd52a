/*
 * Tests the recursive lock and the flag built on it, using real threads. Ownership is probed from
 * a second thread, because a TryLock by the holder succeeds. A counter without protection of its
 * own shows mutual exclusion.
 */
#include "Velmor/System/Sync/CCriticalSection.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/System/Sync/CLockableBool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Velmor::Core::CAutoLock;
using Velmor::System::CCriticalSection;
using Velmor::System::CLockableBool;

namespace
{

// Releases a lock it obtained on the same thread, so the probe leaves the state unchanged. The
// join makes reading taken safe from a race.
bool TryLockFromAnotherThread(CCriticalSection& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryLock();
        if (taken)
            lock.Unlock();
    });
    other.join();
    return taken;
}

} // namespace

TEST(CCriticalSection, IsRecursiveForItsHolderAndRefusesOthers)
{
    CCriticalSection lock;
    lock.Lock();
    // The holder now has two levels. The scope below adds a third and gives it back, so two Unlock
    // calls are needed before others get in.
    EXPECT_TRUE(lock.TryLock());
    {
        CAutoLock nested(lock);
        EXPECT_FALSE(TryLockFromAnotherThread(lock));
    }
    lock.Unlock();
    EXPECT_FALSE(TryLockFromAnotherThread(lock)); // still held once
    lock.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(lock));
}

TEST(CCriticalSection, ExcludesConcurrentWriters)
{
    CCriticalSection lock;
    int counter = 0; // plain on purpose: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                CAutoLock outer(lock);
                // Taking the lock again on the same thread would block forever if it were not
                // recursive.
                CAutoLock inner(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4 * 5000);
}

TEST(CLockableBool, IsALockWithAFlag)
{
    for (bool initial : {false, true})
    {
        SCOPED_TRACE(initial);
        CLockableBool processing(initial);
        EXPECT_EQ(processing.GetValue(), initial);
        processing.Lock();
        // The flag changes while the lock is held, and SetValue does not release it, as the probe
        // shows.
        processing.SetValue(!initial);
        EXPECT_FALSE(TryLockFromAnotherThread(processing));
        processing.Unlock();
        EXPECT_EQ(processing.GetValue(), !initial);
        EXPECT_TRUE(TryLockFromAnotherThread(processing));
    }
}
