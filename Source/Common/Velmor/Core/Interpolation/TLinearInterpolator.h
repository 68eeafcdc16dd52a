#pragma once

namespace Velmor::Core
{

/** Lookup-table read rule: straight line between the two samples around the position. One guard
    after the values repeats the last one, so a read at the last position needs no test. */
template <class T, class P>
class TLinearInterpolator
{
public:
    static constexpr int GuardsBefore = 0;
    static constexpr int GuardsAfter = 1;

    /** position lies in [0, last]; storage starts with the leading guards. The index is kept at
        last at most, in case the position type cannot hold last exactly. */
    static T ReadAt(const T* storage, P position, int last) noexcept
    {
        int i = static_cast<int>(position);
        if (i > last)
            i = last;
        const P f = position - static_cast<P>(i);
        return storage[i] + (storage[i + 1] - storage[i]) * f;
    }

    static void UpdateGuards(T* storage, int count) noexcept { storage[count] = count > 0 ? storage[count - 1] : T(0); }
};

} // namespace Velmor::Core
