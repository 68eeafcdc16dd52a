#pragma once

namespace Velmor::Core
{

/** Lookup-table read rule: the sample nearest to the position, halfway going up. No guard
    entries. T is the value type, P the position type (both float or both double). */
template <class T, class P>
class TNearestInterpolator
{
public:
    static constexpr int GuardsBefore = 0;
    static constexpr int GuardsAfter = 0;

    /** position lies in [0, last]; storage starts with the leading guards. Rounded in double: a
        float position past 2^23 plus 0.5 would round up to the next even number, past the end. */
    static T ReadAt(const T* storage, P position, int last) noexcept
    {
        const int i = static_cast<int>(static_cast<double>(position) + 0.5);
        return storage[i < last ? i : last];
    }

    static void UpdateGuards(T*, int) noexcept {}
};

} // namespace Velmor::Core
