#include "Platform/Launcher/Launcher.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Velmor::Platform::Launcher
{

namespace
{

// The program and its arguments are the shell's positional parameters: quoted "$@" passes them
// on unchanged, so no argument is ever read as shell text. It runs in a session of its own, so
// what the host's process group hears never reaches it.
constexpr const char* kStartScript =
    "command -v -- \"$1\" >/dev/null 2>&1 || exit 127; setsid -- \"$@\" </dev/null & exit 0";

} // namespace

int RunProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return -1;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The host's files, sockets and pipes stay ours, whatever their close-on-exec flags.
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int StartProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return -1;
    std::vector<std::string> shell{"/bin/sh", "-c", kStartScript, "velmor-start"};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    const int status = RunProgram(shell);
    return status == 0 || status == 127 ? status : -1;
}

bool StartDetached(const std::vector<std::string>& arguments)
{
    return StartProgram(arguments) == 0;
}

} // namespace Velmor::Platform::Launcher
