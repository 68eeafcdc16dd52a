#pragma once

#include <string>

namespace Velmor::Core
{
class ICommand;
class IMessageLog;
} // namespace Velmor::Core

namespace Velmor::AppEngine
{

/** What a model's scripts are made of: files and named sections of code gathered into one
    module, and small pieces of code that run as commands once the module is built. */
class IScriptLoader
{
public:
    /** The folder of the skin or model file being loaded: its scripts may read there, and
        relative paths start there. The first folder given stays. */
    virtual void SetScriptFolder(const char* /*folder*/) {}
    /** The text of a script source the engine's path policy lets scripts read, read under it;
        false (logged) when refused or unreadable. */
    virtual bool ReadScriptSource(const char* /*path*/, std::string& /*text*/, Core::IMessageLog* /*log*/)
    {
        return false;
    }
    /** Adds the file to the module (starting the module on first use) when the engine's path
        policy lets scripts read it; messages go to the log. */
    virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
    /** Adds code from memory as a section whose line numbers start at firstLine. */
    virtual bool AddScriptCode(const char* section, const char* code, Core::IMessageLog* log, int firstLine) = 0;
    /** A command, owned by the caller, that runs the code once the scripts are built; with a
        non-empty id every whole word "this" of the code stands for that id. Null when refused. */
    virtual Core::ICommand* CreateScriptCommand(const char* code, const char* id, const char* file, int line) = 0;
    virtual ~IScriptLoader() = default;
};

} // namespace Velmor::AppEngine
