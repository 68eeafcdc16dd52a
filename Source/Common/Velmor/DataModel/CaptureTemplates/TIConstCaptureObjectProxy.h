#pragma once

#include "Velmor/DataModel/IProxyValueUpdate.h"

namespace Velmor::DataModel
{

/** A read-only model object (IConstObject) that stands for another one. */
template <class IConstObject>
class TIConstCaptureObjectProxy : public virtual IConstObject, public virtual IProxyValueUpdate
{
};

} // namespace Velmor::DataModel
