#pragma once

#include <cstring>
#include <type_traits>

namespace Velmor::Core
{

/** Copies vector elements as raw memory: for plain types only (char, int, float, double, pointers). */
template <class T>
class TMemoryCopier
{
public:
    static_assert(std::is_trivially_copyable_v<T>, "TMemoryCopier is for plain types");

    static void Copy(T* destination, const T* source, int count) noexcept
    {
        if (count > 0 && destination != nullptr && source != nullptr)
            std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(T));
    }
};

} // namespace Velmor::Core
