/*
 * Ties each library function to its formula name and its class identifier, in one table for
 * functions of one variable and another for functions of two. The tables are searched in two
 * directions: kLibraryClassId goes from a function to its identifier while compiling, and
 * FindFormulaEntry goes from a name to its row at run time. The pointer it returns leads into the
 * table itself, so a caller can subtract the start of the table to get the row number.
 */
#pragma once

#include "Velmor/Math/FunctionsLibrary.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace Velmor::Math
{
// Declarations are enough here, because the makers at the end only return pointers; the interfaces
// and their serialization headers stay out of this one.
class IBinaryFunction;
class IFunction;

using UnaryLibraryFunction = double (*)(double);
using BinaryLibraryFunction = double (*)(double, double);

// One row per library function: the function, the name the formula language calls it by (null
// when the language reaches it only through an operator or not at all) and the class identifier
// of its function object. The function objects, their registration and the formula builders all
// read these rows, so adding a function is adding a row.

struct SUnaryLibraryEntry
{
    // Also serves as a template argument, for the function object classes and for TFunctionTag, so
    // it has to be a compile-time constant.
    UnaryLibraryFunction function;
    // Matched whole and with its case by strcmp; "Sin" does not find "sin".
    const char* formulaName;
    // Must not be null: FindClassId gives null for a function without a row, and the two cases
    // could not be told apart.
    const char* classId;
};

struct SBinaryLibraryEntry
{
    BinaryLibraryFunction function;
    const char* formulaName;
    const char* classId;
};

// Give a function one row and a name one row. With a repeated name FindFormulaEntry stops at the
// first row, while with a repeated function FindClassId keeps the identifier of the last. The
// order of the rows is otherwise free, since the makers are generated from the same order. The
// name "log" means the natural logarithm, as Log calls std::log.
inline constexpr SUnaryLibraryEntry kUnaryLibraryFunctions[] = {
    {&FunctionsLibrary::Identity, nullptr, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}"},
    {&FunctionsLibrary::Negate, nullptr, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}"},
    {&FunctionsLibrary::Square, nullptr, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}"},
    {&FunctionsLibrary::SquareRoot, "sqrt", "{9BA5267D-D300-4315-8C25-BDF46423F139}"},
    {&FunctionsLibrary::SignedSquare, nullptr, "{9753A270-3E4D-48B8-AA98-37483A960268}"},
    {&FunctionsLibrary::SignedSquareRoot, nullptr, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}"},
    {&FunctionsLibrary::NormSymSquare, nullptr, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}"},
    {&FunctionsLibrary::NormSymSquareRoot, nullptr, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}"},
    {&FunctionsLibrary::Exp, "exp", "{40211AEA-B310-4254-BE94-B7E5B99CE707}"},
    {&FunctionsLibrary::Log, "log", "{7367BBAB-A156-48b9-A512-4F1912C56839}"},
    {&FunctionsLibrary::NormExp, nullptr, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}"},
    {&FunctionsLibrary::NormLog, nullptr, "{94E073D9-BACD-49be-B08C-A70980F5E84E}"},
    {&FunctionsLibrary::NormExp1, nullptr, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}"},
    {&FunctionsLibrary::NormLog1, nullptr, "{10DF14BD-357A-4458-905B-369AD2FD8B21}"},
    {&FunctionsLibrary::NormExp2, nullptr, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}"},
    {&FunctionsLibrary::NormLog2, nullptr, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}"},
    {&FunctionsLibrary::NormExp3, nullptr, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}"},
    {&FunctionsLibrary::NormLog3, nullptr, "{7F4CF089-3DF2-40e4-83F3-736603B40160}"},
    {&FunctionsLibrary::TodB, nullptr, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}"},
    {&FunctionsLibrary::FromdB, nullptr, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}"},
    {&FunctionsLibrary::Not, nullptr, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}"},
    {&FunctionsLibrary::Cos, "cos", "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}"},
    {&FunctionsLibrary::Sin, "sin", "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}"},
    {&FunctionsLibrary::Tan, "tan", "{4E0F4888-B561-4e5a-9563-315B667D1E18}"},
    {&FunctionsLibrary::Cosh, "cosh", "{83C7C189-D7BB-4b92-899F-892D82545E44}"},
    {&FunctionsLibrary::Sinh, "sinh", "{07429AE8-D018-4df8-B2F3-C9534773818F}"},
    {&FunctionsLibrary::Tanh, "tanh", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}"},
    {&FunctionsLibrary::Floor, "floor", "{D40F8690-718C-4618-8C0F-0557C0DE4093}"},
    {&FunctionsLibrary::Ceil, "ceil", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}"},
    {&FunctionsLibrary::Round, "round", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}"},
    {&FunctionsLibrary::Abs, "abs", "{7D162F87-5903-4052-9DE6-1A40211A5812}"},
};

// Searched apart from the unary table, so "max" is found only here and "sin" only there. Three
// rows have a name; the others, such as Sum and Power, cannot be reached through FindFormulaEntry.
inline constexpr SBinaryLibraryEntry kBinaryLibraryFunctions[] = {
    {&FunctionsLibrary::Average, nullptr, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}"},
    {&FunctionsLibrary::Max, "max", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}"},
    {&FunctionsLibrary::Min, "min", "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}"},
    {&FunctionsLibrary::Sum, nullptr, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}"},
    {&FunctionsLibrary::Difference, nullptr, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}"},
    {&FunctionsLibrary::Product, nullptr, "{6CD1764A-CCA1-4872-B522-E5D286388A08}"},
    {&FunctionsLibrary::Power, nullptr, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}"},
    {&FunctionsLibrary::Division, nullptr, "{B5669294-5F80-4c67-B405-5D4B61363532}"},
    {&FunctionsLibrary::Module, nullptr, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}"},
    {&FunctionsLibrary::Distance, nullptr, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}"},
    {&FunctionsLibrary::Equality, nullptr, "{63B8D979-D152-438a-87B6-B48231AA2B6E}"},
    {&FunctionsLibrary::NotEqual, nullptr, "{BA4B3571-18B4-41af-90BE-C43889CFB186}"},
    {&FunctionsLibrary::LowerThan, nullptr, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}"},
    {&FunctionsLibrary::LowerThanEqual, nullptr, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}"},
    {&FunctionsLibrary::GreaterThan, nullptr, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}"},
    {&FunctionsLibrary::GreaterThanEqual, nullptr, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}"},
    {&FunctionsLibrary::And, nullptr, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}"},
    {&FunctionsLibrary::Or, nullptr, "{31547569-62DE-4f2d-817B-E272ACD7E188}"},
    {&FunctionsLibrary::Modulo, nullptr, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}"},
    {&FunctionsLibrary::X, nullptr, "{665E9CCB-3130-40d1-A010-CF45501EF826}"},
    {&FunctionsLibrary::Y, nullptr, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}"},
    {&FunctionsLibrary::BitValue, "bitvalue", "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}"},
};

namespace Detail
{
// An empty type that stands for the function F: two tags are the same type exactly when their
// functions are the same, which std::is_same_v decides while compiling.
template <auto F>
struct TFunctionTag
{
};

// Compares template arguments rather than function addresses, which are not constant expressions.
template <auto F, const auto& Entries, std::size_t... Is>
constexpr const char* FindClassId(std::index_sequence<Is...>)
{
    // The comma fold visits the rows from first to last and replaces found only at a match. For
    // Square it stays null over Identity and Negate, takes the identifier of the third row, and
    // each later row leaves it as it is.
    const char* found = nullptr;
    ((found = std::is_same_v<TFunctionTag<F>, TFunctionTag<Entries[Is].function>> ? Entries[Is].classId : found), ...);
    return found;
}
} // namespace Detail

/** The class identifier in the row of library function F among Entries; null when F has none. */
template <auto F, const auto& Entries>
inline constexpr const char*
    kLibraryClassId = Detail::FindClassId<F, Entries>(std::make_index_sequence<std::size(Entries)>());

/** The row the formula language names so, or null. */
template <class Entry, std::size_t N>
const Entry* FindFormulaEntry(const Entry (&entries)[N], const char* formulaName)
{
    // formulaName must not be null, because strcmp reads it; null names in the rows are skipped
    // first. A search for "sqrt" passes three nameless rows and stops at the fourth, and an
    // unknown name costs a walk through the whole table.
    for (const Entry& entry : entries)
        if (entry.formulaName != nullptr && std::strcmp(entry.formulaName, formulaName) == 0)
            return &entry;
    return nullptr;
}
/** A new function object over the library function the formula language names so, or null. */
IFunction* NewFormulaLibraryFunction(const char* formulaName);
// The object is a clone that the caller releases. A name of the unary table gives null here, so a
// caller must know the number of arguments before choosing between the two.
IBinaryFunction* NewFormulaLibraryBinaryFunction(const char* formulaName);
} // namespace Velmor::Math
