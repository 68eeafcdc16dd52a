#include "Velmor/GUI/Private/SystemServices.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

extern char** environ;

namespace Velmor::GUI::Private
{

namespace
{

class CSpawningLauncher final : public IProgramLauncher
{
public:
    int Run(const std::vector<std::string>& arguments) override
    {
        if (arguments.empty())
            return -1;
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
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
};

CSpawningLauncher gSpawningLauncher;
std::atomic<IProgramLauncher*> gLauncher{nullptr};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

IProgramLauncher* SetProgramLauncher(IProgramLauncher* launcher)
{
    return gLauncher.exchange(launcher);
}

void PrepareApplication() {}

bool IsOpenableTarget(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    for (const char* c = path; *c != 0; ++c)
        if (*c == '\n' || *c == '\r')
            return false;
    if (path[0] == '/')
        return true;
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (StartsWithNoCase(path, scheme))
            return path[std::strlen(scheme)] != 0;
    return false;
}

bool OpenWithApplication(const char* path, const char* application)
{
    if (!IsOpenableTarget(path))
        return false;
    std::string target = path;
    if (application != nullptr && std::strcmp(application, "Finder") == 0 && target[0] == '/')
    {
        const std::size_t slash = target.find_last_of('/', target.size() > 1 ? target.size() - 2 : 0);
        target = slash == 0 || slash == std::string::npos ? std::string("/") : target.substr(0, slash);
    }
    IProgramLauncher* launcher = gLauncher.load();
    if (launcher == nullptr)
        launcher = &gSpawningLauncher;
    return launcher->Run({"xdg-open", target}) == 0;
}

} // namespace Velmor::GUI::Private
