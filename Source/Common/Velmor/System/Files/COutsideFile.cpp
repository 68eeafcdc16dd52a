/*
 * Opens files for reading, checks them and reads them whole, within a size bound set by their
 * kind. Both Open functions obtain a descriptor and pass it to Check, which records either the
 * size or the reason for a refusal. ReadInto then reads through that same descriptor, so the bytes
 * come from the file that was checked, even if the path has since come to name another. The set of
 * paths already logged is shared by the whole process under one lock.
 */
#include "Velmor/System/Files/COutsideFile.h"

#include "Velmor/System/Files/CPathPolicy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor::System
{
namespace
{
constexpr std::int64_t kMiB = std::int64_t(1) << 20;

// Guards both the gLogged pointer and the set behind it.
std::mutex gLoggedLock;
std::set<std::string>* gLogged = nullptr; // made on the first refusal, kept for the process

const char* DescribeType(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Only whole multiples are shortened: 16777216 gives "16 MiB", while 1000 gives "1000 bytes".
std::string MiBText(std::int64_t bytes)
{
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Once per path for the process: a skin that names a refused picture a thousand times, or a
// host that creates a hundred instances over a refused default preset, says so once.
void LogOnce(Core::IMessageLog* log, const std::string& path, EOutsideFile kind, const std::string& reason) noexcept
{
    try
    {
        {
            // The lock ends with this block, before the message is logged, so a log that comes
            // back here does not deadlock. The path alone is the key: a later refusal for another
            // kind or reason is not logged.
            std::lock_guard<std::mutex> guard(gLoggedLock);
            if (gLogged == nullptr)
                gLogged = new std::set<std::string>;
            if (!gLogged->insert(path).second)
                return;
        }
        CPathPolicy::LogRefusal(log, std::string(GetOutsideFileKindName(kind)) + " '" + path + "' refused: " + reason);
    }
    catch (...)
    {
        // No memory for the message: the refusal stands without it.
    }
}
} // namespace

std::int64_t GetOutsideFileBound(EOutsideFile kind) noexcept
{
    switch (kind)
    {
    case EOutsideFile::Preset: return 16 * kMiB;
    case EOutsideFile::Markup: return 32 * kMiB;
    case EOutsideFile::Picture: return 64 * kMiB;
    case EOutsideFile::Font: return 64 * kMiB;
    case EOutsideFile::Audio: return 1024 * kMiB;
    case EOutsideFile::Object: return 16 * kMiB;
    case EOutsideFile::HostedState: return 64 * kMiB;
    }
    // A value outside the enum gets a bound of 0, so Check refuses every file with a size above
    // zero.
    return 0;
}

const char* GetOutsideFileKindName(EOutsideFile kind) noexcept
{
    switch (kind)
    {
    case EOutsideFile::Preset: return "Preset";
    case EOutsideFile::Markup: return "Markup file";
    case EOutsideFile::Picture: return "Picture";
    case EOutsideFile::Font: return "Font";
    case EOutsideFile::Audio: return "Audio file";
    case EOutsideFile::Object: return "Object file";
    case EOutsideFile::HostedState: return "Hosted plug-in preset";
    }
    return "File";
}

// Release leaves -1 in the source, so only one object ever closes the descriptor.
COutsideFile::COutsideFile(COutsideFile&& other) noexcept
    : mFd(other.mFd.Release()), mSize(other.mSize), mBound(other.mBound), mRefusal(std::move(other.mRefusal))
{
}

COutsideFile& COutsideFile::operator=(COutsideFile&& other) noexcept
{
    mFd.Reset(other.mFd.Release());
    mSize = other.mSize;
    mBound = other.mBound;
    mRefusal = std::move(other.mRefusal);
    return *this;
}

// Owns fd from the start: it is either returned inside the result or closed here. An empty reason
// together with a descriptor means accepted. The bound itself is allowed: a Preset of 16777216
// bytes passes, one of 16777217 is refused.
COutsideFile COutsideFile::Check(int fd, int openError, const std::string& path, EOutsideFile kind,
                                 Core::IMessageLog* log) noexcept
{
    COutsideFile file;
    file.mFd.Reset(fd);
    file.mBound = GetOutsideFileBound(kind);
    std::string reason;
    bool logged = true;
    struct stat status = {};
    try
    {
        if (fd < 0)
        {
            // A missing file is no refusal: callers try paths that may not exist.
            logged = openError != ENOENT && openError != ENOTDIR;
            // logged is settled before any text is built, so a missing file stays unlogged even if
            // memory runs out here.
            reason = openError == ELOOP ? "it is a link" : "it cannot be opened (" + std::string(std::strerror(openError)) + ")";
        }
        else if (::fstat(fd, &status) != 0)
            reason = "its kind cannot be read (" + std::string(std::strerror(errno)) + ")";
        else if (!S_ISREG(status.st_mode))
            reason = std::string("it is ") + DescribeType(status.st_mode) + ", not a regular file";
        else if (status.st_size > file.mBound)
            reason = "it holds " + std::to_string(status.st_size) + " bytes, more than the " + MiBText(file.mBound) +
                     " allowed";
    }
    catch (...)
    {
        reason = "no memory";
    }
    if (reason.empty() && fd >= 0)
    {
        file.mSize = static_cast<std::int64_t>(status.st_size);
        return file;
    }
    file.mFd.Reset(-1);
    if (reason.empty())
        reason = "it cannot be opened";
    if (logged)
        LogOnce(log, path, kind, reason);
    try
    {
        file.mRefusal = std::move(reason);
    }
    catch (...)
    {
    }
    return file;
}

COutsideFile COutsideFile::Open(const char* path, EOutsideFile kind, Core::IMessageLog* log) noexcept
{
    // No path counts as a missing file: refused, but not logged.
    if (path == nullptr || *path == '\0')
        return Check(-1, ENOENT, "", kind, log);
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that Check can refuse
    // it; O_NOCTTY keeps a terminal from becoming the process's controlling one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Saved at once, because making the string for Check may change errno.
    const int error = errno;
    try
    {
        return Check(fd, error, path, kind, log);
    }
    catch (...)
    {
        // Only the conversion of path to a string can land here, before Check has taken over the
        // descriptor, so it is closed exactly once.
        if (fd >= 0)
            ::close(fd);
        return COutsideFile();
    }
}

COutsideFile COutsideFile::Open(const CPathPolicy& policy, std::string_view path, EOutsideFile kind,
                                Core::IMessageLog* log) noexcept
{
    try
    {
        std::string resolved;
        // Cleared so that a refusal which sets no error is not read as an old ENOENT, which would
        // pass for a missing file and go unlogged. The 0 is turned into EACCES below.
        errno = 0;
        const int fd = policy.Open(path, CPathPolicy::EAccess::Read, O_RDONLY | O_NONBLOCK | O_NOCTTY, resolved);
        const int error = errno;
        if (fd < 0 && resolved.empty())
        {
            // The policy refused the place (outside its roots, or a dangling link).
            COutsideFile file;
            file.mRefusal = "it lies outside the folders it may be read from";
            LogOnce(log, std::string(path), kind, file.mRefusal);
            return file;
        }
        return Check(fd, fd < 0 && error == 0 ? EACCES : error, resolved, kind, log);
    }
    catch (...)
    {
        return COutsideFile();
    }
}

// Reads until end of file instead of trusting the size. With 100 bytes and a larger bound, the
// first read fills the buffer, it grows to 65636, the next read returns 0 and it shrinks back to
// 100. An empty file succeeds with no bytes. pread leaves the descriptor's offset alone, so a
// repeated call starts at the beginning again.
template <typename TBytes>
bool COutsideFile::ReadInto(TBytes& bytes) noexcept
{
    bytes.clear();
    if (!IsOpen())
        return false;
    try
    {
        bytes.resize(static_cast<std::size_t>(mSize));
        std::size_t done = 0;
        for (;;)
        {
            if (done == bytes.size())
            {
                // It may have grown since fstat; what it holds now counts, within the bound.
                if (static_cast<std::int64_t>(done) >= mBound)
                {
                    // The buffer may not grow past the bound, so a single byte is tried beyond it:
                    // only end of file means the whole content fitted.
                    char probe;
                    const ssize_t more = ::pread(mFd.Get(), &probe, 1, static_cast<off_t>(done));
                    if (more != 0)
                        break;
                    return true;
                }
                bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(mBound), done + 65536));
            }
            const ssize_t got =
                ::pread(mFd.Get(), reinterpret_cast<char*>(bytes.data()) + done, bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            // End of file may also come early when the file has shrunk; the unused tail is cut
            // off.
            if (got == 0)
            {
                bytes.resize(done);
                return true;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    catch (...)
    {
        // bad_alloc: refused like a file that cannot be read.
    }
    bytes.clear();
    return false;
}

// ReadInto is defined only in this source file, so each buffer type needs its own overload here.
bool COutsideFile::ReadAll(std::string& bytes) noexcept { return ReadInto(bytes); }
bool COutsideFile::ReadAll(std::vector<char>& bytes) noexcept { return ReadInto(bytes); }
bool COutsideFile::ReadAll(std::vector<std::uint8_t>& bytes) noexcept { return ReadInto(bytes); }

void COutsideFile::ForgetLoggedRefusals() noexcept
{
    std::lock_guard<std::mutex> guard(gLoggedLock);
    if (gLogged != nullptr)
        gLogged->clear();
}

// True with empty bytes means an empty file; a missing file gives false without a log entry. The
// descriptor is closed on return.
bool ReadOutsideFile(const char* path, EOutsideFile kind, std::string& bytes, Core::IMessageLog* log) noexcept
{
    COutsideFile file = COutsideFile::Open(path, kind, log);
    if (file.ReadAll(bytes))
        return true;
    bytes.clear();
    return false;
}

bool ReadOutsideFile(const CPathPolicy& policy, std::string_view path, EOutsideFile kind, std::string& bytes,
                     Core::IMessageLog* log) noexcept
{
    COutsideFile file = COutsideFile::Open(policy, path, kind, log);
    if (file.ReadAll(bytes))
        return true;
    bytes.clear();
    return false;
}

} // namespace Velmor::System
