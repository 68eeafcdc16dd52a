#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureValueFactory.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectFactory.h"

namespace Velmor::DataModel
{

/** The writable form of TIConstCaptureObjectFactory. */
template <class T, class IInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, IInfo>,
                               public virtual TICaptureValueFactory<T>
{
};

} // namespace Velmor::DataModel
