#pragma once

// Parts of a race test started on threads of their own and released together, so that each run
// gives the scheduler the best chance to interleave them.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace Velmor::Testing
{

/** Runs every part on its own thread, all held until the last has started; returns when all end. */
inline void RunAtOnce(const std::vector<std::function<void()>>& parts)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(parts.size());
    for (const std::function<void()>& part : parts)
        threads.emplace_back([&go, &part] {
            while (!go.load(std::memory_order_acquire))
            {
            }
            part();
        });
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace Velmor::Testing
