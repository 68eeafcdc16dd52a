#pragma once

#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Views/Controls/ControlTypes.h"
#include "Velmor/Views/Controls/IParamViewerConfig.h"

namespace Velmor::DataModel::Controls
{

/** A viewer configuration that follows a parameter object: its position and the gestures.
    The IConstCapture part is the viewer's own gesture; GetCapture tells whether anybody (another
    widget, the host) is editing the parameter. */
class IParamViewer : public virtual Core::IConstCapture, public virtual IParamViewerConfig
{
public:
    virtual IConstParamObject* GetParam() = 0;
    /** The normalized position, 0 to 1. */
    virtual double GetValue() const = 0;
    virtual Core::IConstCapture* GetCapture() = 0;
    virtual Core::IEventProvider* GetValueChangedEventProvider() = 0;
};

} // namespace Velmor::DataModel::Controls
