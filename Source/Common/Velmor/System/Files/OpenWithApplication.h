#pragma once

#include <string>
#include <vector>

namespace Velmor::System
{

/** Starts a helper program; tests put in one that records. */
class IApplicationLauncher
{
public:
    /** Runs arguments[0] with the argument vector, never through a shell; the exit status, or
        -1 when it could not be started. */
    virtual int Run(const std::vector<std::string>& arguments) = 0;
    /** Starts it without waiting for it; true when it started. */
    virtual bool Start(const std::vector<std::string>& arguments) { return Run(arguments) == 0; }
    virtual ~IApplicationLauncher() = default;
};

/** Runs arguments[0], looked up in PATH, with the argument vector: no shell, no descriptor of
    ours above stderr inherited; waits for it. The exit status, or -1 when it could not be
    started. The launcher below is not consulted. */
int RunProgram(const std::vector<std::string>& arguments);

/** The process's launcher (null: the one that starts the program detached, never waiting for
    it, and answers 0 once it started, 127 when it is not installed). Returns the previous one. */
IApplicationLauncher* SetApplicationLauncher(IApplicationLauncher* launcher);

/** The product's own opener (its manual, its legal folder, the user's folders), never reached by
    skins: opens a path or address with the desktop's default application ("xdg-open"); an
    application is refused here. True when the opener started (the launcher answered 0). */
bool OpenWithApplication(const char* path, const char* application);

/** Whether outside input (a skin, a model, a script) may have the address opened: http, https
    and mailto addresses only, with something after the scheme and no line break. */
bool IsOpenableAddress(const char* address);

/** Opens an address a skin, model or script names with the desktop's opener ("xdg-open"),
    detached and never waited for; no program is ever named by the caller. Anything
    IsOpenableAddress refuses is not opened. True when the opener started. */
bool OpenAddress(const char* address);

} // namespace Velmor::System
