/*
 * Runs the dialog actions of a model built from text, with a scripted chooser in place of real
 * dialogs. An action turns its attributes and the current strings into a request, and the
 * chooser's answer flows back into the path, name, root index and result objects. The object
 * dialogs also write or read the chosen file, so their result tells what happened to the file and
 * not just whether a path was chosen. A failed save shows up in the message boxes that the
 * headless backend records.
 */
#include "GUIActionsFixture.h"

#include <filesystem>
#include <fstream>

namespace Velmor::AppEngine::GUIActions
{
namespace
{

namespace fs = std::filesystem;
using GUI::Dialogs::SFileRequest;

class DialogActionsTest : public Testing::CGUIActionTest
{
protected:
    // Makes B and D but not A, the first root folder, so that a relative path has to be looked up
    // in the second.
    DialogActionsTest()
    {
        fs::create_directories(mFolder / "B/sub");
        fs::create_directories(mFolder / "D");
    }
    // root and result start at -1, a value that neither a cancel (0) nor a success (1) writes, so
    // an untouched parameter can be told from a written one.
    static constexpr const char* kObjects = "<STRING id='path'/><STRING id='name'/><PARAM id='root' min='-1' max='9' "
                                            "default='-1'/><PARAM id='result' min='-1' max='9' default='-1'/>"
                                            "<PARAM id='p' max='9' default='3'/>";
    // The division binds tighter than the plus, so this joins two full paths with ';' into one
    // list.
    std::string Roots() { return mFolder / "A;" + mFolder / "B"; }
};

/** What each dialog asks the chooser, and what its answer writes back. */
TEST_F(DialogActionsTest, DialogsAskWithTheirTitleTypesAndStartAndWriteBackTheAnswer)
{
    // One row runs in the order of its fields: before fills the strings, asked is the request
    // expected from them, answer is what the chooser returns, and check looks at what was written
    // back.
    struct CCase
    {
        const char* name;
        std::string action;
        std::function<void(DialogActionsTest&)> before;
        SFileRequest asked;
        std::string answer;
        std::function<void(DialogActionsTest&)> check;
    };
    const std::string sub = mFolder / "B/sub/";
    const std::vector<CCase> cases = {
        {"open: a relative start file found in the second root folder",
         "type='DisplayFileOpenDialog' title='Open Sample' file_types='*.wav;*.aif' file_path_string_id='path' "
         "file_name_string_id='name' root_path_index_param_id='root' result_param_id='result' root_path='" + Roots() + "'",
         [](DialogActionsTest& t) { t.Find<DataModel::ICaptureString>("path")->SetValue("sub/a.wav"); },
         {SFileRequest::EKind::kOpen, "Open Sample", sub, "a.wav", {"wav", "aif"}, true},
         mFolder / "B/sub/b.wav",
         [&](DialogActionsTest& t) {
             // Root indexes count from 0, so a file below B, the second of the two roots, gives 1.
             // The name string gets the file name without its extension.
             EXPECT_EQ(t.Value("root"), 1);
             EXPECT_EQ(t.Text("path"), mFolder / "B/sub/b.wav");
             EXPECT_EQ(t.Text("name"), "b");
             EXPECT_EQ(t.Value("result"), 1);
         }},
        {"save: a proposed name in the default folder, the first type its extension",
         "type='DisplayFileSaveDialog' title='Save' file_types='*.preset;*.xml' file_path_string_id='path' "
         "file_name_string_id='name' default_path='" + (mFolder / "D") + "' open_bundles='0'",
         [](DialogActionsTest& t) { t.Find<DataModel::ICaptureString>("name")->SetValue("take"); },
         {SFileRequest::EKind::kSave, "Save", mFolder / "D/", "take", {"preset", "xml"}, false},
         mFolder / "D/mine",
         [&](DialogActionsTest& t) {
             // The chooser returned "mine" without an extension; the first file type supplies
             // ".preset" for the path, while the name string stays without it.
             EXPECT_EQ(t.Text("path"), mFolder / "D/mine.preset");
             EXPECT_EQ(t.Text("name"), "mine");
         }},
        {"open without a file path string: neither default path nor roots choose the start",
         "type='DisplayFileOpenDialog' default_path='" + (mFolder / "D") + "' root_path='" + Roots() + "'",
         [](DialogActionsTest&) {},
         {SFileRequest::EKind::kOpen, "", "", "", {}, true},
         "/x/y.wav",
         [](DialogActionsTest&) {}},
        {"folder: a relative start folder found in the roots",
         "type='DisplayFolderSelectDialog' file_path_string_id='path' root_path='" + Roots() + "'",
         [](DialogActionsTest& t) { t.Find<DataModel::ICaptureString>("path")->SetValue("sub"); },
         {SFileRequest::EKind::kFolder, "", mFolder / "B/sub", "", {}, true},
         mFolder / "D",
         [&](DialogActionsTest& t) { EXPECT_EQ(t.Text("path"), mFolder / "D"); }},
    };
    for (const CCase& test : cases)
    {
        // Each row loads the same ids again, so the objects of the row before have to go first.
        model.Clear();
        ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION id='dialog' " + test.action + "/>")) << test.name << Log();
        test.before(*this);
        // Emptied just before the run, so that exactly one request afterwards proves that the
        // action opened one dialog.
        chooser.asked.clear();
        chooser.answer = test.answer;
        Run("dialog");
        ASSERT_EQ(chooser.asked.size(), 1u) << test.name;
        const SFileRequest& asked = chooser.asked[0];
        EXPECT_EQ(asked.kind, test.asked.kind) << test.name;
        EXPECT_EQ(asked.title, test.asked.title) << test.name;
        EXPECT_EQ(asked.folder, test.asked.folder) << test.name;
        EXPECT_EQ(asked.file, test.asked.file) << test.name;
        EXPECT_EQ(asked.types, test.asked.types) << test.name;
        EXPECT_EQ(asked.openBundles, test.asked.openBundles) << test.name;
        test.check(*this);
    }
}

TEST_F(DialogActionsTest, CancellingAnyDialogWritesZeroAndChangesNothingElse)
{
    chooser.cancel = true;
    for (const char* type : {"DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayObjectLoadDialog",
                             "DisplayObjectSaveDialog"})
    {
        model.Clear();
        ASSERT_TRUE(Load(std::string(kObjects) + "<ACTION id='dialog' type='" + type +
                         "' object_id='p' file_path_string_id='path' result_param_id='result'/>"))
            << type << Log();
        // Set to a value of its own, so that both an emptied and an overwritten path would show.
        Find<DataModel::ICaptureString>("path")->SetValue("kept");
        Run("dialog");
        // The parameter starts at -1, so 0 has been written by the action. The path and p, still
        // at its default 3, must not move.
        EXPECT_EQ(Value("result"), 0) << type;
        EXPECT_EQ(Text("path"), "kept") << type;
        EXPECT_EQ(Value("p"), 3) << type;
    }
    // Cancelling is a normal outcome and shows no error box for any of the four types.
    EXPECT_EQ(Boxes(), "");
}

/** The object dialogs' result is what happened to the file: a save that wrote nothing is no
    success, and says so. */
TEST_F(DialogActionsTest, ObjectDialogsSaveAndLoadTheChosenFileAndReportAFailedSave)
{
    ASSERT_TRUE(Load(std::string(kObjects) +
                     "<ACTION id='save' type='DisplayObjectSaveDialog' object_id='p' file_types='*.gain' "
                     "result_param_id='result'/><ACTION id='load' type='DisplayObjectLoadDialog' object_id='p' "
                     "result_param_id='result' title='Load Gain'/>"))
        << Log();
    // The value 8 is neither the default 3 nor the 0 set before loading, so finding it again later
    // proves that it went through the file.
    Find<DataModel::ICaptureParam>("p")->SetValue(8);
    // Chosen without an extension; the save adds ".gain" from its file types, as the existence
    // check shows.
    chooser.answer = mFolder / "D/x";
    Run("save");
    EXPECT_EQ(Value("result"), 1);
    EXPECT_TRUE(fs::exists(mFolder / "D/x.gain"));

    Find<DataModel::ICaptureParam>("p")->SetValue(0);
    chooser.answer = mFolder / "D/x.gain";
    Run("load");
    EXPECT_EQ(Value("result"), 1);
    EXPECT_EQ(Value("p"), 8);
    EXPECT_EQ(chooser.asked.back().title, "Load Gain");

    // The folder does not exist, so writing fails although the chooser did return a path. The
    // result was 1 after the load, so the 0 is written by this save.
    chooser.answer = mFolder / "missing/y";
    Run("save");
    EXPECT_EQ(Value("result"), 0);
    // Boxes holds everything shown since the test began, so this also proves that the earlier save
    // and load showed nothing.
    EXPECT_EQ(Boxes(), "Save File Error: Could not save data to file.");
}

// The object load dialog names the file it loaded, without its extension; a file it could not
// load leaves the name as it was.
TEST_F(DialogActionsTest, TheObjectLoadDialogNamesTheFileItLoaded)
{
    ASSERT_TRUE(Load(std::string(kObjects) +
                     "<ACTION id='save' type='DisplayObjectSaveDialog' object_id='p' file_types='*.gain'/>"
                     "<ACTION id='load' type='DisplayObjectLoadDialog' object_id='p' file_name_string_id='name'/>"))
        << Log();
    // A name with a space, saved as "warm room.gain" and expected back whole, with just the
    // extension cut off.
    chooser.answer = mFolder / "D/warm room";
    Run("save");
    chooser.answer = mFolder / "D/warm room.gain";
    Run("load");
    EXPECT_EQ(Text("name"), "warm room");

    // This file exists and can be opened, so the load fails on its content. The name string must
    // keep the one from the load before.
    std::ofstream(mFolder / "D/broken.gain") << "not an object";
    chooser.answer = mFolder / "D/broken.gain";
    Run("load");
    EXPECT_EQ(Text("name"), "warm room");
}

} // namespace
} // namespace Velmor::AppEngine::GUIActions
