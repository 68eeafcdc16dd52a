#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Views/Controls/IParamViewer.h"

namespace Velmor::DataModel::Controls
{

/** The editable viewer: writes positions back to the parameter, with the user's gesture, a
    reset to the default, an enabled state and a fine mode multiplying the snap positions. */
class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
    /** Writes the parameter from a position (clamped to 0..1). */
    virtual void SetValue(double position) = 0;
    virtual void ResetToDefault() = 0;
    Core::ICapture* GetCapture() override = 0;
    virtual void SetPositionsZoomed(bool zoomed) = 0;
    virtual bool IsPositionsZoomed() const = 0;
    virtual void SetPositionsZoomFactor(int factor) = 0;
    virtual int GetPositionsZoomFactor() const = 0;
    IParamObject* GetParam() override = 0;
    virtual double GetLargeStepFactor() const = 0;
};

} // namespace Velmor::DataModel::Controls
