/*
 * Exercises the model behind a file chooser against a real temporary folder tree. A request goes
 * into the constructor, later calls change the folder, the selection or the typed name, and
 * GetAnswer or Activate returns true only once there is a path to hand back. The cases cover
 * opening, saving, picking a folder and moving between places and parent folders. The last test
 * covers the process-wide list of places, which has to be cleared again after use.
 */
#include "Velmor/Views/Dialogs/CFileChooserModel.h"

#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{
namespace
{

// Flattens the entries into one string in list order, so that a single comparison checks order,
// filter and folder flag together: a folder Old and a file a.preset give "Old/ a.preset".
std::string Names(const CFileChooserModel& model)
{
    std::string text;
    for (const CFileChooserModel::SEntry& entry : model.GetEntries())
        text += (text.empty() ? "" : " ") + entry.name + (entry.folder ? "/" : "");
    return text;
}

// The files are picked for the filter: B.PRESET differs in case, notes.txt has another extension,
// and .hidden.preset has the wanted one, so only its leading dot can keep it out of a listing.
struct CTree
{
    CTree()
    {
        folder.MakeFolder("Presets/Old");
        folder.MakeFolder("Cabinets");
        for (const char* name : {"Presets/a.preset", "Presets/B.PRESET", "Presets/notes.txt", "Presets/.hidden.preset"})
            std::ofstream(folder / name) << "x";
    }
    Testing::CTemporaryFolder folder;
};

TEST(FileChooserModelTest, ListsFiltersAndAnswers)
{
    CTree tree;
    SFileRequest request;
    request.kind = SFileRequest::EKind::kOpen;
    request.folder = tree.folder / "Presets";
    request.types = {"preset"};
    CFileChooserModel model(request);
    EXPECT_EQ(Names(model), "Old/ B.PRESET a.preset"); // folders first; the case of the extension does not count
    std::string path;
    EXPECT_FALSE(model.GetAnswer(path)); // nothing chosen yet
    // With nothing selected the first step lands on index 0, the folder Old, and the second on
    // index 1, B.PRESET.
    model.Move(1);
    model.Move(1);
    EXPECT_EQ(model.GetName(), "B.PRESET");
    ASSERT_TRUE(model.Activate(path));
    EXPECT_EQ(path, tree.folder / "Presets/B.PRESET");

    // Enter on a folder opens it; up goes back.
    model.Select(0);
    // False means that there is no answer yet, not that the call failed: the model has moved into
    // Old, and path is not to be used.
    EXPECT_FALSE(model.Activate(path));
    EXPECT_EQ(model.GetFolder(), tree.folder / "Presets/Old");
    EXPECT_EQ(Names(model), "");
    ASSERT_TRUE(model.GoUp());
    EXPECT_EQ(model.GetFolder(), tree.folder / "Presets");

    // A typed name that is no file of this folder, or a path, answers nothing when opening.
    model.SetName("missing.preset");
    EXPECT_FALSE(model.GetAnswer(path));
    // Cabinets does exist one level up, so the refusal comes from the name being a path and not
    // from a missing target.
    model.SetName("../Cabinets");
    EXPECT_FALSE(model.GetAnswer(path));
}

TEST(FileChooserModelTest, SaveAndFolderRequests)
{
    CTree tree;
    SFileRequest save;
    save.kind = SFileRequest::EKind::kSave;
    save.folder = tree.folder / "Presets";
    save.file = "a.preset";
    CFileChooserModel saving(save);
    // Old is 0, B.PRESET is 1 and a.preset is 2: the selection follows the request's file name
    // without any call to Select.
    EXPECT_EQ(saving.GetSelected(), 2); // the proposed file, listed
    // Saving accepts a name that no file has yet, unlike opening. The model adds no extension to
    // it.
    saving.SetName("New Crunch");
    std::string path;
    ASSERT_TRUE(saving.GetAnswer(path));
    EXPECT_EQ(path, tree.folder / "Presets/New Crunch");
    // A typed name stays when a folder is selected: Enter saves into the current folder.
    saving.Select(0);
    ASSERT_TRUE(saving.Activate(path));
    EXPECT_EQ(path, tree.folder / "Presets/New Crunch");

    SFileRequest folders;
    folders.kind = SFileRequest::EKind::kFolder;
    folders.folder = tree.folder.Path();
    CFileChooserModel choosing(folders);
    EXPECT_EQ(Names(choosing), "Cabinets/ Presets/");
    // For a folder request the selected folder is itself the answer; it does not have to be
    // entered first.
    choosing.Select(1);
    ASSERT_TRUE(choosing.GetAnswer(path));
    EXPECT_EQ(path, tree.folder / "Presets");

    SFileRequest missing;
    // A start folder that does not exist falls back to the root folder, so the model still has a
    // folder to list.
    missing.folder = tree.folder / "nowhere";
    CFileChooserModel fallback(missing);
    EXPECT_EQ(fallback.GetFolder(), "/");
}

TEST(FileChooserModelTest, PlacesAndTheParentFolder)
{
    CTree tree;
    SFileRequest request;
    request.folder = tree.folder / "Presets/Old";
    request.places = {{"Cabinets", tree.folder / "Cabinets"}, {"Presets", tree.folder / "Presets/"}};
    CFileChooserModel model(request);
    EXPECT_TRUE(model.HasParent());
    // Presets/Old lies below a place but equals none, and -1 stands for no current place.
    EXPECT_EQ(model.GetCurrentPlace(), -1);
    ASSERT_TRUE(model.OpenPlace(1));
    EXPECT_EQ(model.GetFolder(), tree.folder / "Presets");
    EXPECT_EQ(model.GetCurrentPlace(), 1); // a place with a trailing '/' is the same folder
    ASSERT_TRUE(model.OpenPlace(0));
    EXPECT_EQ(model.GetCurrentPlace(), 0);
    // Index 2 is one past the last of the two places. Both refused calls must leave the model in
    // Cabinets, which the check of the folder below confirms.
    EXPECT_FALSE(model.OpenPlace(2));
    EXPECT_FALSE(model.OpenPlace(-1));
    EXPECT_EQ(model.GetFolder(), tree.folder / "Cabinets");
    ASSERT_TRUE(model.GoUp());
    EXPECT_EQ(model.GetFolder(), tree.folder.Path());
    ASSERT_TRUE(model.OpenFolder("/"));
    EXPECT_FALSE(model.HasParent());
}

TEST(FileChooserModelTest, EveryDialogOffersHomeAndDocumentsThenTheProductsPlaces)
{
    CTree tree;
    tree.folder.MakeFolder("home/Documents");
    const Testing::CHomeFolderScope home(tree.folder / "home");
    // Of these four only Presets survives: nowhere does not exist, "Also home" repeats the folder
    // already listed as Home, and the last one has no folder.
    SetFileChooserPlaces({{"Presets", tree.folder / "Presets/"},
                          {"Missing", tree.folder / "nowhere"},
                          {"Also home", tree.folder / "home"},
                          {"Empty", ""}});
    const std::vector<SFilePlace> places = GetFileChooserPlaces();
    // The result above is a copy, so the global list can be emptied at once; otherwise these
    // places would reach later tests in the same process.
    SetFileChooserPlaces({});
    std::string listed;
    for (const SFilePlace& place : places)
        listed += place.name + "=" + place.folder + ";";
    // Folders that are missing, or listed already, are left out.
    EXPECT_EQ(listed, "Home=" + (tree.folder / "home") + ";Documents=" + (tree.folder / "home/Documents") +
                          ";Presets=" + (tree.folder / "Presets") + ";");
}

} // namespace
} // namespace Velmor::GUI::Dialogs
