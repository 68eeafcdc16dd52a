/*
 * Checks folder lists built from separated text and the lookups that run over them.
 * AppendFolderList fills a CFolderList, and the resolve and find functions return the index of the
 * folder they chose, or -1, and rewrite the CFilePath they were given only on success. Tests on
 * plain text paths need no files, while those that depend on existence, searching or links build
 * real trees in a temporary folder. The last test asks only whether a path lies inside one of the
 * folders.
 */
#include "Velmor/System/Files/FolderList.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Velmor::System;
using Velmor::Testing::CTemporaryFolder;

namespace
{
// Copies the stored paths out as strings, so a whole list can be compared at once and in order.
std::vector<std::string> Paths(const CFolderList& list)
{
    std::vector<std::string> paths;
    for (const CFilePath& path : list)
        paths.emplace_back(path.GetPath());
    return paths;
}
} // namespace

TEST(FolderList, AppendSplitsNormalizesAndSkipsEmptyFolders)
{
    CFolderList list;
    EXPECT_TRUE(IsFolderListEmpty(list));
    EXPECT_EQ(GetFolderListItem(list, 0), nullptr);

    // Piece by piece: "/a/" loses its slash, the empty piece is dropped, the backslash in "b\c"
    // becomes a slash, "./" reduces to nothing and is dropped, "/d/../e" folds to "/e", and the
    // empty end adds nothing.
    AppendFolderList(list, "/a/;;b\\c;./;/d/../e;", ';');
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a", "b/c", "/e"}));
    // Null text leaves the list as it is, and a later call appends behind the existing entries
    // instead of replacing them.
    AppendFolderList(list, nullptr, ';');
    AppendFolderList(list, "x", ';');
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/a", "b/c", "/e", "x"}));
    EXPECT_FALSE(IsFolderListEmpty(list));

    EXPECT_STREQ(GetFolderListItem(list, 1), "b/c");
    // With four entries the valid indexes are 0 to 3. Anything else falls back to the first entry,
    // so null comes back only from an empty list.
    for (int outOfRange : {-1, 4, 5})
    {
        SCOPED_TRACE(outOfRange);
        EXPECT_STREQ(GetFolderListItem(list, outOfRange), "/a");
    }
}

TEST(FolderList, ResolveWithoutExistenceTakesThePreferredOrFirstOtherFolder)
{
    CFolderList list;
    AppendFolderList(list, "/nowhere/one,/nowhere/two", ',');
    const struct
    {
        int preferred;
        int expectedIndex;
        const char* expectedPath;
    } cases[] = {{1, 1, "/nowhere/two/x.txt"},
                 {0, 0, "/nowhere/one/x.txt"},
                 {-1, 0, "/nowhere/one/x.txt"},
                 {7, 0, "/nowhere/one/x.txt"}};
    // With existence not asked for, no folder has to be on disk. Preferred -1 and 7 name no entry
    // in a list of two, so both end at index 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preferred);
        CFilePath path("x.txt");
        EXPECT_EQ(ResolvePathInFolders(list, path, false, c.preferred), c.expectedIndex);
        EXPECT_STREQ(path.GetPath(), c.expectedPath);
    }

    // An absolute path is not joined to any folder: the result is -1 and the path stays as it was.
    CFilePath absolute("/abs/x.txt");
    EXPECT_EQ(ResolvePathInFolders(list, absolute, false, 0), -1);
    EXPECT_STREQ(absolute.GetPath(), "/abs/x.txt");

    CFilePath relative("x.txt");
    EXPECT_EQ(ResolvePathInFolders(CFolderList(), relative, false, 0), -1);
    EXPECT_STREQ(relative.GetPath(), "x.txt");
}

TEST(FolderList, ResolveWithExistenceTakesTheFolderHoldingThePath)
{
    CTemporaryFolder folder;
    CFolderList list;
    AppendFolderList(
        list, (folder.MakeFolder("one") + ":" + folder.MakeFolder("two") + ":" + folder.MakeFolder("three")).c_str(),
        ':');
    folder.MakeFile("two/x.txt");
    folder.MakeFile("three/x.txt");

    // Folder 0 does not hold the file, so preferring it still leads to 1. Folder 2 holds it too,
    // but without being preferred it loses to the earlier one.
    for (int preferred : {-1, 0, 1})
    {
        SCOPED_TRACE(preferred);
        CFilePath path("x.txt");
        EXPECT_EQ(ResolvePathInFolders(list, path, true, preferred), 1);
        EXPECT_EQ(path.GetPath(), folder / "two/x.txt");
    }
    // Here the preference wins over list order, although folder 1 also has the file.
    CFilePath preferThird("x.txt");
    EXPECT_EQ(ResolvePathInFolders(list, preferThird, true, 2), 2);

    CFilePath missing("missing.txt");
    EXPECT_EQ(ResolvePathInFolders(list, missing, true, 0), -1);
    EXPECT_STREQ(missing.GetPath(), "missing.txt");
}

