#pragma once

#include <cstdint>

// Ring arithmetic shared by the recorded values and the recorded curves.
namespace Velmor::Math::SweptHistory
{
/** Rings never get larger than this many points (a larger request is cut down to it). */
inline constexpr int MaxRingSize = 1 << 24;

/** The ring size for a requested history size: 0 and negative sizes give 1, 1 gives 2, a power
    of two gives itself, anything else the next power of two above it. */
inline int GetRingSize(int requested) noexcept
{
    if (requested <= 0)
        return 1;
    if (requested == 1)
        return 2;
    if (requested >= MaxRingSize)
        return MaxRingSize;
    int size = 1;
    while (size < requested)
        size <<= 1;
    return size;
}

/** True when a stored ring of that length with that mask and those indexes can be read safely. */
inline bool IsConsistent(int valuesLength, int timesLength, int mask, int currentIndex, int pointsCount) noexcept
{
    const std::int64_t size = std::int64_t(mask) + 1;
    if (valuesLength != timesLength || valuesLength != size || size < 2 || size > MaxRingSize || (size & mask) != 0)
        return false;
    if (pointsCount < 0 || pointsCount > size)
        return false;
    if (currentIndex == -1)
        return pointsCount == 0;
    return currentIndex >= 0 && currentIndex <= mask;
}

/** Finds the recorded points i and i + 1 (positions, taken & mask to index the rings) whose
    times bracket t = times[newest] + x, for x < 0 and at least two points, starting from the
    position predicted by the recording rate. False when t lies before the oldest point. */
template <class Times>
bool FindBracket(const Times& times, int newest, int pointsCount, int mask, double pointsPerSecond, double x,
    int& position) noexcept
{
    const double t = times[newest] + x;
    const double estimate = pointsPerSecond * x + 0.5;
    int i = newest;
    if (!(estimate > -double(pointsCount)))
        i = newest - pointsCount;
    else if (estimate < 0.0)
        i = newest + static_cast<int>(estimate);
    const int oldest = newest - pointsCount + 1;
    if (i < oldest)
        i = oldest;
    if (i > newest - 1)
        i = newest - 1;
    while (i < newest - 1 && t > times[i & mask])
        ++i;
    while (i > newest - pointsCount)
    {
        if (t >= times[i & mask])
        {
            position = i;
            return true;
        }
        --i;
    }
    return false;
}
} // namespace Velmor::Math::SweptHistory
