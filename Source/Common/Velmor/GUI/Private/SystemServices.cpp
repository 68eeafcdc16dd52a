/*
 * Checks a target and hands it to the desktop's opener through a replaceable launcher.
 * OpenWithApplication refuses what IsOpenableTarget rejects, before any launcher is involved.
 */
#include "Velmor/GUI/Private/SystemServices.h"

#include "Velmor/System/Files/OpenWithApplication.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace Velmor::GUI::Private
{

namespace
{

class CSpawningLauncher final : public IProgramLauncher
{
public:
    // Spawned without a shell and without our descriptors, and waited for.
    int Run(const std::vector<std::string>& arguments) override { return System::RunProgram(arguments); }
};

CSpawningLauncher gSpawningLauncher;
std::atomic<IProgramLauncher*> gLauncher{nullptr};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// Only the pointer is kept, so a launcher must stay alive until it has been replaced and no call
// is still using it.
IProgramLauncher* SetProgramLauncher(IProgramLauncher* launcher)
{
    return gLauncher.exchange(launcher);
}

void PrepareApplication()
{
}

bool IsOpenableTarget(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    // A line break anywhere refuses the whole target.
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
        // The search starts before a trailing slash, so "/a/b/" gives "/a". Both "/a" and "/" give
        // "/".
        const std::size_t slash = target.find_last_of('/', target.size() > 1 ? target.size() - 2 : 0);
        target = slash == 0 || slash == std::string::npos ? std::string("/") : target.substr(0, slash);
    }
    IProgramLauncher* launcher = gLauncher.load();
    if (launcher == nullptr)
        launcher = &gSpawningLauncher;
    return launcher->Run({"xdg-open", target}) == 0;
}

} // namespace Velmor::GUI::Private
