/*
 * Exercises sorted folder listing in two steps: first the comparison on its own through
 * ComesBefore, then whole walks over files made in a temporary folder. Walk drives the walker
 * through First, IsDone, GetValue and Next and gathers the names, which are then compared with a
 * full expected list. The remaining tests cover the walker's state before First, after Close and
 * after a failed open, and the order of names that the comparison treats as equal.
 */
#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include "Velmor/System/Files/CDirectoryWalker.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Velmor::System::CSortedDirectoryWalker;
using Velmor::Testing::CTemporaryFolder;

namespace
{
// Starts with First, so a walker that was used or closed before is listed from the beginning.
// Folder names are added to folders as well as to the result, in the same order.
std::vector<std::string> Walk(CSortedDirectoryWalker& walker, std::vector<std::string>* folders = nullptr)
{
    std::vector<std::string> names;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        names.push_back(walker.GetValue());
        if (folders != nullptr && walker.IsFolder())
            folders->push_back(walker.GetValue());
    }
    return names;
}
} // namespace

TEST(CSortedDirectoryWalker, BaseNameOrderComparesNamesBeforeTheirLastDot)
{
    const struct
    {
        const char* a;
        const char* b;
        bool aFirst;
    } cases[] = {
        {"Bass.preset", "Bass 2.preset", true}, // 4 bytes equal, shorter base first
        {"Bass 2.preset", "Bass.preset", false},
        {"a", "a.txt", true}, // no dot: whole names compared
        {"a.txt", "a", false},
        {"a.txt", "a.b.txt", true},
        {"a.b.txt", "a.txt", false},
        {"b.txt", "a.zip", false},
        {"x.zip", "x.abc", false}, // equal bases and equal dots: neither first
        {"x.abc", "x.zip", false},
        {"same", "same", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CSortedDirectoryWalker::ComesBefore(c.a, c.b, CSortedDirectoryWalker::BaseNameOrder), c.aFirst);
    }
    // Other modes order by bytes, extensions included.
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("Bass 2.preset", "Bass.preset", 0));
    // With mode 0 the extension decides: 'a' is below 'z', whereas base-name order puts neither of
    // these two first.
    EXPECT_TRUE(CSortedDirectoryWalker::ComesBefore("x.abc", "x.zip", 0));
}

TEST(CSortedDirectoryWalker, ListsAFolderSortedWithFolderFlags)
{
    CTemporaryFolder folder;
    for (const char* name : {"a.b.txt", "a.txt", "Bass 2.preset", "Bass.preset"})
        folder.MakeFile(name);
    folder.MakeFolder("a");

    CSortedDirectoryWalker byBase(folder.Path().c_str(), CSortedDirectoryWalker::BaseNameOrder);
    std::vector<std::string> folders;
    // Capital B (0x42) sorts before a (0x61), so case is not folded. Base "a" is a prefix of
    // "a.b", which puts a.txt ahead of a.b.txt.
    EXPECT_EQ(Walk(byBase, &folders),
              (std::vector<std::string>{".", "..", "Bass.preset", "Bass 2.preset", "a", "a.txt", "a.b.txt"}));
    EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "a"}));

    // By bytes both pairs swap: the space in "Bass 2" (0x20) is below the dot in "Bass." (0x2E),
    // and in "a.b.txt" the b is below the t of "a.txt".
    CSortedDirectoryWalker byBytes(folder.Path().c_str(), 0);
    EXPECT_EQ(Walk(byBytes),
              (std::vector<std::string>{".", "..", "Bass 2.preset", "Bass.preset", "a", "a.b.txt", "a.txt"}));
}

TEST(CSortedDirectoryWalker, FirstReadsTheFolderAgain)
{
    CTemporaryFolder folder;
    folder.MakeFile("one");
    CSortedDirectoryWalker walker(folder.Path().c_str(), 1);
    EXPECT_TRUE(walker.IsDone()); // nothing read before First
    EXPECT_EQ(Walk(walker), (std::vector<std::string>{".", "..", "one"}));

    walker.First();
    walker.Close();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_EQ(walker.GetValue(), nullptr);

    // The file is added between two walks of the same walker, so it can show up only if First
    // lists the folder anew.
    folder.MakeFile("two");
    EXPECT_EQ(Walk(walker), (std::vector<std::string>{".", "..", "one", "two"}));
}

TEST(CSortedDirectoryWalker, FolderThatCannotBeOpenedIsEmpty)
{
    CTemporaryFolder folder;
    CSortedDirectoryWalker walker((folder / "missing").c_str(), 1);
    walker.First();
    EXPECT_TRUE(walker.IsDone());
}

TEST(CSortedDirectoryWalker, EqualNamesKeepTheFileSystemOrder)
{
    // Same base name and same position of the last dot: base-name order cannot tell them apart.
    CTemporaryFolder folder;
    // Each base is "x" with its dot at index 1, so ComesBefore is false in both directions for
    // every pair.
    const std::vector<std::string> names = {"x.zip", "x.abc", "x.md_", "x.txt", "x.b", "x.c"};
    for (const std::string& name : names)
        folder.MakeFile(name);

    // The order in which a file system returns entries is not fixed, so the expectation is read
    // from the unsorted walker instead of being written down.
    std::vector<std::string> fileSystemOrder;
    Velmor::System::CDirectoryWalker plain(folder.Path().c_str());
    for (plain.First(); !plain.IsDone(); plain.Next())
    {
        if (plain.GetValue()[0] == 'x')
            fileSystemOrder.emplace_back(plain.GetValue());
    }

    CSortedDirectoryWalker sorted(folder.Path().c_str(), CSortedDirectoryWalker::BaseNameOrder);
    std::vector<std::string> sortedOrder;
    for (const std::string& name : Walk(sorted))
    {
        if (name[0] == 'x')
            sortedOrder.push_back(name);
    }
    EXPECT_EQ(sortedOrder, fileSystemOrder);
}
