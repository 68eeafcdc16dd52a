#pragma once

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
using UnaryLibraryFunction = double (*)(double);

/** The class identifier of the function object over library function F; there is none for
    other functions. */
template <UnaryLibraryFunction F>
struct TUnaryLibraryClassId;

template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Identity>
{
    static constexpr const char* ClassId = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Negate>
{
    static constexpr const char* ClassId = "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Square>
{
    static constexpr const char* ClassId = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::SquareRoot>
{
    static constexpr const char* ClassId = "{9BA5267D-D300-4315-8C25-BDF46423F139}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::SignedSquare>
{
    static constexpr const char* ClassId = "{9753A270-3E4D-48B8-AA98-37483A960268}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::SignedSquareRoot>
{
    static constexpr const char* ClassId = "{44A1E876-9610-4AF3-8684-D90A779E2E7B}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormSymSquare>
{
    static constexpr const char* ClassId = "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormSymSquareRoot>
{
    static constexpr const char* ClassId = "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Exp>
{
    static constexpr const char* ClassId = "{40211AEA-B310-4254-BE94-B7E5B99CE707}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Log>
{
    static constexpr const char* ClassId = "{7367BBAB-A156-48b9-A512-4F1912C56839}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormExp>
{
    static constexpr const char* ClassId = "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormLog>
{
    static constexpr const char* ClassId = "{94E073D9-BACD-49be-B08C-A70980F5E84E}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormExp1>
{
    static constexpr const char* ClassId = "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormLog1>
{
    static constexpr const char* ClassId = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormExp2>
{
    static constexpr const char* ClassId = "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormLog2>
{
    static constexpr const char* ClassId = "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormExp3>
{
    static constexpr const char* ClassId = "{F9CA1474-22AE-400b-AFC8-D9A077738A81}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::NormLog3>
{
    static constexpr const char* ClassId = "{7F4CF089-3DF2-40e4-83F3-736603B40160}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::TodB>
{
    static constexpr const char* ClassId = "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::FromdB>
{
    static constexpr const char* ClassId = "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Not>
{
    static constexpr const char* ClassId = "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Cos>
{
    static constexpr const char* ClassId = "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Sin>
{
    static constexpr const char* ClassId = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Tan>
{
    static constexpr const char* ClassId = "{4E0F4888-B561-4e5a-9563-315B667D1E18}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Cosh>
{
    static constexpr const char* ClassId = "{83C7C189-D7BB-4b92-899F-892D82545E44}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Sinh>
{
    static constexpr const char* ClassId = "{07429AE8-D018-4df8-B2F3-C9534773818F}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Tanh>
{
    static constexpr const char* ClassId = "{37350F24-0D6A-43ac-BAF2-EC78838DA237}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Floor>
{
    static constexpr const char* ClassId = "{D40F8690-718C-4618-8C0F-0557C0DE4093}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Ceil>
{
    static constexpr const char* ClassId = "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Round>
{
    static constexpr const char* ClassId = "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}";
};
template <>
struct TUnaryLibraryClassId<&FunctionsLibrary::Abs>
{
    static constexpr const char* ClassId = "{7D162F87-5903-4052-9DE6-1A40211A5812}";
};

/** Library function F of one variable as a function object. It has no state: it stores nothing
    and reads nothing. GetInstance is the shared instance, made on first use (from any thread)
    and never released; hold it borrowed, or Clone it to own one. */
template <UnaryLibraryFunction F>
class TFunction final : public IFunction
{
public:
    static constexpr const char* ClassId = TUnaryLibraryClassId<F>::ClassId;

    static TFunction* GetInstance()
    {
        static TFunction* const instance = new TFunction();
        return instance;
    }

    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override { return F(x); }
    IFunction* Clone() const override { return new TFunction(); }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Velmor::Math
