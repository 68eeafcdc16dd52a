#pragma once

#include "Velmor/AppEngine/Scripts/IScriptLoader.h"
#include "Velmor/Core/IDisconnect.h"

namespace Velmor::AppEngine
{

class IConstAppObjectsDictionary;

/** The script engine of one model. Disconnect detaches its scripts from the model's objects;
    deleting the engine releases it. */
class IAppScriptEngine : public virtual IScriptLoader, public virtual Core::IDisconnect
{
public:
    /** Declares the objects scripts may use before the model is complete. */
    virtual bool PreCompileScriptModel(const IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
    /** Declares a script class for every exposed object. */
    virtual bool BuildScriptModel(const IConstAppObjectsDictionary& exposedObjects) = 0;
    /** Builds the module on its first call (false when that fails), then compiles every pending
        script command; true when everything compiled. */
    virtual bool Build(Core::IMessageLog* log) = 0;
    /** The script class under which the object of that id is declared. */
    virtual bool SetObjectClass(const char* id, const char* className) = 0;
    /** Registers a script library by name ("OpenGL", "Vm::Graphics", "Vm::GUI"), at most once;
        false for a name the engine does not know. */
    virtual bool RegisterLibrary(const char*) { return false; }
    /** The model's log (null: none), where what its scripts raise goes when a call names no log:
        "Out of memory" and "script timeout" in an action, say. The log must outlive its setting. */
    virtual void SetMessageLog(Core::IMessageLog* /*log*/) {}
};

} // namespace Velmor::AppEngine
