/*
 * Converts between a normalized controller value and a parameter value by way of mapper positions.
 * One direction runs the setting's curve and spreads its result between the positions of the
 * setting's minimum and maximum; the other finds where the value's position lies between those two
 * and runs the inverse curve.
 */
#include "Velmor/DataModel/Objects/MIDIControllerConversions.h"

#include "Velmor/Audio/Plugin/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/IParamPositionMapper.h"
#include "Velmor/Math/IFunction.h"

#include <cmath>

namespace Velmor::DataModel::Objects
{

double NormalizedToParamValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double normalized) noexcept
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(setting.GetCurve(), curve, inverse);
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    const double lo = mapper.ValueToPosition(setting.GetMin());
    const double hi = mapper.ValueToPosition(setting.GetMax());
    // With positions 0.2 and 0.6 and a curve result of 0.5, the position is 0.2 + 0.4 * 0.5 = 0.4.
    return mapper.PositionToValue(lo + (hi - lo) * curve->Evaluate(normalized));
}

double ParamValueToNormalized(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value) noexcept
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(setting.GetCurve(), curve, inverse);
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    const double lo = mapper.ValueToPosition(setting.GetMin());
    const double hi = mapper.ValueToPosition(setting.GetMax());
    double t = mapper.ValueToPosition(value) - lo;
    // Equal positions are left undivided, which avoids a division by zero. A sub-range that runs
    // downwards works too: from 0.6 to 0.2, position 0.5 gives -0.1 / -0.4 = 0.25.
    if (lo < hi || lo > hi)
        t /= hi - lo;
    if (std::isnan(t))
        t = 0.0; // an unreadable value must not reach the host as full scale
    if (t > 1.0)
        t = 1.0;
    if (t < 0.0)
        t = 0.0;
    return inverse->Evaluate(t);
}

} // namespace Velmor::DataModel::Objects
