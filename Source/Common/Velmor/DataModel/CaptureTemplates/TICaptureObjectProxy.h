#pragma once

#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectProxy.h"

namespace Velmor::DataModel
{

/** A writable model object (IObject, the writable form of IConstObject) that stands for
    another one. */
template <class IConstObject, class IObject>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<IConstObject>, public virtual IObject
{
};

} // namespace Velmor::DataModel
