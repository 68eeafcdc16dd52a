#pragma once

#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectProxy.h"

namespace Velmor::DataModel
{

/** A read-only proxy refreshed by a timer of a settable period. */
template <class IConstObject>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<IConstObject>,
                                       public virtual Core::IRefreshTime
{
};

} // namespace Velmor::DataModel
