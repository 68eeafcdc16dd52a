#pragma once

#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/TIConstValue.h"

namespace Velmor::DataModel
{

/** A readable value with the state of the user's edit gesture on it. */
template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

} // namespace Velmor::DataModel
