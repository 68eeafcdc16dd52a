/*
 * Checks access decisions of a path policy against a real folder tree with symbolic links.
 * SPolicyFolders builds the tree and registers a base folder, a read root and a write root. The
 * first test sends a table of paths through Check and compares the verdict, the refusal counter
 * and the resolved path. The second starts without roots and adds and clears them step by step.
 */
#include "Velmor/AngelScriptEngine/CScriptPathPolicy.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Velmor::AngelScriptEngine
{
namespace
{
using EAccess = CScriptPathPolicy::EAccess;

// skin/ (base folder, read), data/ (read), user/ (write); outside/ is none of them.
struct SPolicyFolders
{
    SPolicyFolders()
    {
        for (const char* folder : {"skin", "data", "user/sub", "outside", "userother"})
            root.MakeFolder(folder);
        root.MakeFile("outside/secret.txt");
        root.MakeFile("skin/a.as");
        // These need the folders made above. The calls take no error code, so a link that cannot
        // be created throws and fails the test instead of leaving a case untested.
        std::filesystem::create_directory_symlink(root / "outside", root / "user/out");
        std::filesystem::create_directory_symlink(root / "user/sub", root / "skin/in");
        std::filesystem::create_symlink(root / "outside/missing.txt", root / "user/dangling");
        policy.SetBaseFolder(root / "skin");
        policy.AddReadRoot(root / "data");
        policy.AddWriteRoot(root / "user");
    }
    Velmor::Testing::CTemporaryFolder root;
    CScriptPathPolicy policy;
};
} // namespace

TEST(CScriptPathPolicy, AllowsOnlyInsideItsRootsAfterResolvingThePath)
{
    SPolicyFolders folders;
    const auto& root = folders.root;
    // The last path is built with an explicit length to keep the null at index 4 inside it. Built
    // from the literal alone it would end there and become "a.as", which is allowed.
    const struct
    {
        std::string path;
        EAccess access;
        bool allowed;
    } cases[] = {
        {"a.as", EAccess::Read, true},                          // relative to the base folder
        {root / "skin/a.as", EAccess::Read, true},
        {root / "data/x", EAccess::Read, true},
        {root / "user/sub/new.txt", EAccess::Read, true},
        {root / "outside/secret.txt", EAccess::Read, false},
        {"../outside/secret.txt", EAccess::Read, false},        // "../" out of the base folder
        {root / "user/../outside/secret.txt", EAccess::Read, false},
        {root / "user/sub/../x.txt", EAccess::Write, true},     // "../" that stays inside
        {root / "user/nothere/../../outside/x", EAccess::Write, false}, // through a missing folder
        {root / "userother/x.txt", EAccess::Write, false},      // a name prefix is not a folder
        {root / "user/out/secret.txt", EAccess::Read, false},   // a link pointing out
        {root / "user/out/new.txt", EAccess::Write, false},
        {root / "skin/in/new.txt", EAccess::Write, true},       // a link pointing into the write root
        {root / "user/dangling", EAccess::Write, false},        // writing would create its target
        {root / "skin/b.txt", EAccess::Write, false},           // read roots are read-only
        {root / "data/b.txt", EAccess::Write, false},
        {root / "user", EAccess::Write, false},                 // not the write root itself
        {root / "user", EAccess::Read, true},
        {"", EAccess::Read, false},
        {std::string("a.as\0/../../x", 12), EAccess::Read, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string resolved;
        // One policy serves the whole table and its counter keeps growing, so each case compares
        // with the count taken just before its check.
        const std::size_t refusals = folders.policy.GetRefusalCount();
        EXPECT_EQ(folders.policy.Check(c.path, c.access, resolved), c.allowed);
        EXPECT_EQ(folders.policy.GetRefusalCount(), refusals + (c.allowed ? 0 : 1));
        EXPECT_EQ(resolved.empty(), !c.allowed);
        if (c.allowed)
            EXPECT_TRUE(std::filesystem::path(resolved).is_absolute());
    }
}

TEST(CScriptPathPolicy, RefusesEverythingWithoutRootsAndRelativePathsWithoutABaseFolder)
{
    Velmor::Testing::CTemporaryFolder root;
    CScriptPathPolicy policy;
    std::string resolved;
    // The file exists, so the refusal comes from the lack of roots and not from a missing target.
    EXPECT_FALSE(policy.Check(root.MakeFile("x"), EAccess::Read, resolved));
    policy.AddWriteRoot(root.Path());
    EXPECT_TRUE(policy.Check(root / "x", EAccess::Write, resolved));
    // The same file was reachable by its absolute path; a write root does not serve as a base for
    // relative ones.
    EXPECT_FALSE(policy.Check("x", EAccess::Read, resolved));
    policy.Clear();
    EXPECT_FALSE(policy.Check(root / "x", EAccess::Read, resolved));
}
} // namespace Velmor::AngelScriptEngine
