#pragma once

#include <cstring>

namespace Velmor::Runtime
{

/** Where the identifiers of a type come from. A creatable class declares
        static constexpr const char* ClassId = "{...}";
    and an interface that may be asked for declares
        static constexpr const char* InterfaceId = "{...}";
        static constexpr const char* InterfaceName = "Runtime::IDynamicObject";
    Types that cannot carry members (float, double, char) specialise this template. */
template <class T>
struct TTypeIds
{
    static const char* GetClassId() noexcept { return T::ClassId; }
    static const char* GetInterfaceId() noexcept { return T::InterfaceId; }
    static const char* GetInterfaceName() noexcept { return T::InterfaceName; }
};

template <>
struct TTypeIds<float>
{
    static const char* GetClassId() noexcept { return "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}"; }
    static const char* GetInterfaceId() noexcept { return GetClassId(); }
    static const char* GetInterfaceName() noexcept { return "float"; }
};

template <>
struct TTypeIds<double>
{
    static const char* GetClassId() noexcept { return "{78341601-E4A6-4c98-88F4-79B2619C9AE1}"; }
    static const char* GetInterfaceId() noexcept { return GetClassId(); }
    static const char* GetInterfaceName() noexcept { return "double"; }
};

template <>
struct TTypeIds<char>
{
    static const char* GetClassId() noexcept { return "{48317915-FFB3-43b3-BE98-21A9441D79C3}"; }
    static const char* GetInterfaceId() noexcept { return GetClassId(); }
    static const char* GetInterfaceName() noexcept { return "char"; }
};

/** Exact, case-sensitive comparison of identifiers; null equals only null. */
inline bool AreIdsEqual(const char* a, const char* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace Velmor::Runtime
