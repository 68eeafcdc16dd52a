/*
 * Guarantees that the adapter has a constant to read: the caller's ownership flag counts only for
 * a constant it passes in.
 */
#include "Velmor/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"

#include "Velmor/Math/CConstant.h"

namespace Velmor::DataModel::Objects
{

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool owned)
    : mConstant(constant != nullptr ? constant : new Math::CConstant(0.0), constant != nullptr ? owned : true)
{
}

} // namespace Velmor::DataModel::Objects
