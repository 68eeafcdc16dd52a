/*
 * Filters each write against the info's current range before the base class gets it.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <cmath>

namespace Velmor::DataModel::Objects
{

CCaptureParam::CCaptureParam() = default;

CCaptureParam::~CCaptureParam() = default;

void CCaptureParam::DoSetValue(double value)
{
    // Tested first because a NaN fails both range comparisons and would reach the base class
    // unchanged.
    if (std::isnan(value))
        return;
    const CParamInfo& info = GetInfoObject();
    const double minimum = info.GetMinValue();
    const double maximum = info.GetMaxValue();
    if (minimum > value)
        value = minimum;
    if (maximum < value)
        value = maximum;
    TCaptureObject::DoSetValue(value);
}

} // namespace Velmor::DataModel::Objects
