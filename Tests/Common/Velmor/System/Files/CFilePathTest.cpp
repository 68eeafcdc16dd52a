/*
 * Checks the editing of path text first and the questions put to the file system after that. Most
 * tests run a table of inputs through one method and compare the resulting text, with SCOPED_TRACE
 * naming the row that failed. MakeAbsolute and MakeRelative are expected to normalize the path
 * they are given, so their tables build on the rules of the Normalize table. The file system tests
 * create real folders and files below a temporary folder. Text handed out as a plain char pointer
 * belongs to the caller, and Taken frees it.
 */
#include "Velmor/System/Files/CFilePath.h"

#include "Velmor/System/Files/IFindFileCheck.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

using Velmor::System::CFilePath;
using Velmor::System::IFindFileCheck;
using Velmor::Testing::CTemporaryFolder;

namespace
{
// Takes ownership of a buffer handed out by the path methods and frees it with delete[], so a
// buffer may be passed here only once. A null buffer becomes "<null>", which matches no expected
// text and so shows up as a failed comparison instead of a crash.
std::string Taken(char* buffer)
{
    const std::unique_ptr<char[]> owned(buffer);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// Returns a string of its own, because filePath and the text it holds are gone once this function
// returns.
std::string Normalized(const char* path)
{
    CFilePath filePath(path);
    filePath.Normalize();
    return filePath.GetPath();
}

// Keeps only the permission bits, so a folder gives 0700 without its type bits. A failed stat
// gives -1, which masking with 0777 can never produce.
int Mode(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}
} // namespace

TEST(CFilePath, NormalizeResolvesSeparatorsDotsAndParents)
{
    // A ".." removes the part before it, and stays when there is none: in "a/../../x" the first
    // ".." cancels "a", the second has nothing left to cancel, and "../x" remains. A leading
    // separator survives only if something follows it, so "/" becomes empty while "/.." stays as
    // it is. Trailing separators go, and a drive such as "C:" is kept like any other part.
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a//b", "a/b"},
        {"/a/./b/../c/", "/a/c"},
        {"a/../../x", "../x"},
        {".", ""},
        {"./", ""},
        {"/..", "/.."},
        {"\\x\\y", "/x/y"},
        {"/", ""},
        {"///", ""},
        {"C:\\a\\b\\", "C:/a/b"},
        {"a/b/", "a/b"},
        {"", ""},
        {"a/./../b", "b"},
        {"../../a", "../../a"},
        {"a/b/../../..", ".."},
        {"x/.hidden/../y.txt", "x/y.txt"},
        {"//server//share", "/server/share"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Normalized(c.path), c.expected);
    }
}

TEST(CFilePath, GoToParentFolder)
{
    // The results are those of a path normalized first: "x/../.." is "..", and its parent is
    // "../..". A lone relative name gets ".." appended instead of becoming empty, so "a" gives
    // "a/..", whereas "/a" gives the root "/".
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/b", "a"}, {"/a", "/"},     {"a", "a/.."},  {"..", "../.."},
        {"", ".."},   {"/a/b/", "/a"}, {"a/..", ".."}, {"x/../..", "../.."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CFilePath path(c.path);
        path.GoToParentFolder();
        EXPECT_STREQ(path.GetPath(), c.expected);
    }
}

