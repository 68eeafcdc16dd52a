#include "Velmor/AppEngine/ModelActions/SandboxedFolders.h"

#include "Velmor/System/CSortedDirectoryWalker.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor::AppEngine::ModelActions
{

System::CPathPolicy MakeReadPolicy()
{
    System::CPathPolicy policy;
    policy.AllowOutsideInputFolders();
    return policy;
}

bool ListFolder(const System::CPathPolicy& policy, const std::string& folder, int sortMode,
                std::vector<SFolderEntry>& entries)
{
    entries.clear();
    std::string resolved;
    const int fd = policy.Open(folder, System::CPathPolicy::EAccess::Read, O_RDONLY | O_DIRECTORY, resolved);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr)
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status = {};
        if (::fstatat(::dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(status.st_mode))
        {
            std::string target;
            if (!policy.Check(resolved + "/" + name, System::CPathPolicy::EAccess::Read, target))
                continue; // a link leaving the allowed folders
        }
        entries.push_back({name, S_ISDIR(status.st_mode)});
    }
    ::closedir(listing);
    std::stable_sort(entries.begin(), entries.end(), [sortMode](const SFolderEntry& a, const SFolderEntry& b) {
        return System::CSortedDirectoryWalker::ComesBefore(a.name.c_str(), b.name.c_str(), sortMode);
    });
    return true;
}

bool ReadRegularFile(const System::CPathPolicy& policy, const std::string& path, std::size_t maxBytes,
                     std::string& text)
{
    text.clear();
    std::string resolved;
    const int fd = policy.Open(path, System::CPathPolicy::EAccess::Read, O_RDONLY | O_NONBLOCK, resolved);
    if (fd < 0)
        return false;
    struct stat status = {};
    bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[16384];
    while (read)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            read = got == 0;
            break;
        }
        if (text.size() + static_cast<std::size_t>(got) > maxBytes)
            read = false;
        else
            text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return read;
}

} // namespace Velmor::AppEngine::ModelActions
