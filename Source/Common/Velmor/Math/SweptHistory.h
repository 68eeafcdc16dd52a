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

/** Moves the newest position on for a point recorded at time, stores the time and updates the
    recording rate; the caller then stores the point itself at newest. False (nothing changes)
    when there is no ring yet (ringSize 0, or a times ring of another length) or the time is not
    after the newest one (equal times and NaN included). */
template <class Times>
bool Advance(Times& times, int ringSize, double time, std::int32_t& newest, std::int32_t& pointsCount,
             std::int32_t mask, double& pointsPerSecond) noexcept
{
    if (ringSize == 0 || times.GetCount() != ringSize || time != time)
        return false;
    if (newest != -1 && !(time > times[newest]))
        return false;
    newest = (newest + 1) & mask;
    if (pointsCount < ringSize)
        ++pointsCount;
    times[newest] = time;
    if (pointsCount >= 2)
        pointsPerSecond = (pointsCount - 1) / (time - times[(newest - pointsCount + 1) & mask]);
    return true;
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
