/*
 * Checks the open, save and folder dialogs without showing one: a scripted chooser, registered
 * through SetFileChooser, records the request a dialog builds and returns a prepared path. The
 * checks run both ways, from the setters to the request and from the chooser's path to what
 * DoModal hands back. The registered chooser is a global pointer, so the tests hold a scope object
 * that resets it.
 */
#include "Velmor/Views/Dialogs/CFileDialog.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Dialogs
{
namespace
{

/** Answers from a script and keeps what it was asked. */
class CScriptedChooser final : public IFileChooser
{
public:
    bool Choose(Private::BackendWindow, const SFileRequest& request, std::string& path) override
    {
        asked = request;
        // Written on a cancel too, so an empty path after a cancelled dialog can only come from
        // the dialog clearing it.
        path = answer;
        return !cancel;
    }
    SFileRequest asked;
    std::string answer;
    bool cancel = false;
};

// Has to be declared after the chooser it registers: it is then destroyed first, and the global
// pointer never outlives its target.
struct CChooserScope
{
    explicit CChooserScope(IFileChooser& chooser) { SetFileChooser(&chooser); }
    ~CChooserScope() { SetFileChooser(nullptr); }
};

TEST(FileDialogTest, DefaultExtensionsLookAtTheFileNameOnly)
{
    struct CCase
    {
        const char* chosen;
        const char* expected;
    };
    // The dot in v1.2 belongs to a folder, so Crunch still gets ".preset"; Crunch.xml keeps its
    // own extension; the leading dot of .hidden does not start one.
    const CCase cases[] = {
        {"/home/u/presets/v1.2/Crunch", "/home/u/presets/v1.2/Crunch.preset"},
        {"/home/u/presets/Crunch", "/home/u/presets/Crunch.preset"},
        {"/home/u/presets/Crunch.xml", "/home/u/presets/Crunch.xml"},
        {"/home/u/.config/Crunch", "/home/u/.config/Crunch.preset"},
        {"/home/u/.hidden", "/home/u/.hidden.preset"},
        {"Crunch", "Crunch.preset"},
    };
    CScriptedChooser chooser;
    CChooserScope scope(chooser);
    for (const CCase& test : cases)
    {
        CFileSaveDialog dialog;
        dialog.SetDefaultExtension("preset");
        chooser.answer = test.chosen;
        std::string path;
        ASSERT_TRUE(dialog.DoModal(0, path));
        EXPECT_EQ(path, test.expected);
    }
    // Without a default extension the chosen path comes back unchanged.
    CFileSaveDialog plain;
    chooser.answer = "/a/b";
    std::string path;
    ASSERT_TRUE(plain.DoModal(0, path));
    EXPECT_EQ(path, "/a/b");
}

TEST(FileDialogTest, RequestsAndCancels)
{
    CScriptedChooser chooser;
    CChooserScope scope(chooser);
    CFileOpenDialog dialog;
    dialog.SetTitle("Load");
    dialog.SetFileTypes("Sounds", "*.wav;*.aif");
    // A second call adds to the types of the first, and the request carries them without "*.".
    dialog.SetFileTypes("More", "*.flac");
    dialog.SetInitialDirectory("/start/");
    dialog.SetInitialFile("/other/folder/./take.wav");
    dialog.SetOpenBundles(false);
    chooser.answer = "/x.wav";
    std::string path;
    ASSERT_TRUE(dialog.DoModal(0, path));
    EXPECT_EQ(chooser.asked.kind, SFileRequest::EKind::kOpen);
    EXPECT_EQ(chooser.asked.title, "Load");
    EXPECT_EQ(chooser.asked.types, (std::vector<std::string>{"wav", "aif", "flac"}));
    // A full start file path overrides the start folder.
    EXPECT_EQ(chooser.asked.folder, "/other/folder/");
    EXPECT_EQ(chooser.asked.file, "take.wav");
    EXPECT_FALSE(chooser.asked.openBundles);

    // A bare "*" lets every file through, so the whole list becomes empty, including the types set
    // earlier.
    dialog.SetFileTypes("All", "*.wav;*");
    EXPECT_TRUE(dialog.GetFileTypes().empty());

    chooser.cancel = true;
    path = "left over";
    EXPECT_FALSE(dialog.DoModal(0, path));
    EXPECT_TRUE(path.empty());

    CFolderSelectDialog folders;
    // Both trailing slashes go for a folder request, while the file request above keeps one.
    folders.SetInitialDirectory("/music//");
    chooser.cancel = false;
    chooser.answer = "/music/new";
    ASSERT_TRUE(folders.DoModal(0, path));
    EXPECT_EQ(path, "/music/new");
    EXPECT_EQ(chooser.asked.kind, SFileRequest::EKind::kFolder);
    EXPECT_EQ(chooser.asked.folder, "/music");
    // With no chooser registered DoModal reports false, the same as a cancel.
    SetFileChooser(nullptr);
    EXPECT_FALSE(folders.DoModal(0, path));
}

} // namespace
} // namespace Velmor::GUI::Dialogs
