/*
 * Opens files and addresses by running xdg-open through a replaceable launcher. Both open
 * functions check their argument first, then use the launcher set by SetApplicationLauncher, or
 * gSpawning when none is set.
 */
#include "Velmor/System/Files/OpenWithApplication.h"

#include "Platform/Launcher/Launcher.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace Velmor::System
{

namespace
{

class CSpawningLauncher final : public IApplicationLauncher
{
public:
    // A viewer or an application runs on by itself: the editor never waits for it.
    int Run(const std::vector<std::string>& arguments) override { return Platform::Launcher::StartProgram(arguments); }
    bool Start(const std::vector<std::string>& arguments) override
    {
        return Platform::Launcher::StartDetached(arguments);
    }
};

CSpawningLauncher gSpawning;
std::atomic<IApplicationLauncher*> gApplicationLauncher{nullptr};

} // namespace

// Goes straight to the platform, past any launcher set below.
int RunProgram(const std::vector<std::string>& arguments)
{
    return Platform::Launcher::RunProgram(arguments);
}

// Returns the previous launcher so that a caller can put it back; null restores gSpawning. The
// pointer is not owned and must stay valid while set.
IApplicationLauncher* SetApplicationLauncher(IApplicationLauncher* launcher)
{
    return gApplicationLauncher.exchange(launcher);
}

// A non-empty application name gives false, and nothing is started.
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

bool IsOpenableAddress(const char* address)
{
    if (address == nullptr)
        return false;
    for (const char* c = address; *c != '\0'; ++c)
        if (*c == '\n' || *c == '\r')
            return false;
    for (const char* scheme : {"http://", "https://", "mailto:"})
    {
        const std::size_t length = std::strlen(scheme);
        if (strncasecmp(address, scheme, length) == 0)
            return address[length] != '\0';
    }
    return false;
}

bool OpenAddress(const char* address)
{
    // An accepted address begins with a scheme, so it cannot be taken for an option as a leading
    // "-" would.
    if (!IsOpenableAddress(address))
        return false;
    IApplicationLauncher* launcher = gApplicationLauncher.load();
    if (launcher == nullptr)
        launcher = &gSpawning;
    return launcher->Start({"xdg-open", address});
}

} // namespace Velmor::System
