#pragma once

#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/TIConstValueFactory.h"

namespace Velmor::DataModel
{

/** A value factory with the state of the user's edit gesture on its value. */
template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>, public virtual Core::IConstCapture
{
};

} // namespace Velmor::DataModel
