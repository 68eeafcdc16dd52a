#pragma once

#include "Velmor/DataModel/Objects/ValueEquality.h"

namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class CParamInfo;
class CStringInfo;
class CCurveInfo;
class CSurfaceInfo;
class CCustomPropertyInfo;
} // namespace Velmor::DataModel::Objects

namespace Velmor::DataModel
{

/** What follows from a model object's info interface: its value type, the equality rule of
    its writes, the identifiers of its read-only and writable object interfaces and how its
    starting value is read from the info. One specialisation per kind. */
template <class IInfo>
struct TCaptureObjectKind;

template <>
struct TCaptureObjectKind<Objects::IConstParamInfo>
{
    using ValueType = double;
    using Equals = Objects::ParamFloatEquals;
    using InfoClass = Objects::CParamInfo; // the info class that implements the info interface
    static constexpr const char* ConstObjectId = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
    static constexpr const char* ConstObjectName = "IConstCaptureParam";
    static constexpr const char* ObjectId = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
    static constexpr const char* ObjectName = "ICaptureParam";
    // The same object seen as a proxy of the read-only or the writable interface.
    static constexpr const char* ConstProxyId = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
    static constexpr const char* ProxyId = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        return info.GetDefaultValue();
    }
};

template <>
struct TCaptureObjectKind<Objects::IConstStringInfo>
{
    using ValueType = const char*;
    using Equals = Objects::StringEquals;
    using InfoClass = Objects::CStringInfo; // the info class that implements the info interface
    static constexpr const char* ConstObjectId = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
    static constexpr const char* ConstObjectName = "IConstCaptureString";
    static constexpr const char* ObjectId = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
    static constexpr const char* ObjectName = "ICaptureString";
    // The same object seen as a proxy of the read-only or the writable interface.
    static constexpr const char* ConstProxyId = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
    static constexpr const char* ProxyId = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        const char* text = info.GetDefaultValue();
        return text != nullptr ? text : "";
    }
};

template <>
struct TCaptureObjectKind<Objects::IConstCurveInfo>
{
    using ValueType = const Math::IFunction&;
    using Equals = Objects::MathFunctionEquals;
    using InfoClass = Objects::CCurveInfo; // the info class that implements the info interface
    static constexpr const char* ConstObjectId = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
    static constexpr const char* ConstObjectName = "IConstCaptureCurve";
    static constexpr const char* ObjectId = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
    static constexpr const char* ObjectName = "ICaptureCurve";
    // The same object seen as a proxy of the read-only or the writable interface.
    static constexpr const char* ConstProxyId = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
    static constexpr const char* ProxyId = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        return *info.GetDefaultFunction();
    }
};

template <>
struct TCaptureObjectKind<Objects::IConstSurfaceInfo>
{
    using ValueType = const Math::IBinaryFunction&;
    using Equals = Objects::MathBinaryFunctionEquals;
    using InfoClass = Objects::CSurfaceInfo; // the info class that implements the info interface
    static constexpr const char* ConstObjectId = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
    static constexpr const char* ConstObjectName = "IConstCaptureSurface";
    static constexpr const char* ObjectId = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
    static constexpr const char* ObjectName = "ICaptureSurface";
    // The same object seen as a proxy of the read-only or the writable interface.
    static constexpr const char* ConstProxyId = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
    static constexpr const char* ProxyId = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        return *info.GetDefaultFunction();
    }
};

template <>
struct TCaptureObjectKind<Objects::IConstCustomPropertyInfo>
{
    using ValueType = const Objects::IDynamicPropertyValue&;
    using Equals = Objects::DynamicPropertyValueEquals;
    using InfoClass = Objects::CCustomPropertyInfo; // the info class that implements the info interface
    static constexpr const char* ConstObjectId = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";
    static constexpr const char* ConstObjectName = "IConstCaptureCustomProperty";
    static constexpr const char* ObjectId = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
    static constexpr const char* ObjectName = "ICaptureCustomProperty";
    // The same object seen as a proxy of the read-only or the writable interface.
    static constexpr const char* ConstProxyId = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";
    static constexpr const char* ProxyId = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        return *info.GetDefaultValue();
    }
};

} // namespace Velmor::DataModel
