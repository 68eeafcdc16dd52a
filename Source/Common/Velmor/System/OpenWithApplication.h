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
    virtual ~IApplicationLauncher() = default;
};

/** Runs arguments[0], looked up in PATH, with the argument vector: no shell, no descriptor of
    ours above stderr inherited; waits for it. The exit status, or -1 when it could not be
    started. The launcher below is not consulted. */
int RunProgram(const std::vector<std::string>& arguments);

/** The process's launcher (null: the one that starts the program detached, never waiting for
    it, and answers 0 once it started, 127 when it is not installed). Returns the previous one. */
IApplicationLauncher* SetApplicationLauncher(IApplicationLauncher* launcher);

/** Opens an address with the desktop's default application ("xdg-open"); an application is
    refused here (OpenWith names one). True when the opener started (the launcher answered 0). */
bool OpenWithApplication(const char* path, const char* application);

/** Starts the application (looked up in PATH unless it holds a "/") with the target as its one
    argument, none when the target is empty; no shell. An empty application, or an application
    or target beginning with "-" (an option), is refused. True when it started (the launcher
    answered 0). */
bool OpenWith(const char* application, const char* target);

} // namespace Velmor::System
