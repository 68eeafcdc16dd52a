#pragma once

#include "Velmor/Core/IDisconnect.h"

namespace Velmor::DataModel
{

/** An object tied to others that can be detached from them, or paused: a paused object ignores
    the objects it follows until it is resumed, which brings it up to date again. */
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    virtual void Pause(bool paused) = 0;
};

} // namespace Velmor::DataModel
