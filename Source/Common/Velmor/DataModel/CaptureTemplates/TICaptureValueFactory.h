#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/TIValueFactory.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureValueFactory.h"

namespace Velmor::DataModel
{

/** A settable value factory whose writers mark the begin and end of their edit gesture. */
template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
};

} // namespace Velmor::DataModel
