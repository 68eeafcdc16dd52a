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

    /** position lies in [0, count - 1]; storage starts with the leading guards. */
    static T ReadAt(const T* storage, P position) noexcept { return storage[static_cast<int>(position + P(0.5))]; }

    static void UpdateGuards(T*, int) noexcept {}
};

} // namespace Velmor::Core
