#pragma once

#include "Velmor/Core/IConstCapture.h"

namespace Velmor::Core
{

/** Marks the begin and end of a user's edit gesture (a drag), which hosts see as begin-edit and
    end-edit. */
class ICapture : public virtual IConstCapture
{
public:
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
};

} // namespace Velmor::Core
