#pragma once

#include "Velmor/DataModel/TICaptureValueFactory.h"
#include "Velmor/DataModel/TIConstCaptureObjectFactory.h"

namespace Velmor::DataModel
{

/** The writable form of TIConstCaptureObjectFactory. */
template <class T, class IInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, IInfo>,
                               public virtual TICaptureValueFactory<T>
{
};

} // namespace Velmor::DataModel
