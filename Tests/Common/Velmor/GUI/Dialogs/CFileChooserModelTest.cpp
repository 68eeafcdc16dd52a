#include "Velmor/GUI/Dialogs/CFileChooserModel.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Velmor::GUI::Dialogs
{
namespace
{

std::string Names(const CFileChooserModel& model)
{
    std::string text;
    for (const CFileChooserModel::SEntry& entry : model.GetEntries())
        text += (text.empty() ? "" : " ") + entry.name + (entry.folder ? "/" : "");
    return text;
}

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
    model.Move(1);
    model.Move(1);
    EXPECT_EQ(model.GetName(), "B.PRESET");
    ASSERT_TRUE(model.Activate(path));
    EXPECT_EQ(path, tree.folder / "Presets/B.PRESET");

    // Enter on a folder opens it; up goes back.
    model.Select(0);
    EXPECT_FALSE(model.Activate(path));
    EXPECT_EQ(model.GetFolder(), tree.folder / "Presets/Old");
    EXPECT_EQ(Names(model), "");
    ASSERT_TRUE(model.GoUp());
    EXPECT_EQ(model.GetFolder(), tree.folder / "Presets");

    // A typed name that is no file of this folder, or a path, answers nothing when opening.
    model.SetName("missing.preset");
    EXPECT_FALSE(model.GetAnswer(path));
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
    EXPECT_EQ(saving.GetSelected(), 2); // the proposed file, listed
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
    choosing.Select(1);
    ASSERT_TRUE(choosing.GetAnswer(path));
    EXPECT_EQ(path, tree.folder / "Presets");

    SFileRequest missing;
    missing.folder = tree.folder / "nowhere";
    CFileChooserModel fallback(missing);
    EXPECT_EQ(fallback.GetFolder(), "/");
}

} // namespace
} // namespace Velmor::GUI::Dialogs
