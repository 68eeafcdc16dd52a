#pragma once

#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Views/Controls/ControlTypes.h"

namespace Velmor::DataModel::Controls
{

class IParamViewerConfig;

/** The controller of a curve plot: one viewer configuration per axis over the connected
    curve's axis infos. The capture state is the curve object's. */
class ICurveViewer : public virtual Core::IConstCapture
{
public:
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual IConstCurveObject* GetCurve() = 0;
    /** The y position of the curve at an x position. */
    virtual double GetPositionAt(bool clamp, double xPosition) const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual Core::IEventProvider* GetChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetConfigChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetZoomChangedEventProvider() = 0;
};

/** The controller of a surface plot: the curve viewer with a third axis. */
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IParamViewerConfig& GetZConfig() const = 0;
    virtual IParamViewerConfig& GetZConfig() = 0;
    virtual double GetPositionAt(bool clamp, double xPosition, double yPosition) const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual Core::IEventProvider* GetChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetConfigChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetZoomChangedEventProvider() = 0;
    virtual IConstSurfaceObject* GetSurface() = 0;
};

} // namespace Velmor::DataModel::Controls
