#pragma once

#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureValueFactory.h"

namespace Velmor::DataModel
{

class IConstObjectInfo;

/** The read-only source of a model object that lives on another thread: copies of its value,
    its info, its change event and its gesture state. */
template <class T, class IInfo>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    virtual const IInfo& GetInfo() const = 0;
    /** The same object as GetInfo. */
    virtual const IConstObjectInfo& GetObjectInfo() const = 0;
};

} // namespace Velmor::DataModel
