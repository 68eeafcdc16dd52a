/*
 * Decides whether a path named by outside input may be read or written, and opens it from the root
 * that allows it. Check turns the text into an absolute path (Resolve) and looks for a root that
 * contains it (FindRoot); Open, on which ReadFile and List build, then reaches that path from a
 * descriptor of the root (OpenBelow). Roots, hook and refusal count belong to one policy object,
 * while the two outside folders, the refusal log and the kernel switch are shared by the process.
 */
#include "Velmor/System/Files/CPathPolicy.h"

#include "Velmor/Core/IMessageLog.h"
#include "Velmor/System/Files/CFileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/openat2.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace Velmor::System
{
namespace
{
namespace fs = std::filesystem;

// Guards the two folder strings below; their getters return copies, so no reference outlives the
// lock.
std::mutex gOutsideInputLock;
std::string gPackageDataFolder;
std::string gUserDataFolder;
std::atomic<bool> gKernelBeneath{true};
std::atomic<Core::IMessageLog*> gRefusalLog{nullptr};

fs::path ResolvedRoot(const std::string& rootText)
{
    std::error_code error;
    fs::path root = fs::weakly_canonical(fs::path(rootText), error);
    // Failure gives an empty path, which IsBelow refuses as a root.
    if (error || root.empty() || !root.is_absolute())
        return {};
    // A root written with a trailing separator.
    if (!root.has_filename() && root.has_relative_path())
        root = root.parent_path();
    // The root "/" has no file name either, but no relative path to cut, so it comes back
    // unchanged.
    return root;
}

// Inside (or, when allowed, equal to) root, compared component by component on resolved paths.
bool IsBelow(const fs::path& path, const fs::path& root, bool allowEqual)
{
    // An empty root has no components: the loop below would not run and any path would pass.
    if (root.empty())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    // Root "/a/b" against "/a/b/c" leaves p at "c", which is inside; against "/a/b" it leaves p at
    // the end, and only allowEqual lets that pass.
    return allowEqual || p != path.end();
}

// weakly_canonical resolves the links of the part that exists; a link whose target is missing
// stays in the path as a name, and opening it for writing would create its target.
bool HasDanglingLink(const fs::path& path)
{
    fs::path prefix;
    for (const fs::path& part : path)
    {
        // For "/w/link/new" with a dangling link, the prefixes tested are "/", "/w" and "/w/link",
        // where the walk stops. A name that does not exist yet is no link and passes.
        prefix /= part;
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(prefix, error)))
            return true;
    }
    return false;
}

// The kernel refuses every link and every step out of the root on its own, in one call.
int OpenBeneath(int rootFd, const char* relative, int flags, unsigned mode)
{
#ifdef SYS_openat2
    if (!gKernelBeneath.load(std::memory_order_relaxed))
    {
        // The same errno as from a kernel without the call, so OpenBelow falls back to its own
        // walk.
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags);
    // openat2 fails with EINVAL when a mode comes without a creating flag. O_TMPFILE contains the
    // O_DIRECTORY bit, so all its bits are compared; otherwise opening a folder would count as
    // creating.
    how.mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, rootFd, relative, &how, sizeof how));
#else
    errno = ENOSYS;
    return -1;
#endif
}
} // namespace

void CPathPolicy::SetBaseFolder(std::string folder)
{
    mBaseFolder = std::move(folder);
}

// The text is kept as written and resolved anew at each FindRoot, so a folder may be created after
// it was added.
void CPathPolicy::AddReadRoot(std::string folder)
{
    if (!folder.empty())
        mReadRoots.push_back(std::move(folder));
}

void CPathPolicy::AddWriteRoot(std::string folder)
{
    if (!folder.empty())
        mWriteRoots.push_back(std::move(folder));
}

// The refusal count and the allow hook survive.
void CPathPolicy::Clear()
{
    mBaseFolder.clear();
    mReadRoots.clear();
    mWriteRoots.clear();
}

// Copies the folders as they are now: a later SetOutsideInputFolders does not change this policy.
// An empty folder adds no root.
void CPathPolicy::AllowOutsideInputFolders()
{
    AddReadRoot(GetPackageDataFolder());
    AddWriteRoot(GetUserDataFolder());
}

