/*
 * Decides whether a path given as text may be read or written, and hands back its resolved
 * absolute form. Check makes the decision: Resolve turns the text into an absolute path, which
 * IsBelow then compares with the folders configured beforehand. Roots are resolved again at each
 * comparison, so they are kept as plain text. With no folder set, every path is refused.
 */
#include "Velmor/AngelScriptEngine/CScriptPathPolicy.h"

#include <filesystem>
#include <system_error>

namespace Velmor::AngelScriptEngine
{
namespace
{
namespace fs = std::filesystem;

// Inside (or, when allowed, equal to) root, compared component by component on resolved paths.
bool IsBelow(const fs::path& path, const std::string& rootText, bool allowEqual)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(rootText), error);
    // A root that cannot be resolved to an absolute path admits nothing.
    if (error || root.empty() || !root.is_absolute())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
    {
        if (r->empty() && std::next(r) == root.end())
            break; // a root written with a trailing separator
        // Whole components are compared, so root /data/a admits /data/a/x but not /data/ab, which
        // a plain text prefix would let through.
        if (p == path.end() || *p != *r)
            return false;
    }
    return allowEqual || p != path.end();
}

// weakly_canonical resolves the links of the part that exists; a link whose target is missing
// stays in the path as a name, and opening it for writing would create its target.
bool HasDanglingLink(const fs::path& path)
{
    fs::path prefix;
    for (const fs::path& part : path)
    {
        prefix /= part;
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(prefix, error)))
            return true;
    }
    return false;
}
} // namespace

void CScriptPathPolicy::SetBaseFolder(std::string folder)
{
    mBaseFolder = std::move(folder);
}

void CScriptPathPolicy::AddReadRoot(std::string folder)
{
    if (!folder.empty())
        mReadRoots.push_back(std::move(folder));
}

void CScriptPathPolicy::AddWriteRoot(std::string folder)
{
    if (!folder.empty())
        mWriteRoots.push_back(std::move(folder));
}

void CScriptPathPolicy::Clear()
{
    mBaseFolder.clear();
    mReadRoots.clear();
    mWriteRoots.clear();
}

bool CScriptPathPolicy::Resolve(std::string_view text, std::string& resolved) const
{
    // System calls end a name at a NUL, so the file opened could differ from the one checked.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return false;
    fs::path path(text);
    if (!path.is_absolute())
    {
        if (mBaseFolder.empty())
            return false;
        // Joining alone proves nothing: with base /data/a, the text ../x resolves to /data/x,
        // which Check must still find under a root.
        path = fs::path(mBaseFolder) / path;
    }
    std::error_code error;
    path = fs::weakly_canonical(path, error);
    if (error || !path.is_absolute() || HasDanglingLink(path))
        return false;
    resolved = path.string();
    return true;
}

bool CScriptPathPolicy::Check(std::string_view path, EAccess access, std::string& resolved) const
{
    resolved.clear();
    std::string candidate;
    bool allowed = false;
    if (Resolve(path, candidate))
    {
        const fs::path resolvedPath(candidate);
        // A write root also grants reading. Writing needs a path strictly below it, so the root
        // folder itself is refused.
        for (const std::string& root : mWriteRoots)
            allowed = allowed || IsBelow(resolvedPath, root, access == EAccess::Read);
        if (access == EAccess::Read)
        {
            for (const std::string& root : mReadRoots)
                allowed = allowed || IsBelow(resolvedPath, root, true);
            allowed = allowed || (!mBaseFolder.empty() && IsBelow(resolvedPath, mBaseFolder, true));
        }
    }
    if (!allowed)
    {
        ++mRefusals;
        return false;
    }
    resolved = std::move(candidate);
    if (mAllowHook)
        mAllowHook(resolved, access);
    return true;
}

} // namespace Velmor::AngelScriptEngine
