#pragma once

namespace Velmor::AppEngine
{

class IAppScriptEngine;

/** Makes the script engine of a model on its first use. */
class IAppScriptEngineFactory
{
public:
    /** A new engine owned by the caller, or null. */
    virtual IAppScriptEngine* CreateScriptEngine() = 0;
    virtual ~IAppScriptEngineFactory() = default;
};

} // namespace Velmor::AppEngine
