#pragma once

#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/Runtime/IDynamicObjectsDictionary.h"

namespace Velmor::AppEngine
{

/** Writable view of a model's objects by identifier. */
class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary
{
public:
    /** Answers the previous log; null allowed. The log is borrowed. */
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
};

} // namespace Velmor::AppEngine
