#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::System
{

/** Where outside input (skins, models, presets and their scripts) may reach on disk: every path
    such a file or its scripts name passes through one policy before anything is opened. Reads are
    allowed inside the read roots, the base folder and the write roots; writes, deletes, moves,
    copies and new folders only strictly inside a write root. Paths are made absolute against the
    base folder, normalised and their symbolic links resolved before the check, so "../" and links
    pointing out are refused; a dangling link is refused too, since writing through it would create
    its target. With no roots everything is refused.
    Open and OpenParent then reach the checked path from its root's descriptor one name at a time,
    following no link, so a folder swapped for a link after the check is not followed.
    Used on one thread at a time. */
class CPathPolicy
{
public:
    enum class EAccess
    {
        Read,
        Write
    };

    /** Relative paths resolve against this folder (none: they are refused); it is readable too. */
    void SetBaseFolder(std::string folder);
    const std::string& GetBaseFolder() const noexcept { return mBaseFolder; }
    void AddReadRoot(std::string folder);
    void AddWriteRoot(std::string folder);
    /** Forgets the base folder and all roots: everything is refused again. */
    void Clear();
    /** The roots of outside input: the process's package data folder readable, its user data
        folder readable and writable (see SetOutsideInputFolders); the base folder is kept. */
    void AllowOutsideInputFolders();

    /** True with the absolute, resolved path in resolved when access is allowed; false (resolved
        empty) when refused, which is counted. */
    [[nodiscard]] bool Check(std::string_view path, EAccess access, std::string& resolved) const;

    /** Checks the path and opens it with the open(2) flags (O_CLOEXEC and O_NOFOLLOW added; a
        write access needs a write root, whatever the flags say). The descriptor, or -1 when refused
        or when it cannot be opened, a link met on the way included. */
    [[nodiscard]] int Open(std::string_view path, EAccess access, int flags, std::string& resolved,
                           unsigned mode = 0644) const;
    /** Checks the path for writing and opens the folder that holds it (for creating, removing or
        renaming the entry name in it). The folder's descriptor, or -1. */
    [[nodiscard]] int OpenParent(std::string_view path, std::string& name, std::string& resolved) const;

    /** The bytes of a regular file opened under the check for reading, at most maxBytes of them;
        false when refused (resolved empty), not a regular file, unreadable or longer. */
    [[nodiscard]] bool ReadFile(std::string_view path, std::size_t maxBytes, std::string& text,
                                std::string& resolved) const;

    struct SEntry
    {
        std::string name;
        bool folder = false; // what the entry is, a link's target for a link
        bool link = false;
    };
    /** The entries of a folder opened under the check for reading, in the folder's order ("."
        and ".." left out). A link whose target the policy refuses, or which dangles, is left out.
        False when the folder is refused or cannot be read. */
    [[nodiscard]] bool List(std::string_view folder, std::vector<SEntry>& entries) const;

    std::size_t GetRefusalCount() const noexcept { return mRefusals; }

    /** Called with each path the policy allowed, before it is used (fuzzing counts them). */
    using TAllowHook = std::function<void(const std::string& resolved, EAccess access)>;
    void SetAllowHook(TAllowHook hook) { mAllowHook = std::move(hook); }

    /** Process-wide: the package data folder (read) and the user data folder (read and write)
        every policy of outside input allows; the product sets them as it starts. Either may be
        empty. Thread-safe. */
    static void SetOutsideInputFolders(std::string packageDataFolder, std::string userDataFolder);
    static std::string GetPackageDataFolder();
    static std::string GetUserDataFolder();
    /** Where a refusal of outside input goes when the refusing code has no log of its own (a
        plug-in's model keeps none once loaded): this log (null: the process's standard error).
        Thread-safe; the log must outlive its installation. */
    static void SetRefusalLog(Core::IMessageLog* log) noexcept;
    /** Logs a warning text to the given log, else to the refusal log. */
    static void LogRefusal(Core::IMessageLog* log, const std::string& text);
    /** Tests: whether Open asks the kernel to stay beneath the root in one call (openat2, where
        the kernel has it) or walks the names itself (the fallback). On by default. */
    static void SetKernelBeneathUsed(bool used) noexcept;

private:
    bool Resolve(std::string_view path, std::string& resolved) const;
    /** The resolved form of the root that holds the resolved path, "" when none. */
    std::string FindRoot(const std::string& resolved, EAccess access) const;
    int OpenBelow(const std::string& root, const std::string& resolved, int flags, unsigned mode) const;

    std::string mBaseFolder;
    std::vector<std::string> mReadRoots;
    std::vector<std::string> mWriteRoots;
    mutable std::size_t mRefusals = 0;
    TAllowHook mAllowHook;
};

} // namespace Velmor::System
