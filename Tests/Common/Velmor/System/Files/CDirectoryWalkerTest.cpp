/*
 * Walks real temporary folders and checks which entries are reported, what an unopenable folder
 * gives and how a walk ends early. First opens the folder and stands on an entry, Next moves on,
 * and once IsDone is true GetValue gives null. Each test builds its own folder, so no state passes
 * from one to the next.
 */
#include "Velmor/System/Files/CDirectoryWalker.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using Velmor::System::CDirectoryWalker;
using Velmor::Testing::CTemporaryFolder;

namespace
{
// Collected into a map because a folder lists its entries in no fixed order, so the comparison
// must not depend on it.
std::map<std::string, bool> Walk(CDirectoryWalker& walker)
{
    std::map<std::string, bool> entries;
    for (walker.First(); !walker.IsDone(); walker.Next())
        entries[walker.GetValue()] = walker.IsFolder();
    return entries;
}
} // namespace

TEST(CDirectoryWalker, ListsEveryEntryWithItsFolderFlag)
{
    CTemporaryFolder folder;
    folder.MakeFile("file.txt");
    folder.MakeFile(".hidden");
    folder.MakeFolder("sub");
    // The link leads to a folder but is expected with false: the flag describes the entry itself,
    // not what a link points to.
    std::filesystem::create_directory_symlink(folder / "sub", folder / "link");

    CDirectoryWalker walker(folder.Path().c_str());
    const std::map<std::string, bool> expected = {{".", true},         {"..", true},  {".hidden", false},
                                                  {"file.txt", false}, {"sub", true}, {"link", false}};
    EXPECT_EQ(Walk(walker), expected);

    // A finished walk has closed the folder and describes no entry.
    EXPECT_TRUE(walker.IsDone());
    EXPECT_EQ(walker.GetValue(), nullptr);
    EXPECT_FALSE(walker.IsFolder());
    // Walking again starts over.
    EXPECT_EQ(Walk(walker), expected);
}

TEST(CDirectoryWalker, FolderThatCannotBeOpenedIsDoneAtOnce)
{
    CTemporaryFolder folder;
    const std::string file = folder.MakeFile("plain");
    for (const std::string& path : {folder / "missing", file, std::string()})
    {
        SCOPED_TRACE(path);
        CDirectoryWalker walker(path.c_str());
        EXPECT_TRUE(walker.IsDone()); // nothing is opened before First
        walker.First();
        EXPECT_TRUE(walker.IsDone());
        EXPECT_EQ(walker.GetValue(), nullptr);
        walker.Next(); // harmless when done
        EXPECT_TRUE(walker.IsDone());
    }
}

TEST(CDirectoryWalker, CloseEndsAWalkEarly)
{
    CTemporaryFolder folder;
    folder.MakeFile("a");
    CDirectoryWalker walker(folder.Path().c_str());
    walker.First();
    // The walk must still be in progress here, or the checks after Close would pass without Close
    // doing anything.
    ASSERT_FALSE(walker.IsDone());
    walker.Close();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_EQ(walker.GetValue(), nullptr);

    // Destroying a walker in the middle of a walk closes the folder (ASan/LSan sees a leak otherwise).
    CDirectoryWalker abandoned(folder.Path().c_str());
    abandoned.First();
    EXPECT_FALSE(abandoned.IsDone());
}
