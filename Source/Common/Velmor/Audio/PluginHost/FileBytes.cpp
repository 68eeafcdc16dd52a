/*
 * Reads stored values and files into memory under a size limit, and saves files through a
 * temporary one that is renamed into place. Both readers empty the caller's buffer first, so its
 * earlier content is gone even on failure.
 */
#include "Velmor/Audio/PluginHost/FileBytes.h"

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/System/Files/COutsideFile.h"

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
    // A null buffer asks only for the size.
    if (!stream.ReadBinaryInto(name, nullptr, size))
        return false;
    if (size == 0 || size > kMaxHostedStateBytes)
        return true;
    bytes.resize(static_cast<std::size_t>(size));
    // size goes in as the capacity and comes back as the length read; a mismatch drops everything.
    if (!stream.ReadBinaryInto(name, bytes.data(), size) || size != bytes.size())
        bytes.clear();
    return true;
}

bool ReadFileBytes(const char* path, std::size_t maxBytes, std::vector<char>& bytes)
{
    bytes.clear();
    System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::HostedState);
    if (!file.IsOpen() || static_cast<std::uint64_t>(file.GetSize()) > maxBytes || !file.ReadAll(bytes))
        return false;
    // Checked again because the file may have grown since GetSize.
    if (bytes.size() <= maxBytes)
        return true;
    bytes.clear();
    return false;
}

bool WriteFileReplacing(const char* path, const char* bytes, std::size_t size)
{
    if (path == nullptr || *path == '\0')
        return false;
    // Same folder as the target, since rename cannot cross file systems.
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        // A signal that arrives before any byte was written is no failure.
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<std::size_t>(wrote);
    }
    // The new file takes the usual mode of a created file rather than mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives mode 0644. fsync comes before the rename, so the target's name does not
    // pass to data still unwritten.
    ok = ok && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace Velmor::Audio::PluginHost
