#include "Velmor/System/Files/CPathPolicy.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor::System
{
namespace
{
using EAccess = CPathPolicy::EAccess;

// skin/ (base folder, read), data/ (read), user/ (write); outside/ is none of them.
struct SPolicyFolders
{
    SPolicyFolders()
    {
        for (const char* folder : {"skin", "data", "user/sub", "outside", "userother"})
            root.MakeFolder(folder);
        root.MakeFile("outside/secret.txt");
        root.MakeFile("skin/a.as");
        std::filesystem::create_directory_symlink(root / "outside", root / "user/out");
        std::filesystem::create_directory_symlink(root / "user/sub", root / "skin/in");
        std::filesystem::create_symlink(root / "outside/missing.txt", root / "user/dangling");
        policy.SetBaseFolder(root / "skin");
        policy.AddReadRoot(root / "data");
        policy.AddWriteRoot(root / "user");
    }
    Velmor::Testing::CTemporaryFolder root;
    CPathPolicy policy;
};
} // namespace

TEST(CPathPolicy, AllowsOnlyInsideItsRootsAfterResolvingThePath)
{
    SPolicyFolders folders;
    const auto& root = folders.root;
    const struct
    {
        std::string path;
        EAccess access;
        bool allowed;
    } cases[] = {
        {"a.as", EAccess::Read, true}, // relative to the base folder
        {root / "skin/a.as", EAccess::Read, true},
        {root / "data/x", EAccess::Read, true},
        {root / "user/sub/new.txt", EAccess::Read, true},
        {root / "outside/secret.txt", EAccess::Read, false},
        {"../outside/secret.txt", EAccess::Read, false}, // "../" out of the base folder
        {root / "user/../outside/secret.txt", EAccess::Read, false},
        {root / "user/sub/../x.txt", EAccess::Write, true},             // "../" that stays inside
        {root / "user/nothere/../../outside/x", EAccess::Write, false}, // through a missing folder
        {root / "userother/x.txt", EAccess::Write, false},              // a name prefix is not a folder
        {root / "user/out/secret.txt", EAccess::Read, false},           // a link pointing out
        {root / "user/out/new.txt", EAccess::Write, false},
        {root / "skin/in/new.txt", EAccess::Write, true}, // a link pointing into the write root
        {root / "user/dangling", EAccess::Write, false},  // writing would create its target
        {root / "skin/b.txt", EAccess::Write, false},     // read roots are read-only
        {root / "data/b.txt", EAccess::Write, false},
        {root / "user", EAccess::Write, false}, // not the write root itself
        {root / "user/nothere/..", EAccess::Write, false}, // nor through a missing folder
        {root / "user", EAccess::Read, true},
        {"", EAccess::Read, false},
        {std::string("a.as\0/../../x", 12), EAccess::Read, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string resolved;
        const std::size_t refusals = folders.policy.GetRefusalCount();
        EXPECT_EQ(folders.policy.Check(c.path, c.access, resolved), c.allowed);
        EXPECT_EQ(folders.policy.GetRefusalCount(), refusals + (c.allowed ? 0 : 1));
        EXPECT_EQ(resolved.empty(), !c.allowed);
        if (c.allowed)
            EXPECT_TRUE(std::filesystem::path(resolved).is_absolute());
    }
    // What is allowed is named as the place itself, without a trailing separator.
    std::string resolved;
    ASSERT_TRUE(folders.policy.Check("nothere/..", EAccess::Read, resolved));
    EXPECT_EQ(resolved, std::filesystem::canonical(root / "skin").string());
}

TEST(CPathPolicy, RefusesEverythingWithoutRootsAndRelativePathsWithoutABaseFolder)
{
    Velmor::Testing::CTemporaryFolder root;
    CPathPolicy policy;
    std::string resolved;
    EXPECT_FALSE(policy.Check(root.MakeFile("x"), EAccess::Read, resolved));
    policy.AddWriteRoot(root.Path());
    EXPECT_TRUE(policy.Check(root / "x", EAccess::Write, resolved));
    EXPECT_FALSE(policy.Check("x", EAccess::Read, resolved));
    policy.Clear();
    EXPECT_FALSE(policy.Check(root / "x", EAccess::Read, resolved));
}
} // namespace Velmor::System

namespace Velmor::System
{
namespace
{
struct SKernelBeneath
{
    explicit SKernelBeneath(bool used) { CPathPolicy::SetKernelBeneathUsed(used); }
    ~SKernelBeneath() { CPathPolicy::SetKernelBeneathUsed(true); }
};

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}
} // namespace

/** Another process swaps a checked folder for a link pointing out between the check and the open
    (the allow hook runs right there): the open meets the link and fails, with openat2 and with
    the name-by-name walk, while the same open without the swap succeeds. */
TEST(CPathPolicy, OpensUnderTheCheckSoAFolderSwappedForALinkIsNotFollowed)
{
    for (const bool kernel : {true, false})
        for (const bool swap : {false, true})
        {
            SCOPED_TRACE(std::string(kernel ? "openat2" : "walk") + (swap ? ", swapped" : ", as checked"));
            SKernelBeneath beneath(kernel);
            SPolicyFolders folders;
            const auto& root = folders.root;
            std::ofstream(root / "user/sub/mine.txt") << "mine";
            std::ofstream(root / "outside/mine.txt") << "secret";
            if (swap)
                folders.policy.SetAllowHook([&](const std::string&, EAccess) {
                    std::filesystem::rename(root / "user/sub", root / "user/was");
                    std::filesystem::create_directory_symlink(root / "outside", root / "user/sub");
                });
            std::string resolved;
            const int reader = folders.policy.Open((root / "user/sub/mine.txt"), EAccess::Read, O_RDONLY, resolved);
            if (!swap)
                EXPECT_EQ(ReadAll(reader), "mine");
            else
            {
                EXPECT_LT(reader, 0);
                std::filesystem::remove(root / "user/sub");
                std::filesystem::rename(root / "user/was", root / "user/sub");
            }

            const int writer =
                folders.policy.Open(root / "user/sub/new.txt", EAccess::Write, O_WRONLY | O_CREAT, resolved);
            EXPECT_EQ(writer >= 0, !swap);
            if (writer >= 0)
                ::close(writer);
            EXPECT_FALSE(std::filesystem::exists(root / "outside/new.txt"));

            std::string name;
            const int parent = folders.policy.OpenParent(root / "user/sub/made", name, resolved);
            EXPECT_EQ(parent >= 0, !swap);
            if (parent >= 0)
            {
                EXPECT_EQ(name, "made");
                EXPECT_EQ(::mkdirat(parent, name.c_str(), 0700), 0);
                ::close(parent);
            }
            EXPECT_FALSE(std::filesystem::exists(root / "outside/made"));
        }
}

/** A write opens only strictly inside a write root, whatever the open flags; a read of the root
    itself opens the folder. */
TEST(CPathPolicy, OpenKeepsTheAccessOfTheCheck)
{
    SPolicyFolders folders;
    const auto& root = folders.root;
    std::string resolved;
    EXPECT_LT(folders.policy.Open(root / "skin/a.as", EAccess::Write, O_RDONLY, resolved), 0);
    EXPECT_LT(folders.policy.Open(root / "outside/secret.txt", EAccess::Read, O_RDONLY, resolved), 0);
    const int folder = folders.policy.Open(root / "user", EAccess::Read, O_RDONLY | O_DIRECTORY, resolved);
    EXPECT_GE(folder, 0);
    ::close(folder);
    std::string name;
    EXPECT_LT(folders.policy.OpenParent(root / "user", name, resolved), 0);
    EXPECT_LT(folders.policy.OpenParent(root / "user/dangling", name, resolved), 0);
}

TEST(CPathPolicy, OutsideInputFoldersAreThePackageDataReadAndTheUserDataWritten)
{
    SPolicyFolders folders;
    const auto& root = folders.root;
    CPathPolicy::SetOutsideInputFolders(root / "data", root / "user");
    CPathPolicy policy;
    policy.SetBaseFolder(root / "skin");
    policy.AllowOutsideInputFolders();
    CPathPolicy::SetOutsideInputFolders("", "");
    std::string resolved;
    EXPECT_TRUE(policy.Check(root / "data/x", EAccess::Read, resolved));
    EXPECT_FALSE(policy.Check(root / "data/x", EAccess::Write, resolved));
    EXPECT_TRUE(policy.Check(root / "user/x", EAccess::Write, resolved));
    EXPECT_TRUE(policy.Check("a.as", EAccess::Read, resolved));
    EXPECT_FALSE(policy.Check(root / "outside/secret.txt", EAccess::Read, resolved));
}
} // namespace Velmor::System
