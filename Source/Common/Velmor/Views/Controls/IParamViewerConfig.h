#pragma once

#include "Velmor/DataModel/IReverse.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
}

namespace Velmor::DataModel::Controls
{

/** The mapping between a parameter's values and the normalized positions (0 to 1) that widgets
    show: range, response curve, reverse, snap positions and a zoomed window of the range. */
class IParamViewerConfig : public virtual IReverse
{
public:
    virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
    virtual void SetResponseCurve(Objects::EParamValueCurve curve) = 0;
    /** Borrowed: the functions must outlive the configuration. */
    virtual void SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    virtual void SetUseParameterCurve(bool use) = 0;
    /** At least 1; a value that is not finite is refused. */
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() const = 0;
    /** A value that is not finite is refused. */
    virtual void SetOffset(double offset) = 0;
    virtual double GetOffset() const = 0;
    virtual void SetPositionsZoomEnabled(bool enabled) = 0;
    virtual bool IsPositionsZoomEnabled() const = 0;
    virtual void SetPositionsZoomBaseFactor(int factor) = 0;
    virtual void SetMaxPositionsZoom(int maximum) = 0;
    /** -1 = continuous; the parameter's type may limit it. */
    virtual void SetPositionsCount(int count) = 0;
    virtual int GetPositionsCount() const = 0;
    virtual int GetZoomedPositionsCount() const = 0;
    virtual double GetVisiblePositionsCount() const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual double GetDefaultPosition(bool clamp) const = 0;
    virtual double GetMinPosition(bool clamp) const = 0;
    virtual double GetMaxPosition(bool clamp) const = 0;
    virtual double ValueToPosition(bool clamp, double value) const = 0;
    virtual double PositionToValue(double position) const = 0;
    virtual Core::IEventProvider* GetConfigChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetZoomChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetOffsetChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetParamInfoChangedEventProvider() = 0;
};

} // namespace Velmor::DataModel::Controls
