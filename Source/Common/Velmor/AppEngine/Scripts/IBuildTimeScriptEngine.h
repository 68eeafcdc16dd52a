#pragma once

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{
/** The script engine a markup parser uses while it reads: scripts named by the root element and
    VARIABLE values computed by a script. Every call reports its problems to the log it is given. */
class IBuildTimeScriptEngine
{
public:
    virtual void Initialize(Core::IMessageLog* log) = 0;
    /** Releases what Initialize made; Initialize may follow again. */
    virtual void Shutdown() = 0;
    /** The folder of the file being read: its scripts may read there, and relative paths start
        there. Attributes never widen what scripts reach beyond it. */
    virtual void SetScriptFolder(const char* /*folder*/) {}
    virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
    virtual bool BuildScripts(Core::IMessageLog* log) = 0;
    /** The expression's value as a new[] text in result; false with a null result on failure. */
    virtual bool EvaluateString(const char* expression, char** result, Core::IMessageLog* log) = 0;
    virtual ~IBuildTimeScriptEngine() = default;
};
} // namespace Velmor::AppEngine
