#pragma once

#include <string>
#include <vector>

namespace Velmor::Platform::Launcher
{

/** Runs arguments[0], looked up in PATH, with the argument vector and the process's
    environment: never through a shell, with no descriptor above stderr inherited. Waits for
    the child and answers its exit status; -1 when it could not be started or did not exit. */
int RunProgram(const std::vector<std::string>& arguments);

/** Starts arguments[0], looked up in PATH, detached: in a session of its own, with no descriptor
    above stderr inherited, never waited for (an intermediate child that exits at once leaves it to
    init). True when it was found and started; what becomes of it is not known. */
bool StartDetached(const std::vector<std::string>& arguments);

} // namespace Velmor::Platform::Launcher
