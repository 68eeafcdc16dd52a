/*
 * Runs the ScanDirectory action from model text over a small tree of files and compares the
 * collections it fills with exact, ordered listings. Scan() builds a fresh model for each case,
 * executes the action and passes on to Values(), which joins one field of the items. The other
 * tests load their own model text for a directory string, the folder limits, load errors and
 * threaded runs. In a threaded run the listing reaches the collection only when the queued invoker
 * is run, so that test waits for a post before it calls RunAll.
 */
#include "../ModelFileFixture.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/ModelActions/ModelActions.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

#include <filesystem>
#include <fstream>

namespace Velmor::AppEngine::ModelActions
{
namespace
{

using DataModel::ICaptureString;

class ScanDirectoryTest : public Testing::CModelFileTest
{
protected:
    // The names cover the edge cases of sorting and filtering: Kick.wav and kick.aif differ in
    // case, Snare.WAV has its type in capitals, noext has no type, a.b.wav has two dots, and y.wav
    // lies two folders below its root.
    void SetUp() override
    {
        for (const char* file : {"r1/b.wav", "r1/a.wav", "r1/sub/c.wav", "r1/sub/kick.aif", "r1/Kick.wav",
                                 "r2/Snare.WAV", "r1/noext", "r1/a.b.wav", "r2/z.txt", "r2/deep/x/y.wav"})
        {
            const std::filesystem::path path = mFolder / file;
            // Opening a stream creates no folders, so the parent must exist first; one that is
            // already there is no error.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
    }
    // Files and folders share this one template, so Values() can read either collection, and F can
    // take both kinds at once.
    static std::string Items(const char* id)
    {
        return std::string("<COLLECTION id='") + id +
               "'><STRING id='$item_id$.name'/><STRING id='$item_id$.path'/>"
               "<STRING id='$item_id$.relative_path'/>"
               "<STRING id='$item_id$.absolute_path'/></COLLECTION>";
    }
    /** Loads the collections and the action, runs it and answers the collection's field values. */
    std::string Scan(const std::string& attributes, const char* field = "relative_path", const char* id = "F")
    {
        model.Clear();
        log.Clear();
        // The action's connection succeeds only with a files collection.
        const bool withFiles = attributes.find("files_collection_id") != std::string::npos;
        // A load that answers false still leaves the action in the model. The case with only
        // dirs_collection_id relies on this: it goes on to Execute and expects its folders listed.
        EXPECT_EQ(Load(Items("F") + Items("D") + "<ACTION type='ScanDirectory' id='scan' root_path='" + mFolder.Path() +
                       "/r1;" + mFolder.Path() + "/r2' " + attributes + "/>"),
                  withFiles)
            << Log();
        Find<DataModel::Objects::IConstAction>("scan")->Execute();
        return Values(id, field);
    }
    // A field that can't be found is written as "?", so a gap in an item shows up in the
    // comparison instead of passing for an empty value.
    std::string Values(const char* id, const char* field)
    {
        std::string text;
        const int count = Find<DataModel::ICollection>(id)->GetCount();
        for (int i = 0; i < count; ++i)
        {
            auto* string = Find<ICaptureString>(std::string(id) + "[" + std::to_string(i) + "]." + field);
            text += (text.empty() ? "" : " ") + std::string(string != nullptr ? string->GetValue() : "?");
        }
        return text;
    }
};

TEST_F(ScanDirectoryTest, ListsAndFiltersEntries)
{
    // The order follows the name without its type: a.wav comes before a.b.wav because "a" is less
    // than "a.b", though the full names would sort the other way. Capitals come first, hence Kick
    // before a. In a recursive listing a folder is sorted among the files and its content follows
    // it directly, as in "noext sub sub/c.wav". The last row shows that 'TRUE' doesn't switch
    // recursion on.
    const struct
    {
        const char* attributes;
        const char* field;
        const char* id;
        const char* values;
    } cases[] = {
        // Each folder sorted by base name, the first root's entries first.
        {"files_collection_id='F'", "relative_path", "F", "Kick.wav a.wav a.b.wav b.wav noext Snare.WAV z.txt"},
        {"files_collection_id='F'", "name", "F", "Kick a a.b b noext Snare z"},
        {"files_collection_id='F' file_extensions='true'", "name", "F",
         "Kick.wav a.wav a.b.wav b.wav noext Snare.WAV z.txt"},
        // Types compare with case; a file without '.' has no type.
        {"files_collection_id='F' recursive='true' file_types='*.wav;*.aif'", "relative_path", "F",
         "Kick.wav a.wav a.b.wav b.wav sub/c.wav sub/kick.aif deep/x/y.wav"},
        {"files_collection_id='F' file_types='*.*'", "relative_path", "F",
         "Kick.wav a.wav a.b.wav b.wav noext Snare.WAV z.txt"},
        // Wildcards ignore case and span folders.
        {"files_collection_id='F' recursive='true' wildcards='*kick*'", "relative_path", "F", "Kick.wav sub/kick.aif"},
        {"files_collection_id='F' dirs_collection_id='F' recursive='true'", "relative_path", "F",
         "Kick.wav a.wav a.b.wav b.wav noext sub sub/c.wav sub/kick.aif Snare.WAV deep deep/x deep/x/y.wav z.txt"},
        {"files_collection_id='F' dirs_collection_id='D' recursive='true'", "relative_path", "D", "sub deep deep/x"},
        {"dirs_collection_id='D' recursive='true'", "relative_path", "D", "sub deep deep/x"},
        {"files_collection_id='F' recursive='TRUE'", "path", "F", "Kick.wav a.wav a.b.wav b.wav noext Snare.WAV z.txt"},
    };
    for (const auto& c : cases)
    {
        // All rows share one assertion, so the trace tells which one failed.
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(Scan(c.attributes, c.field, c.id), c.values);
    }
    Scan("files_collection_id='F' recursive='true' file_types='*.txt'", "absolute_path");
    EXPECT_EQ(Values("F", "absolute_path"), mFolder.Path() + "/r2/z.txt");
}

TEST_F(ScanDirectoryTest, ADirectoryStringRelativeToARootIsFoundThere)
{
    // The folder deep exists only below r2, so the search has to go past the first root to find
    // it.
    ASSERT_TRUE(Load(Items("F") +
                     "<STRING id='dir' default='deep'/><ACTION type='ScanDirectory' id='scan' "
                     "recursive='true' directory_string_id='dir' files_collection_id='F' root_path='" +
                     mFolder.Path() + "/r1;" + mFolder.Path() + "/r2'/>"))
        << Log();
    Find<DataModel::Objects::IConstAction>("scan")->Execute();
    // The two fields count from different places: relative_path from the scanned folder, path from
    // the root that holds it.
    EXPECT_EQ(Values("F", "relative_path"), "x/y.wav");
    EXPECT_EQ(Values("F", "path"), "deep/x/y.wav");
}

/** A folder a script or a root names outside the package and user data folders is not listed
    (logged once with its path), and a link inside that leaves them is left out of a listing,
    beside its twin link that stays inside. */
TEST_F(ScanDirectoryTest, ListsOnlyInsideTheAllowedFolders)
{
    Velmor::Testing::CTemporaryFolder outside;
    std::ofstream(outside / "secret.txt") << "x";
    std::filesystem::create_symlink(outside / "secret.txt", mFolder / "r2/leak.txt");
    // The filter goes by the link's own name, so near.txt passes *.txt although it points to a
    // .wav file. It leads into another folder, but one still inside mFolder.
    std::filesystem::create_symlink(mFolder / "r1/a.wav", mFolder / "r2/near.txt");
    // A link dropped from a listing isn't a refused folder: the last row expects leak to be absent
    // and yet no folder warning.
    const struct
    {
        std::string directory;
        std::string listed;
        bool refused;
    } cases[] = {
        {outside.Path(), "", true},
        {mFolder / "r2/../../" + std::filesystem::path(outside.Path()).filename().string(), "", true},
        {"/etc", "", true},
        {mFolder / "r2", "near z", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.directory);
        model.Clear();
        log.Clear();
        ASSERT_TRUE(Load(Items("F") +
                         "<STRING id='dir'/><ACTION type='ScanDirectory' id='scan' directory_string_id='dir' "
                         "files_collection_id='F' file_types='*.txt'/>"))
            << Log();
        // The action has no root_path here, so the absolute path in this string alone decides what
        // is scanned.
        Find<ICaptureString>("dir")->SetValue(test.directory.c_str());
        auto& scan = *Find<DataModel::Objects::IConstAction>("scan");
        scan.Execute();
        scan.Execute();
        EXPECT_EQ(Values("F", "name"), test.listed);
        // The warning names the folder with ".." resolved by text alone: a path of the form
        // T/r2/../../X is logged as X beside T.
        const std::string warning = "Warning: ScanDirectory refused folder '" +
                                    std::filesystem::path(test.directory).lexically_normal().string() + "'";
        const std::size_t at = Log().find(warning);
        EXPECT_EQ(at != std::string::npos, test.refused) << Log();
        if (at != std::string::npos)
            EXPECT_EQ(Log().find(warning, at + 1), std::string::npos) << Log(); // once
    }
}

TEST_F(ScanDirectoryTest, MissingObjectsAreReported)
{
    model.Clear();
    // One load has to report both mistakes: p exists but is a parameter where a string is needed,
    // and nope doesn't exist at all.
    EXPECT_FALSE(Load("<STRING id='w'/><PARAM id='p'/><ACTION type='ScanDirectory' id='scan' "
                      "files_collection_id='nope' wildcards_string_id='p'/>"));
    EXPECT_NE(Log().find("E:p: Unknown string identifier (wrong object type)."), std::string::npos) << Log();
    EXPECT_NE(Log().find("E:nope: Unknown identifier (object does not exist)."), std::string::npos) << Log();
}

TEST_F(ScanDirectoryTest, ThreadedScansPublishOnTheModelThreadOnce)
{
    ASSERT_TRUE(Load(Items("F") +
                     "<STRING id='w' default='*.txt'/><ACTION type='ScanDirectory' id='scan' "
                     "threaded='true' wildcards_string_id='w' files_collection_id='F' root_path='" +
                     mFolder.Path() + "/r1;" + mFolder.Path() + "/r2'/>"))
        << Log();
    auto& scan = *Find<DataModel::Objects::IConstAction>("scan");
    scan.Execute();
    // The wait ends when the scan has queued its publication. Nothing has run it yet, so the
    // collection must still be empty.
    ASSERT_TRUE(invoker.WaitForPost());
    EXPECT_EQ(Find<DataModel::ICollection>("F")->GetCount(), 0); // nothing written off the model thread
    // Changed while the first publication is still queued, so the two scans have different
    // results: z.txt for the first and the .wav files for the second.
    Find<ICaptureString>("w")->SetValue("*.wav");
    scan.Execute();
    // Both publications arrive; each brings its own scan's entries, whole.
    while (invoker.Pending() < 2)
        ASSERT_TRUE(invoker.WaitForPost());
    // Both publications run here, on the test's own thread. The second listing must replace the
    // first completely, so z.txt may not remain.
    invoker.RunAll();
    EXPECT_EQ(Values("F", "relative_path"), "Kick.wav a.wav a.b.wav b.wav Snare.WAV");

    // A publication still queued when the model goes writes nothing.
    scan.Execute();
    while (invoker.Pending() < 1)
        ASSERT_TRUE(invoker.WaitForPost());
    // The scan reference points into the model and must not be used after this. There is nothing
    // left to compare; the queued publication just has to run without reaching for the objects
    // that are gone.
    model.Clear();
    invoker.RunAll();
}

} // namespace
} // namespace Velmor::AppEngine::ModelActions
