#pragma once

#include <cstdint>
#include <cstring>

// The value kinds that the memory data objects keep, with their stored names and sizes.
namespace Velmor::Serialization
{

enum EDataBufferType : int
{
    kDataNone = 0,
    kDataObject = 1,
    kDataBool = 2,
    kDataInt32 = 3,
    kDataFloat32 = 4,
    kDataFloat64 = 5,
    kDataString = 6,
    kDataBytes = 7,
    kDataInt64 = 8,
};

/** The size recorded for a nested object: any non-zero marker. */
inline constexpr std::uint64_t kDataObjectSize = sizeof(void*);

/** The stored name of a kind, or null for a tag outside 0..8. */
inline const char* GetDataTypeName(int type) noexcept
{
    static const char* const names[] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                        "Float64", "String", "Bytes", "Int64"};
    return type >= 0 && type <= kDataInt64 ? names[type] : nullptr;
}

/** The kind of a stored name, or -1 for a name that is none of the nine. */
inline int FindDataType(const char* name) noexcept
{
    if (name == nullptr)
        return -1;
    for (int type = kDataNone; type <= kDataInt64; ++type)
        if (std::strcmp(name, GetDataTypeName(type)) == 0)
            return type;
    return -1;
}

/** The size of a scalar kind; 0 for the others. */
inline constexpr std::uint64_t GetScalarSize(int type) noexcept
{
    switch (type)
    {
    case kDataBool: return sizeof(bool);
    case kDataInt32: return sizeof(std::int32_t);
    case kDataFloat32: return sizeof(float);
    case kDataFloat64: return sizeof(double);
    case kDataInt64: return sizeof(std::int64_t);
    default: return 0;
    }
}

/** Floats count as equal unless one is less than the other, so a NaN equals everything. */
template <class F>
constexpr bool AreFloatsEquivalent(F a, F b) noexcept
{
    return !(a < b) && !(b < a);
}

} // namespace Velmor::Serialization
