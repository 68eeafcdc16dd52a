/*
 * Starts helper programs through a launcher that can be replaced for the whole process.
 * OpenWithApplication and OpenWith check their input, build an argument vector and give it to the
 * launcher that is set, or to the built-in one when none is; an answer of 0 counts as success.
 * RunProgram goes straight to the platform layer instead.
 */
#include "Velmor/System/OpenWithApplication.h"

#include "Platform/Launcher/Launcher.h"

#include <atomic>

namespace Velmor::System
{

namespace
{

class CSpawningLauncher final : public IApplicationLauncher
{
public:
    // A viewer or an application runs on by itself: the editor never waits for it.
    int Run(const std::vector<std::string>& arguments) override { return Platform::Launcher::StartProgram(arguments); }
};

CSpawningLauncher gSpawning;
// Not owned: nothing here deletes a launcher. The atomic covers only the pointer, so a replaced
// launcher must outlive calls that have already loaded it.
std::atomic<IApplicationLauncher*> gApplicationLauncher{nullptr};

} // namespace

int RunProgram(const std::vector<std::string>& arguments)
{
    return Platform::Launcher::RunProgram(arguments);
}

IApplicationLauncher* SetApplicationLauncher(IApplicationLauncher* launcher)
{
    return gApplicationLauncher.exchange(launcher);
}

bool OpenWithApplication(const char* path, const char* application)
{
    // A leading "-" would be an option of the opener.
    if (path == nullptr || *path == '\0' || *path == '-' || (application != nullptr && *application != '\0'))
        return false;
    IApplicationLauncher* launcher = gApplicationLauncher.load();
    if (launcher == nullptr)
        launcher = &gSpawning;
    return launcher->Run({"xdg-open", path}) == 0;
}

bool OpenWith(const char* application, const char* target)
{
    if (application == nullptr || *application == '\0' || *application == '-')
        return false;
    // Each argument is its own element, so spaces in a target need no quoting.
    std::vector<std::string> arguments{application};
    if (target != nullptr && *target != '\0')
    {
        if (*target == '-')
            return false;
        arguments.emplace_back(target);
    }
    IApplicationLauncher* launcher = gApplicationLauncher.load();
    if (launcher == nullptr)
        launcher = &gSpawning;
    return launcher->Run(arguments) == 0;
}

} // namespace Velmor::System