bool CPathPolicy::Resolve(std::string_view text, std::string& resolved) const
{
    // System calls end a path at the first NUL, so the name opened would differ from the one
    // checked.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return false;
    fs::path path(text);
    if (!path.is_absolute())
    {
        if (mBaseFolder.empty())
            return false;
        path = fs::path(mBaseFolder) / path;
    }
    std::error_code error;
    path = fs::weakly_canonical(path, error);
    if (error || !path.is_absolute() || HasDanglingLink(path))
        return false;
    // "missing/.." leaves a trailing separator, which would count as one more name below a root.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    resolved = path.string();
    return true;
}

// The first match wins, not the deepest. Reading "/w" under the write root "/w" is allowed,
// writing "/w" itself is not.
std::string CPathPolicy::FindRoot(const std::string& resolved, EAccess access) const
{
    const fs::path path(resolved);
    for (const std::string& root : mWriteRoots)
        if (const fs::path candidate = ResolvedRoot(root); IsBelow(path, candidate, access == EAccess::Read))
            return candidate.string();
    if (access == EAccess::Write)
        return {};
    for (const std::string& root : mReadRoots)
        if (const fs::path candidate = ResolvedRoot(root); IsBelow(path, candidate, true))
            return candidate.string();
    if (!mBaseFolder.empty())
        if (const fs::path candidate = ResolvedRoot(mBaseFolder); IsBelow(path, candidate, true))
            return candidate.string();
    return {};
}

bool CPathPolicy::Check(std::string_view path, EAccess access, std::string& resolved) const
{
    resolved.clear();
    std::string candidate;
    if (!Resolve(path, candidate) || FindRoot(candidate, access).empty())
    {
        // Open, OpenParent, ReadFile and List pass through here, so their refusals count too.
        ++mRefusals;
        return false;
    }
    resolved = std::move(candidate);
    if (mAllowHook)
        mAllowHook(resolved, access);
    return true;
}

