#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectWrapper.h"

namespace Velmor::DataModel
{

/** A writable model object that forwards to, or is built on, another one and can be
    disconnected from it. */
template <class T, class IInfo>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, IInfo>,
                               public virtual TICaptureObject<T, IInfo>
{
};

} // namespace Velmor::DataModel
