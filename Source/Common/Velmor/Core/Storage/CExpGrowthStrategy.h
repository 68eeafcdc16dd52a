#pragma once

#include <cstdint>

namespace Velmor::Core
{

/** Growth policy of the framework's vectors: grows by half again, in multiples of 4, so that
    repeated appends stay amortised; gives memory back only below two thirds of the capacity. */
class CExpGrowthStrategy
{
public:
    /** The capacity wanted for count elements at the given capacity; -1 when it cannot be held. */
    int GetTargetCapacity(int count, int capacity) const noexcept
    {
        if (count < 0 || capacity < 0)
            return -1;
        const std::int64_t n = count;
        const std::int64_t cap = capacity;
        std::int64_t target = cap;
        if (n > cap)
            target = RoundUp4(n > 3 * cap / 2 ? n : 3 * cap / 2);
        else if (n < 2 * cap / 3)
            target = RoundUp4(n);
        if (target > INT32_MAX)
        {
            // Near the limit the rounding may not fit; the exact count still does.
            target = n > cap ? n : cap;
        }
        return static_cast<int>(target);
    }

private:
    static std::int64_t RoundUp4(std::int64_t n) noexcept { return (n + 3) / 4 * 4; }
};

} // namespace Velmor::Core
