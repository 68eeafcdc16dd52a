#pragma once

namespace Velmor::Core
{

/** Hands an element on as it is (as the target type). */
template <class TTarget, class TSource>
struct TIdentityConverter
{
    static const TTarget& Convert(const TSource& value) noexcept { return value; }
};

} // namespace Velmor::Core
