#include "Platform/UserFolders/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Velmor::Platform::UserFolders
{

namespace
{

std::mutex gTestHomeLock;
std::string gTestHome;
bool gHasTestHome = false;

bool GetHome(std::string& home)
{
    {
        std::lock_guard<std::mutex> guard(gTestHomeLock);
        if (gHasTestHome)
        {
            home = gTestHome;
            return true;
        }
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
        return false;
    home = found->pw_dir;
    return true;
}

char* UnderHome(const char* name)
{
    std::string home;
    if (!GetHome(home))
        return nullptr;
    if (home.empty() || home.back() != '/')
        home += '/';
    home += name;
    char* text = new char[home.size() + 1];
    std::memcpy(text, home.c_str(), home.size() + 1);
    return text;
}

} // namespace

char* GetUserDocumentsPath()
{
    return UnderHome("Documents");
}

char* GetUserPreferencesPath()
{
    return UnderHome(".config");
}

void SetHomeFolderForTesting(const char* home)
{
    std::lock_guard<std::mutex> guard(gTestHomeLock);
    gHasTestHome = home != nullptr;
    gTestHome = home != nullptr ? home : "";
}

} // namespace Velmor::Platform::UserFolders
