#include "Velmor/System/Sync/CChangeBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Velmor::System::CChangeBits;

TEST(CChangeBits, TakesEachBitOnceAndLeavesTheOthers)
{
    CChangeBits bits;
    EXPECT_FALSE(bits.IsSet());
    EXPECT_EQ(bits.Take(), 0u);

    bits.Set(0b0001);
    bits.Set(0b0100);
    bits.Set(0b0100); // setting twice before a look is one change
    EXPECT_TRUE(bits.IsSet(0b0100));
    EXPECT_FALSE(bits.IsSet(0b0010));
    EXPECT_TRUE(bits.IsSet(0b0100)) << "looking takes nothing";

    EXPECT_EQ(bits.Take(0b0110), 0b0100u) << "only the asked bits, only those set";
    EXPECT_EQ(bits.Take(0b0100), 0u) << "taken once";
    EXPECT_EQ(bits.Take(), 0b0001u);
    EXPECT_FALSE(bits.IsSet());

    bits.Set(0b1001);
    bits.Clear(0b1000); // withdrawn before anyone looked
    EXPECT_EQ(bits.Take(), 0b0001u);
    bits.Set(CChangeBits::kAll);
    bits.Clear();
    EXPECT_FALSE(bits.IsSet());
}

// Setters on several threads, one taker: every bit a setter set after its last write is taken,
// none twice, and the taker sees what the setter wrote before setting. Run under ThreadSanitizer.
TEST(CChangeBits, HandsOverBetweenThreadsWithoutLosingAChange)
{
    constexpr int kSetters = 4;
    constexpr int kRounds = 20000;
    CChangeBits bits;
    int written[kSetters] = {}; // plain on purpose: only the bits order them
    std::atomic<int> acknowledged[kSetters] = {};
    std::atomic<bool> done{false};

    std::thread taker([&] {
        int seen[kSetters] = {};
        while (!done.load(std::memory_order_acquire) || bits.IsSet())
        {
            const CChangeBits::Bits taken = bits.Take();
            for (int s = 0; s < kSetters; ++s)
                if ((taken & (1u << s)) != 0)
                {
                    EXPECT_GT(written[s], seen[s]) << "setter " << s << " was taken without a new write";
                    seen[s] = written[s];
                    acknowledged[s].store(seen[s], std::memory_order_release);
                }
        }
    });
    std::vector<std::thread> setters;
    for (int s = 0; s < kSetters; ++s)
        setters.emplace_back([&, s] {
            for (int round = 1; round <= kRounds; ++round)
            {
                // The next write waits until the taker has taken the last one; a lost bit
                // would keep it waiting, so it gives up after a while and the count below fails.
                const auto start = std::chrono::steady_clock::now();
                while (acknowledged[s].load(std::memory_order_acquire) != round - 1)
                {
                    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
                        return;
                    std::this_thread::yield();
                }
                written[s] = round;
                bits.Set(1u << s);
            }
        });
    for (auto& setter : setters)
        setter.join();
    done.store(true, std::memory_order_release);
    taker.join();
    for (int s = 0; s < kSetters; ++s)
        EXPECT_EQ(acknowledged[s].load(), kRounds) << "setter " << s;
}
