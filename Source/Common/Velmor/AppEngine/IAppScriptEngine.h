#pragma once

#include "Velmor/Core/IDisconnect.h"

namespace Velmor::AppEngine
{

/** The script engine of one model. Disconnect detaches its scripts from the model's objects;
    deleting the engine releases it. */
class IAppScriptEngine : public virtual Core::IDisconnect
{};

} // namespace Velmor::AppEngine
