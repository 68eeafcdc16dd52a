/*
 * Names the lookup tables by sample type and interpolation, and maps each to the class identifiers
 * of the function objects over it. The mapping is a template specialized per table type, so code
 * that is generic over the table can pick its identifier at compile time.
 */
#pragma once

#include "Velmor/Core/Interpolation/TConstrainedSplineInterpolator.h"
#include "Velmor/Core/Interpolation/TLinearInterpolator.h"
#include "Velmor/Core/Storage/TLookupTable.h"
#include "Velmor/Core/Interpolation/TNearestInterpolator.h"

// The six lookup tables the system uses and the class identifiers of the function objects built
// on them (null where no such class is registered).
namespace Velmor::Math
{
using CFloatNearestTable = Core::TLookupTable<float, Core::TNearestInterpolator<float, float>>;
using CFloatLinearTable = Core::TLookupTable<float, Core::TLinearInterpolator<float, float>>;
using CFloatSplineTable = Core::TLookupTable<float, Core::TConstrainedSplineInterpolator<float, float>>;
using CDoubleNearestTable = Core::TLookupTable<double, Core::TNearestInterpolator<double, double>>;
using CDoubleLinearTable = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;
using CDoubleSplineTable = Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>>;

// Left without a definition on purpose of the lookup: using a table type that has no
// specialization below fails to compile instead of yielding a wrong identifier.
template <class Table>
struct TLookupTableClassIds;

template <>
struct TLookupTableClassIds<CFloatNearestTable>
{
    // Each kind of function object needs its own identifier even over the same table, because
    // stored objects are re-created from it; changing one would cut off data stored under the old
    // value.
    static constexpr const char* Function = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
    static constexpr const char* Circular = "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}";
    static constexpr const char* DeprecatedCircular = nullptr;
};

template <>
struct TLookupTableClassIds<CFloatLinearTable>
{
    static constexpr const char* Function = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
    static constexpr const char* Circular = "{1591F27D-516A-4D26-806D-BCAF5444EE31}";
    static constexpr const char* DeprecatedCircular = nullptr;
};

// The one table with all three kinds, and so the only one with a DeprecatedCircular identifier
// that is not null.
template <>
struct TLookupTableClassIds<CFloatSplineTable>
{
    static constexpr const char* Function = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
    static constexpr const char* Circular = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
    static constexpr const char* DeprecatedCircular = "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";
};

template <>
struct TLookupTableClassIds<CDoubleNearestTable>
{
    static constexpr const char* Function = "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}";
    // Null is a value and not a missing member, so generic code still compiles for this table and
    // has to allow for null.
    static constexpr const char* Circular = nullptr;
    static constexpr const char* DeprecatedCircular = nullptr;
};

template <>
struct TLookupTableClassIds<CDoubleLinearTable>
{
    static constexpr const char* Function = "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}";
    static constexpr const char* Circular = nullptr;
    static constexpr const char* DeprecatedCircular = nullptr;
};

// Unlike the other two double tables, this one has a circular class.
template <>
struct TLookupTableClassIds<CDoubleSplineTable>
{
    static constexpr const char* Function = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
    static constexpr const char* Circular = "{F659F5AF-E3E2-455d-82B7-F07A47473B31}";
    static constexpr const char* DeprecatedCircular = nullptr;
};
} // namespace Velmor::Math
