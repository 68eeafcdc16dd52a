/*
 * Starts the shared curve as the identity function, written with SetValue, which stores a clone
 * and leaves the shared instance alone.
 */
#include "Velmor/DataModel/Objects/Curves/CMTCaptureCurve.h"

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : CBase(lock)
{
    GetValueHolder().SetValue(*Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance());
}

} // namespace Velmor::DataModel::Objects
