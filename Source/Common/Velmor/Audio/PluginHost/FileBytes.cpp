#include "Velmor/Audio/PluginHost/FileBytes.h"

#include "Velmor/Serialization/IReadDataStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Velmor::Audio::PluginHost
{

bool ReadBoundedBinary(const Serialization::IReadDataStream& stream, const char* name, std::vector<char>& bytes)
{
    bytes.clear();
    std::uint64_t size = 0;
    if (!stream.ReadBinaryInto(name, nullptr, size))
        return false;
    if (size == 0 || size > kMaxHostedStateBytes)
        return true;
    bytes.resize(static_cast<std::size_t>(size));
    if (!stream.ReadBinaryInto(name, bytes.data(), size) || size != bytes.size())
        bytes.clear();
    return true;
}

bool ReadFileBytes(const char* path, std::size_t maxBytes, std::vector<char>& bytes)
{
    if (path == nullptr || *path == '\0')
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maxBytes;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ok = done == bytes.size();
    }
    ::close(fd);
    return ok;
}

bool WriteFileReplacing(const char* path, const char* bytes, std::size_t size)
{
    if (path == nullptr || *path == '\0')
        return false;
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<std::size_t>(wrote);
    }
    // The new file takes the usual mode of a created file rather than mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace Velmor::Audio::PluginHost
