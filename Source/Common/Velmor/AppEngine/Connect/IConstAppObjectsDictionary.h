#pragma once

#include "Velmor/Runtime/IConstDynamicObjectsDictionary.h"

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

/** Read-only view of a model's objects by identifier, with the log where lookups report. */
class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
    /** Null when none is set. */
    virtual Core::IMessageLog* GetMessageLog() const = 0;
};

} // namespace Velmor::AppEngine