TEST(CFilePath, PartsOfAPath)
{
    // The folder keeps its trailing separator. The extension starts at the last dot of the whole
    // path, even one in a folder name, so "a.b/c" gives ".b/c", while the base name is cut from
    // the file name alone and stays "c". For ".hidden" the whole name counts as extension, which
    // leaves an empty base name.
    const struct
    {
        const char* path;
        const char* folder;
        const char* extension;
        const char* fileName;
        const char* baseName;
    } cases[] = {
        {"/a/archive.tar.gz", "/a/", ".gz", "archive.tar.gz", "archive.tar"},
        {"a.b/c", "a.b/", ".b/c", "c", "c"},
        {"file", "", "", "file", "file"},
        {"/x/.hidden", "/x/", ".hidden", ".hidden", ""},
        {"", "", "", "", ""},
        {"/", "/", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const CFilePath path(c.path);
        EXPECT_EQ(Taken(path.GetFolder()), c.folder);
        EXPECT_EQ(Taken(path.GetExtension()), c.extension);
        EXPECT_EQ(Taken(path.GetFileName()), c.fileName);
        EXPECT_EQ(Taken(path.GetFileNameWithoutExtension()), c.baseName);
    }
}

TEST(CFilePath, EditsOfThePathText)
{
    CFilePath path;
    EXPECT_FALSE(path.IsAbsolute());
    // Append adds no separator to an empty path, and no second one to a path that already ends in
    // one, as "/a/" does below.
    path.Append("x");
    EXPECT_STREQ(path.GetPath(), "x");

    path = "/a/";
    path.Append("x");
    EXPECT_STREQ(path.GetPath(), "/a/x");
    EXPECT_TRUE(path.IsAbsolute());
    path.AddTrailingSeparator();
    // The second call must change nothing, since the path already ends in a separator.
    path.AddTrailingSeparator();
    EXPECT_STREQ(path.GetPath(), "/a/x/");

    path = "a.txt";
    path.InsertBeforeExtension("_x");
    EXPECT_STREQ(path.GetPath(), "a_x.txt");
    // Without a dot there is no place to insert at, so the text stays unchanged.
    path = "noext";
    path.InsertBeforeExtension("_x");
    EXPECT_STREQ(path.GetPath(), "noext");

    path = "a\\b\\c";
    path.ConvertBackslashes();
    EXPECT_STREQ(path.GetPath(), "a/b/c");

    // Copies own their text.
    CFilePath copy(path);
    path.Append("d");
    EXPECT_STREQ(copy.GetPath(), "a/b/c");

    // Detach passes the buffer to the caller and leaves the copy empty. Adopt then takes the
    // buffer over in place of the text path held, so the test must not free it.
    char* detached = copy.Detach();
    EXPECT_STREQ(detached, "a/b/c");
    EXPECT_STREQ(copy.GetPath(), "");
    path.Adopt(detached);
    EXPECT_STREQ(path.GetPath(), "a/b/c");
}

TEST(CFilePath, MakeAbsoluteJoinsOnlyRelativePaths)
{
    // The result tells whether the path was relative, not whether its text changed: with an empty
    // or null base "x" stays "x" and the answer is still true. The path is normalized before
    // joining, so "x/./y" becomes "x/y", and the doubled separator after "/base" shrinks to one.
    // An absolute path ignores the base but is normalized all the same.
    const struct
    {
        const char* path;
        const char* base;
        bool joined;
        const char* expected;
    } cases[] = {
        {"../x", "/base", true, "/base/../x"}, // the joined result is not normalized again
        {"x/./y", "/base//", true, "/base/x/y"},
        {"/abs//p", "/base", false, "/abs/p"},
        {"x", "", true, "x"},
        {"x", nullptr, true, "x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CFilePath path(c.path);
        EXPECT_EQ(path.MakeAbsolute(c.base), c.joined);
        EXPECT_STREQ(path.GetPath(), c.expected);
    }
}

TEST(CFilePath, MakeRelativeIgnoresTheCaseOfTheBase)
{
    // The base matches with or without a trailing separator, and what remains keeps its own case.
    // An empty or null base removes nothing, yet the path still comes out normalized: "/a/b/"
    // becomes "/a/b".
    const struct
    {
        const char* path;
        const char* base;
        bool removed;
        const char* expected;
    } cases[] = {
        {"/users/me/Presets/x.preset", "/Users/Me/", true, "Presets/x.preset"},
        {"/Users/Me/Presets//x.preset", "/users/me", true, "Presets/x.preset"},
        {"/Users/Mel/x", "/Users/Me", false, "/Users/Mel/x"}, // a whole folder name must match
        {"/a/b/", "", false, "/a/b"},
        {"/a/b", nullptr, false, "/a/b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CFilePath path(c.path);
        EXPECT_EQ(path.MakeRelative(c.base), c.removed);
        EXPECT_STREQ(path.GetPath(), c.expected);
    }
}

TEST(CFilePath, ExistsAndFolderTests)
{
    CTemporaryFolder folder;
    const std::string file = folder.MakeFile("file.txt");
    const std::string plain = folder.MakeFolder("plain");
    const std::string bundle = folder.MakeFolder("Amp.vst3");
    const std::string upper = folder.MakeFolder("Other.VST3");
    // This name has no extension, so only the Contents folder made inside it can turn it into a
    // package.
    const std::string withContents = folder.MakeFolder("Thing");
    folder.MakeFolder("Thing/Contents");
    // A package must be a folder: the right extension on a plain file is not enough.
    const std::string fileWithExtension = folder.MakeFile("fake.vst3");

    const struct
    {
        std::string path;
        bool exists;
        bool isFolder;
        bool isPackage;
    } cases[] = {
        {file, true, false, false},
        {plain, true, true, false},
        {bundle, true, true, true},
        {upper, true, true, true},
        {withContents, true, true, true},
        {fileWithExtension, true, false, false},
        {folder / "missing", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CFilePath::Exists(c.path.c_str()), c.exists);
        EXPECT_EQ(CFilePath::IsFolder(c.path.c_str()), c.isFolder);
        EXPECT_EQ(CFilePath::IsPackage(c.path.c_str()), c.isPackage);
    }
    EXPECT_FALSE(CFilePath::IsPackage(nullptr));
}

TEST(CFilePath, CreateFoldersCreatesMissingParents)
{
    CTemporaryFolder folder;
    const std::string deep = folder / "a/b/c";
    ASSERT_TRUE(CFilePath::CreateFolders(deep.c_str()));
    for (const std::string& created : {folder / "a", folder / "a/b", deep})
    {
        SCOPED_TRACE(created);
        EXPECT_TRUE(CFilePath::IsFolder(created.c_str()));
        // The parents made on the way must be as private as the deepest folder, open to their
        // owner only.
        EXPECT_EQ(Mode(created), 0700);
    }
    EXPECT_TRUE(CFilePath::CreateFolders(deep.c_str())); // already there

    EXPECT_TRUE(CFilePath::CreateFolder((folder / "one").c_str()));
    // Creating a folder that is already there counts as success. CreateFolder makes a single
    // level, so the next call fails because "none" does not exist.
    EXPECT_TRUE(CFilePath::CreateFolder((folder / "one").c_str()));
    EXPECT_FALSE(CFilePath::CreateFolder((folder / "none/two").c_str()));

    // A parent that is a file cannot be created.
    const std::string file = folder.MakeFile("file");
    EXPECT_FALSE(CFilePath::CreateFolders((file + "/sub/dir").c_str()));
    for (const char* unusable : {"", ".", "..", "/"})
    {
        SCOPED_TRACE(unusable);
        // Names that exist are skipped, because an existing folder counts as created and "/" would
        // rightly give true.
        if (!CFilePath::Exists(unusable))
        {
            EXPECT_FALSE(CFilePath::CreateFolders(unusable));
        }
    }
}

namespace
{
// Accepts entries by exact name and remembers the folder of the latest call, so that a test can
// see where the search stood when it ended.
class CAcceptName final : public IFindFileCheck
{
public:
    explicit CAcceptName(std::string name) : mName(std::move(name)) {}
    bool IsFileFound(const char* folder, const char* entryName) override
    {
        ++mCalls;
        mLastFolder = folder;
        return mName == entryName;
    }
    int mCalls = 0;
    std::string mLastFolder;

private:
    std::string mName;
};
} // namespace

TEST(CFilePath, FindFileFindsBundlesInAFolderTree)
{
    CTemporaryFolder folder;
    folder.MakeFolder("deep/er/Amp.vst3/Contents");
    folder.MakeFolder("Outer.bundle/Inner.vst3");
    folder.MakeFile("deep/Plain.vst3"); // files never match
    folder.MakeFolder("deep/NotABundle");

    // The pointer starts as a value that is neither null nor usable, so the checks prove that
    // FindFile sets it itself, to a new buffer on success and to null on failure.
    char* found = reinterpret_cast<char*>(1);
    EXPECT_TRUE(CFilePath::FindFile(folder.Path().c_str(), "Amp.vst3", &found, false, nullptr));
    EXPECT_EQ(Taken(found), folder / "deep/er/Amp.vst3");

    found = reinterpret_cast<char*>(1);
    EXPECT_FALSE(CFilePath::FindFile(folder.Path().c_str(), "Plain.vst3", &found, false, nullptr));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(CFilePath::FindFile(folder.Path().c_str(), "NotABundle", &found, false, nullptr));
    EXPECT_FALSE(CFilePath::FindFile(folder.Path().c_str(), "amp.vst3", &found, false, nullptr)); // exact case

    // A bundle inside a bundle is found only when bundles are entered.
    EXPECT_FALSE(CFilePath::FindFile(folder.Path().c_str(), "Inner.vst3", &found, false, nullptr));
    EXPECT_TRUE(CFilePath::FindFile(folder.Path().c_str(), "Inner.vst3", &found, true, nullptr));
    EXPECT_EQ(Taken(found), folder / "Outer.bundle/Inner.vst3");

    // With a check, the check decides and the name is not compared.
    CAcceptName check("Amp.vst3");
    EXPECT_TRUE(CFilePath::FindFile(folder.Path().c_str(), "ignored", &found, false, &check));
    EXPECT_EQ(Taken(found), folder / "deep/er/Amp.vst3");
    // The accepting call was also the last one, so the search stopped at the match. The folder
    // arrives without the entry name.
    EXPECT_EQ(check.mLastFolder, folder / "deep/er");

    EXPECT_FALSE(CFilePath::FindFile((folder / "missing").c_str(), "Amp.vst3", &found, true, nullptr));
    EXPECT_EQ(found, nullptr);
}
