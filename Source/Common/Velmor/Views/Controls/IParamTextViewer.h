#pragma once

#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Views/Controls/ControlTypes.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureValue.h"

namespace Velmor::DataModel::Controls
{

/** A parameter shown as text: GetValue is the current text, never null. The capture state is
    the connected parameter's. */
class IParamTextViewer : public virtual TIConstCaptureValue<const char*>, public virtual Core::IDisconnect
{
public:
    virtual IConstParamObject* GetParam() = 0;
};

/** A parameter text that the user types: parsed, limited to the range and written. */
class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*>
{
};

} // namespace Velmor::DataModel::Controls
