#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectTimerProxy.h"

namespace Velmor::DataModel
{

/** A writable proxy refreshed by a timer of a settable period. */
template <class IConstObject, class IObject>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstObject>,
                                  public virtual TICaptureObjectProxy<IConstObject, IObject>
{
};

} // namespace Velmor::DataModel
