/*
 * Registers a function object class for each row of the two library tables and makes new objects
 * by formula name. Index sequences as long as a table expand into one registration and one maker
 * per row. Registration runs while this unit's static objects are initialized; a later lookup
 * finds a row by name and uses its position to pick the maker, so makers and rows must keep the
 * same order.
 */
#include "Velmor/Math/FunctionsLibrary.h"

#include "Velmor/Math/FunctionsLibraryTable.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"

#include <array>
#include <iterator>
#include <utility>

namespace Velmor::Math
{
namespace
{
constexpr std::size_t kUnaryCount = std::size(kUnaryLibraryFunctions);
constexpr std::size_t kBinaryCount = std::size(kBinaryLibraryFunctions);

template <UnaryLibraryFunction F>
IFunction* NewUnary()
{
    // The caller gets a clone to own; the shared instance itself is not handed out.
    return TFunction<F>::GetInstance()->Clone();
}

template <BinaryLibraryFunction F>
IBinaryFunction* NewBinary()
{
    return TBinaryFunction<F>::GetInstance()->Clone();
}

template <std::size_t... Is>
bool RegisterUnary(std::index_sequence<Is...>)
{
    // The fold visits the rows in order, and RegisterClass stands left of && so that one failure
    // does not skip the rows after it.
    bool registered = true;
    ((registered = Runtime::RegisterClass<TFunction<kUnaryLibraryFunctions[Is].function>, IFunction>() && registered),
     ...);
    return registered;
}

template <std::size_t... Is>
bool RegisterBinary(std::index_sequence<Is...>)
{
    bool registered = true;
    ((registered = Runtime::RegisterClass<TBinaryFunction<kBinaryLibraryFunctions[Is].function>, IBinaryFunction>() &&
                   registered),
     ...);
    return registered;
}

// The makers, in the order of the rows.
template <std::size_t... Is>
constexpr auto UnaryMakers(std::index_sequence<Is...>)
{
    return std::array<IFunction* (*)(), sizeof...(Is)>{&NewUnary<kUnaryLibraryFunctions[Is].function>...};
}

template <std::size_t... Is>
constexpr auto BinaryMakers(std::index_sequence<Is...>)
{
    return std::array<IBinaryFunction* (*)(), sizeof...(Is)>{&NewBinary<kBinaryLibraryFunctions[Is].function>...};
}

[[maybe_unused]] const bool kUnaryRegistered = RegisterUnary(std::make_index_sequence<kUnaryCount>());
[[maybe_unused]] const bool kBinaryRegistered = RegisterBinary(std::make_index_sequence<kBinaryCount>());
} // namespace

IFunction* NewFormulaLibraryFunction(const char* formulaName)
{
    static constexpr auto makers = UnaryMakers(std::make_index_sequence<kUnaryCount>());
    const SUnaryLibraryEntry* entry = FindFormulaEntry(kUnaryLibraryFunctions, formulaName);
    // The pointer difference is the row number: "sqrt" is in row 3 counting from 0, so makers[3]
    // clones the object over SquareRoot.
    return entry != nullptr ? makers[static_cast<std::size_t>(entry - kUnaryLibraryFunctions)]() : nullptr;
}

IBinaryFunction* NewFormulaLibraryBinaryFunction(const char* formulaName)
{
    static constexpr auto makers = BinaryMakers(std::make_index_sequence<kBinaryCount>());
    const SBinaryLibraryEntry* entry = FindFormulaEntry(kBinaryLibraryFunctions, formulaName);
    return entry != nullptr ? makers[static_cast<std::size_t>(entry - kBinaryLibraryFunctions)]() : nullptr;
}
} // namespace Velmor::Math
