#pragma once

#include <string>
#include <vector>

namespace Velmor::Platform::Launcher
{

/** Runs arguments[0], looked up in PATH, with the argument vector and the process's
    environment: never through a shell, with no descriptor above stderr inherited. Waits for
    the child and answers its exit status; -1 when it could not be started or did not exit. */
int RunProgram(const std::vector<std::string>& arguments);

/** Starts arguments[0], looked up in PATH, with the argument vector, detached: it runs on by
    itself in a session of its own, is never waited for and never left as a zombie of ours (a shell of the system starts it
    in the background and ends at once; the arguments reach it as they are, never as shell text).
    No descriptor above stderr is inherited; its input is /dev/null. Answers 0 once it started,
    127 when no such program is installed, -1 when it could not be started. */
int StartProgram(const std::vector<std::string>& arguments);
/** StartProgram for callers that only ask whether it started. */
bool StartDetached(const std::vector<std::string>& arguments);

} // namespace Velmor::Platform::Launcher
