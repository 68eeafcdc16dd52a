#pragma once

#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"

// The shared library instances that stand for a missing function (see TFunction::GetInstance):
// borrow them, or Clone them to own one.
namespace Velmor::Math
{
inline IFunction* SharedIdentity() noexcept
{
    return TFunction<&FunctionsLibrary::Identity>::GetInstance();
}

inline IBinaryFunction* SharedAverage() noexcept
{
    return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}
} // namespace Velmor::Math
