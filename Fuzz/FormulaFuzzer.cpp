// The formula compiler (formulas of model and skin files): any text compiles or gives null; a
// compiled function evaluates at a few points, and its copy and its stored and re-created form
// give the same values there.
#include "Support/FunctionComparison.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <memory>
#include <string>
#include <vector>

using namespace Velmor;

namespace
{
// Serves constants, functions of one variable and functions of two, as each can be cloned, stored
// and compared by the same calls. The original is the reference for both the clone and the
// restored form.
template <class I>
void CheckCopies(const I& function)
{
    const std::unique_ptr<I> clone(function.Clone());
    std::string difference = Fuzz::DescribeDifference(function, *clone);
    if (!difference.empty())
        Fuzz::Fail("Formula", ("a copy differs " + difference).c_str());

    // The record name must be the same for writing and reading.
    Serialization::CMemDataObject stored;
    if (!Fuzz::WriteRecord(stored, "record", function))
        Fuzz::Fail("Formula", "a compiled function does not store");
    const std::unique_ptr<I> restored = Fuzz::ReadRecord<I>(stored, "record");
    if (!restored)
        Fuzz::Fail("Formula", "a stored function does not read back");
    difference = Fuzz::DescribeDifference(function, *restored);
    if (!difference.empty())
        Fuzz::Fail("Formula", ("a stored function differs " + difference).c_str());
}

// Takes ownership of the iterator and copies the names out. The caller thus sets parameters from a
// finished list, not while it is still walking the surface's own names.
std::vector<std::string> Names(Containers::IConstValueIterator<const char*>* iterator)
{
    std::vector<std::string> names;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> owned(iterator);
    for (owned->First(); !owned->IsDone(); owned->Next())
        names.emplace_back(owned->GetValue());
    return names;
}
} // namespace

VELMOR_FUZZ_TARGET(Formula)
{
    // The input has no terminator, so it is copied into a string; the compiler then sees the text
    // up to the first null byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* formula = text.c_str();

    // The same text goes through three compilers in turn, and null from one of them does not stop
    // the next.
    if (const std::unique_ptr<Math::IConstant> constant(Math::CreateConstantFromFormula(formula)); constant)
        CheckCopies(*constant);
    if (const std::unique_ptr<Math::IFunction> function(Math::CreateFunctionFromFormula(formula, "x")); function)
        CheckCopies(*function);

    // Unknown names become parameters: bind them all, then evaluate as a surface.
    const std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> surface(
        Math::CreateParametrizedBinaryFunctionFromFormula(formula, "x", "y"));
    // A surface may exist and still have no function, so both are tested before anything is bound.
    if (!surface || surface->GetFunction() == nullptr)
        return 0;
    for (const auto& name : Names(surface->CreateConstantNamesIterator()))
        surface->SetConstantParameter(name.c_str(), 0.5);
    for (const auto& name : Names(surface->CreateFunctionNamesIterator()))
        surface->SetFunctionParameter(name.c_str(), *Math::TFunction<&Math::FunctionsLibrary::Sin>::GetInstance());
    for (const auto& name : Names(surface->CreateBinaryFunctionNamesIterator()))
        surface->SetBinaryFunctionParameter(name.c_str(),
                                            *Math::TBinaryFunction<&Math::FunctionsLibrary::Sum>::GetInstance());
    // Comes after the binding, so that the clone and the stored form are compared with their
    // parameters set.
    CheckCopies(*surface->GetFunction());
    return 0;
}
