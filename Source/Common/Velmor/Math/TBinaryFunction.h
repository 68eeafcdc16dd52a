#pragma once

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::Math
{
using BinaryLibraryFunction = double (*)(double, double);

/** The class identifier of the function object over library function F; there is none for
    other functions. */
template <BinaryLibraryFunction F>
struct TBinaryLibraryClassId;

template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Average>
{
    static constexpr const char* ClassId = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Max>
{
    static constexpr const char* ClassId = "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Min>
{
    static constexpr const char* ClassId = "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Sum>
{
    static constexpr const char* ClassId = "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Difference>
{
    static constexpr const char* ClassId = "{B32E9916-D75D-4a9f-B240-C07B49A87E16}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Product>
{
    static constexpr const char* ClassId = "{6CD1764A-CCA1-4872-B522-E5D286388A08}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Power>
{
    static constexpr const char* ClassId = "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Division>
{
    static constexpr const char* ClassId = "{B5669294-5F80-4c67-B405-5D4B61363532}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Module>
{
    static constexpr const char* ClassId = "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Distance>
{
    static constexpr const char* ClassId = "{9704DD1D-629D-45ea-AB62-D54657D47EC9}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Equality>
{
    static constexpr const char* ClassId = "{63B8D979-D152-438a-87B6-B48231AA2B6E}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::NotEqual>
{
    static constexpr const char* ClassId = "{BA4B3571-18B4-41af-90BE-C43889CFB186}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::LowerThan>
{
    static constexpr const char* ClassId = "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::LowerThanEqual>
{
    static constexpr const char* ClassId = "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::GreaterThan>
{
    static constexpr const char* ClassId = "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::GreaterThanEqual>
{
    static constexpr const char* ClassId = "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::And>
{
    static constexpr const char* ClassId = "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Or>
{
    static constexpr const char* ClassId = "{31547569-62DE-4f2d-817B-E272ACD7E188}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Modulo>
{
    static constexpr const char* ClassId = "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::X>
{
    static constexpr const char* ClassId = "{665E9CCB-3130-40d1-A010-CF45501EF826}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::Y>
{
    static constexpr const char* ClassId = "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}";
};
template <>
struct TBinaryLibraryClassId<&FunctionsLibrary::BitValue>
{
    static constexpr const char* ClassId = "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}";
};

/** Library function F of two variables as a function object; see TFunction. */
template <BinaryLibraryFunction F>
class TBinaryFunction final : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = TBinaryLibraryClassId<F>::ClassId;

    static TBinaryFunction* GetInstance()
    {
        static TBinaryFunction* const instance = new TBinaryFunction();
        return instance;
    }

    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Velmor::Math
