#pragma once

#include "Velmor/System/Threads/CMessageLoop.h"

namespace Velmor::System
{

/** A message loop that runs from its construction on. */
class CMessageLoopThread : public CMessageLoop
{
public:
    CMessageLoopThread() { Start(); }
};

} // namespace Velmor::System
