#pragma once

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureValue.h"

namespace Velmor::DataModel
{

/** A writable value whose writers mark the begin and end of their edit gesture. */
template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
};

} // namespace Velmor::DataModel