TEST(FolderList, FindFolderOfPathMakesThePathRelative)
{
    CFolderList list;
    AppendFolderList(list, "/Presets/Factory|/Presets", '|');
    // The lower-case p still matches "/Presets", so folders are compared without regard to case.
    CFilePath inSecond("/presets/User/a.preset");
    EXPECT_EQ(FindFolderOfPath(list, inSecond), 1);
    EXPECT_STREQ(inSecond.GetPath(), "User/a.preset");

    // Both folders contain this path. Index 0 leaves "b.preset", where index 1 would have left
    // "Factory/b.preset".
    CFilePath inFirst("/Presets/Factory/b.preset");
    EXPECT_EQ(FindFolderOfPath(list, inFirst), 0);
    EXPECT_STREQ(inFirst.GetPath(), "b.preset");

    CFilePath elsewhere("/Other/c.preset");
    EXPECT_EQ(FindFolderOfPath(list, elsewhere), -1);
    EXPECT_STREQ(elsewhere.GetPath(), "/Other/c.preset");
}

TEST(FolderList, FindFileInFoldersSearchesThePreferredFolderFirst)
{
    CTemporaryFolder folder;
    CFolderList list;
    AppendFolderList(list, (folder.MakeFolder("one") + ";" + folder.MakeFolder("two")).c_str(), ';');
    folder.MakeFolder("one/sub/Amp.vst3");
    folder.MakeFolder("two/Amp.vst3");

    // Only the last part of the path is searched for: "whatever/" plays no role, the search goes
    // down into sub, and a folder of that name counts as a hit.
    CFilePath first("whatever/Amp.vst3");
    EXPECT_EQ(FindFileInFolders(list, first, -1, false, nullptr), 0);
    EXPECT_EQ(first.GetPath(), folder / "one/sub/Amp.vst3");

    CFilePath preferred("Amp.vst3");
    EXPECT_EQ(FindFileInFolders(list, preferred, 1, false, nullptr), 1);
    EXPECT_EQ(preferred.GetPath(), folder / "two/Amp.vst3");

    CFilePath missing("Missing.vst3");
    EXPECT_EQ(FindFileInFolders(list, missing, 0, false, nullptr), -1);
    EXPECT_STREQ(missing.GetPath(), "Missing.vst3");

    // A path ending in a slash has no file name to look for, so nothing is found.
    CFilePath noName("dir/");
    EXPECT_EQ(FindFileInFolders(list, noName, 0, false, nullptr), -1);
}

TEST(FolderList, InsideFoldersMeansInsideOnceDotsAndLinksAreResolved)
{
    namespace fs = std::filesystem;
    CTemporaryFolder folder;
    const fs::path root = folder / "root";
    fs::create_directories(root / "sub");
    fs::create_directories(folder / "out");
    // The link sits under root but leads to out, so "link/e.xml" looks inside as text and is
    // outside once resolved. The dangling link's target lies outside root as well.
    fs::create_directory_symlink(folder / "out", root / "link");
    fs::create_symlink(folder / "nowhere", root / "dangling");
    CFolderList roots;
    AppendFolderList(roots, (root.string() + "/").c_str(), ';');
    struct
    {
        std::string path;
        bool inside;
    } const cases[] = {
        {root / "sub/a.xml", true},
        {root / "new.xml", true},
        {root / "sub/../b.xml", true},
        {root.string(), false},
        {root / "../out/c.xml", false},
        {folder / "rootx/d.xml", false},
        {root / "link/e.xml", false},
        {root / "dangling", false},
        {"sub/a.xml", false},
        {"", false},
    };
    // Files need not exist to count as inside. The root itself does not count, nor does "rootx",
    // which merely begins with the same letters, nor a relative or empty path.
    for (const auto& test : cases)
        EXPECT_EQ(IsPathInsideFolders(roots, test.path.c_str()), test.inside) << test.path;
}
