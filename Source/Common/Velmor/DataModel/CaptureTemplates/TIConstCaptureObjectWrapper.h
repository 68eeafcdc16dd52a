#pragma once

#include "Velmor/Core/IDisconnect.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

namespace Velmor::DataModel
{

/** A read-only model object that forwards to, or is built on, another one and can be
    disconnected from it. */
template <class T, class IInfo>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect, public virtual TIConstCaptureObject<T, IInfo>
{
};

} // namespace Velmor::DataModel
