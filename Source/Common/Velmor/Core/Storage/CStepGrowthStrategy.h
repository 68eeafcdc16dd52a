#pragma once

#include <cstdint>

namespace Velmor::Core
{

/** Growth policy by a fixed step. With the step of 1 that every vector uses, storage follows the
    count exactly (parameter and info tables). */
class CStepGrowthStrategy
{
public:
    explicit CStepGrowthStrategy(int step = 1) noexcept : mStep(step > 0 ? step : 1) {}

    int GetStep() const noexcept { return mStep; }
    void SetStep(int step) noexcept { mStep = step > 0 ? step : 1; }

    /** The capacity wanted for count elements at the given capacity; -1 when it cannot be held. */
    int GetTargetCapacity(int count, int capacity) const noexcept
    {
        if (count < 0 || capacity < 0)
            return -1;
        const std::int64_t n = count;
        const std::int64_t cap = capacity;
        std::int64_t target = cap;
        if (n > cap)
            target = cap + mStep > n ? cap + mStep : n;
        else if (n < cap - mStep)
            target = n;
        if (target > INT32_MAX)
            target = n;
        return static_cast<int>(target);
    }

private:
    int mStep;
};

} // namespace Velmor::Core