int CPathPolicy::OpenBelow(const std::string& root, const std::string& resolved, int flags, unsigned mode) const
{
    // Turns "/w/a/b" under "/w" into "a/b", and the root itself into ".". Callers look the root up
    // again after Check, so it can be empty if the disk changed meanwhile; the relative path is
    // then empty too and nothing is opened.
    const fs::path relative = fs::path(resolved).lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return -1;
    // O_PATH makes this a mere starting point, for which the root needs no read permission.
    CFileDescriptor rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.Get() < 0)
        return -1;
    // O_NOFOLLOW covers the last name alone; the folders before it are covered by the resolve
    // flags or by the walk below.
    flags |= O_CLOEXEC | O_NOFOLLOW;
    const int fd = OpenBeneath(rootFd.Get(), relative.c_str(), flags, mode);
    // EPERM is also what a system call filter may answer. Other errors, such as ELOOP for a link,
    // are final and not retried.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return fd;
    // Without openat2: one name at a time, none of them a link.
    CFileDescriptor folder(::dup(rootFd.Get()));
    // For "a/b/c" the loop opens "a", then "b" inside it, and ends with part at "c". A single name
    // skips the loop.
    auto part = relative.begin();
    for (auto next = std::next(part); next != relative.end() && folder.Get() >= 0; part = next++)
        folder.Reset(::openat(folder.Get(), part->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        return -1;
    // The caller's flags apply to this last name only. openat ignores a mode it does not need, so
    // none is masked out as in OpenBeneath.
    return ::openat(folder.Get(), part->c_str(), flags, static_cast<mode_t>(mode));
}

int CPathPolicy::Open(std::string_view path, EAccess access, int flags, std::string& resolved, unsigned mode) const
{
    if (!Check(path, access, resolved))
        return -1;
    // A result of -1 with resolved filled means the path was allowed but could not be opened.
    return OpenBelow(FindRoot(resolved, access), resolved, flags, mode);
}

int CPathPolicy::OpenParent(std::string_view path, std::string& name, std::string& resolved) const
{
    name.clear();
    if (!Check(path, EAccess::Write, resolved))
        return -1;
    const fs::path full(resolved);
    name = full.filename().string();
    const std::string root = FindRoot(resolved, EAccess::Write);
    // Writes are allowed strictly below a root, so the parent is the root or lies below it. The
    // entry itself is not opened and need not exist.
    const fs::path parent = full.parent_path();
    if (parent == fs::path(root))
        return ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return OpenBelow(root, parent.string(), O_PATH | O_DIRECTORY, 0);
}

bool CPathPolicy::ReadFile(std::string_view path, std::size_t maxBytes, std::string& text, std::string& resolved) const
{
    text.clear();
    // Non-blocking: a FIFO would hold the caller's thread; it is no regular file anyway.
    const CFileDescriptor fd(Open(path, EAccess::Read, O_RDONLY | O_NONBLOCK, resolved));
    // Type and size come from the descriptor, so they describe the file actually opened, whatever
    // its name points to by now.
    struct stat status = {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // A sparse file of gigabytes says so before a byte of it is read.
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes)
        return false;
    char buffer[16384];
    for (;;)
    {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The bound is inclusive. With maxBytes 10 and 8 bytes held, reading 2 more is kept, while
        // reading 4 makes 12 and fails.
        if (got <= 0 || text.size() + static_cast<std::size_t>(got) > maxBytes)
        {
            // Grew past the bound while read, or failed: nothing half read is handed on.
            if (got != 0)
                text.clear();
            return got == 0;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool CPathPolicy::List(std::string_view folder, std::vector<SEntry>& entries) const
{
    entries.clear();
    std::string resolved;
    CFileDescriptor fd(Open(folder, EAccess::Read, O_RDONLY | O_DIRECTORY, resolved));
    DIR* listing = fd.Get() >= 0 ? ::fdopendir(fd.Get()) : nullptr;
    if (listing == nullptr)
        return false;
    // The stream now owns the descriptor and closedir closes it; held here as well, it would be
    // closed twice. When fdopendir fails, fd keeps it.
    fd.Release();
    while (const dirent* entry = ::readdir(listing))
    {
        SEntry listed{entry->d_name, false, false};
        if (listed.name == "." || listed.name == "..")
            continue;
        // An entry removed since readdir returned it fails here and is skipped.
        struct stat status = {};
        if (::fstatat(::dirfd(listing), listed.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(status.st_mode))
        {
            // Check counts a refusal or calls the allow hook for each link listed. stat then
            // overwrites status, so the folder flag below tells of the target.
            std::string target;
            if (!Check(resolved + "/" + listed.name, EAccess::Read, target) || ::stat(target.c_str(), &status) != 0)
                continue; // a link leaving the allowed folders, or a dangling one
            listed.link = true;
        }
        listed.folder = S_ISDIR(status.st_mode);
        entries.push_back(std::move(listed));
    }
    ::closedir(listing);
    return true;
}

void CPathPolicy::SetOutsideInputFolders(std::string packageDataFolder, std::string userDataFolder)
{
    std::lock_guard<std::mutex> guard(gOutsideInputLock);
    gPackageDataFolder = std::move(packageDataFolder);
    gUserDataFolder = std::move(userDataFolder);
}

std::string CPathPolicy::GetPackageDataFolder()
{
    std::lock_guard<std::mutex> guard(gOutsideInputLock);
    return gPackageDataFolder;
}

std::string CPathPolicy::GetUserDataFolder()
{
    std::lock_guard<std::mutex> guard(gOutsideInputLock);
    return gUserDataFolder;
}

void CPathPolicy::SetRefusalLog(Core::IMessageLog* log) noexcept
{
    gRefusalLog.store(log);
}

void CPathPolicy::LogRefusal(Core::IMessageLog* log, const std::string& text)
{
    // Loaded once into a local, so a log removed meanwhile cannot make the pointer null between
    // test and call.
    if (log == nullptr)
        log = gRefusalLog.load();
    if (log != nullptr)
        log->Log(1, text.c_str(), 0);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void CPathPolicy::SetKernelBeneathUsed(bool used) noexcept
{
    gKernelBeneath.store(used, std::memory_order_relaxed);
}

} // namespace Velmor::System
