#pragma once

#include "Velmor/Core/IConstEnable.h"

namespace Velmor::Core
{

/** An enabled state that can be switched; the change event is raised only on a real change. */
class IEnable : public virtual IConstEnable
{
public:
    virtual void SetEnabled(bool enabled) = 0;
};

} // namespace Velmor::Core
