#pragma once

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AngelScriptEngine
{

/** A compiled script: a function of the engine that compiled it, which must outlive it. Each call
    uses the given log (null: the engine's standing log) for its messages and exceptions. */
class IASScript
{
public:
    /** Runs the script; true when it ran to its end. */
    virtual bool Execute(Core::IMessageLog* log) = 0;
    /** Runs the script; true when it ran to its end and returns typeId, whose value is then
        copied to result (a handle gets one reference for the receiver). */
    virtual bool Evaluate(void* result, int typeId, Core::IMessageLog* log) = 0;
    virtual ~IASScript() = default;
};

} // namespace Velmor::AngelScriptEngine
