#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::AngelScriptEngine
{

/** Where scripts may reach on disk: every path a script names (files, folders, "#include") passes
    through one policy before anything is opened. Reads are allowed inside the read roots and the
    write roots; writes, deletes, moves, copies and new folders only strictly inside a write root.
    Paths are made absolute against the base folder, normalised and their symbolic links resolved
    before the check, so "../" and links pointing out are refused; a dangling link is refused too,
    since writing through it would create its target. With no roots everything is refused.
    Owned by its engine; used on the engine's thread. */
class CScriptPathPolicy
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

    /** True with the absolute, resolved path in resolved when access is allowed; false (resolved
        empty) when refused, which is counted. */
    [[nodiscard]] bool Check(std::string_view path, EAccess access, std::string& resolved) const;

    std::size_t GetRefusalCount() const noexcept { return mRefusals; }

    /** Called with each path the policy allowed, before it is used (fuzzing counts them). */
    using TAllowHook = std::function<void(const std::string& resolved, EAccess access)>;
    void SetAllowHook(TAllowHook hook) { mAllowHook = std::move(hook); }

private:
    bool Resolve(std::string_view path, std::string& resolved) const;

    std::string mBaseFolder;
    std::vector<std::string> mReadRoots;
    std::vector<std::string> mWriteRoots;
    mutable std::size_t mRefusals = 0;
    TAllowHook mAllowHook;
};

} // namespace Velmor::AngelScriptEngine
