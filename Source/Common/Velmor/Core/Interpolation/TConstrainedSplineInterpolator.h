#pragma once

namespace Velmor::Core
{

/** Lookup-table read rule: the cubic Hermite segment between the two samples around the
    position, whose end slopes are the harmonic means of the neighbouring differences where they
    have the same sign and 0 elsewhere, so the curve never overshoots a local extreme. One guard
    before the values (the first one) and two after (the last one) make the end slopes 0. */
template <class T, class P>
class TConstrainedSplineInterpolator
{
public:
    static constexpr int GuardsBefore = 1;
    static constexpr int GuardsAfter = 2;

    /** position lies in [0, last]; storage starts with the leading guard. The stored index is kept
        at last + 1 at most, in case the position type cannot hold last exactly. */
    static T ReadAt(const T* storage, P position, int last) noexcept
    {
        const P twoThirds = static_cast<P>(2.0 / 3.0);
        const P t = position + P(1);
        int i = static_cast<int>(t);
        if (i > last + 1)
            i = last + 1;
        const P f = t - static_cast<P>(i);
        const T y0 = storage[i - 1];
        const T y1 = storage[i];
        const T y2 = storage[i + 1];
        const T y3 = storage[i + 2];
        const T d1 = y2 - y1;
        const T a = d1 * (y3 - y2) > T(0) ? twoThirds * d1 * (y3 - y2) / (y3 - y1) : T(0);
        const T b = (y1 - y0) * d1 > T(0) ? twoThirds * (y1 - y0) * d1 / (y2 - y0) : T(0);
        const T c2 = d1 - a - T(2) * b;
        const T c3 = T(2) * a - d1 + b - c2;
        return ((c3 * f + T(3) * c2) * f + (d1 - T(3) * c2 - c3)) * f + y1;
    }

    static void UpdateGuards(T* storage, int count) noexcept
    {
        const T first = count > 0 ? storage[1] : T(0);
        const T last = count > 0 ? storage[count] : T(0);
        storage[0] = first;
        storage[count + 1] = last;
        storage[count + 2] = last;
    }
};

} // namespace Velmor::Core
