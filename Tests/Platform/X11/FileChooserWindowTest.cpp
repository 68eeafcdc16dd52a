#include "X11TestDisplay.h"

#include "Velmor/GUI/Dialogs/CFileChooserWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Dialogs::CFileChooserWindow;
using GUI::Dialogs::SFileRequest;

TEST(X11FileChooserTest, ChoosesWithRealKeys)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    Velmor::Testing::CTemporaryFolder folder;
    folder.MakeFolder("Sub");
    for (const char* name : {"a.preset", "b.preset", "c.txt", "Sub/d.preset"})
        std::ofstream(folder / name) << "x";
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CFileChooserWindow chooser(backend);
    GUI::Dialogs::SetFileChooser(&chooser);
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    const auto key = [&](std::uint32_t keysym) { TypeKey(user, keysym); };
    struct CCase
    {
        const char* name;
        SFileRequest::EKind kind;
        std::vector<std::uint32_t> keys;
        bool answered;
        std::string path;
    };
    const std::vector<CCase> cases = {
        {"down twice skips the folder to the first file", SFileRequest::EKind::kOpen,
         {XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return}, true, folder / "a.preset"},
        {"into the folder and its file", SFileRequest::EKind::kOpen,
         {XKB_KEY_Down, XKB_KEY_Return, XKB_KEY_Down, XKB_KEY_Return}, true, folder / "Sub/d.preset"},
        {"a typed name saves with the default extension", SFileRequest::EKind::kSave,
         {XKB_KEY_BackSpace, XKB_KEY_x, XKB_KEY_Return}, true, folder / "x.preset"},
        {"escape cancels", SFileRequest::EKind::kOpen, {XKB_KEY_Escape}, false, ""},
    };
    for (const CCase& test : cases)
    {
        bool acted = false;
        CFunctionCommand step([&] {
            const xcb_window_t focused = GetOwnFocusedWindow(backend, user);
            if (acted || focused == 0)
                return;
            acted = true;
            if (test.kind == SFileRequest::EKind::kOpen && test.answered && test.keys.size() == 3)
                WriteScreenshot(user, focused, CFileChooserWindow::kWidth, CFileChooserWindow::kHeight, "file-chooser");
            for (std::uint32_t keysym : test.keys)
                key(keysym);
        });
        const int timer = loop.AddTimer(20, &step);
        std::string path;
        bool answered = false;
        if (test.kind == SFileRequest::EKind::kSave)
        {
            GUI::Dialogs::CFileSaveDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            dialog.SetInitialFile("y");
            dialog.SetDefaultExtension("preset");
            answered = dialog.DoModal(0, path);
        }
        else
        {
            GUI::Dialogs::CFileOpenDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            dialog.SetFileTypes("Presets", "*.preset");
            answered = dialog.DoModal(0, path);
        }
        loop.RemoveTimer(timer);
        EXPECT_TRUE(acted) << test.name;
        EXPECT_EQ(answered, test.answered) << test.name;
        EXPECT_EQ(path, test.path) << test.name;
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
    }
    GUI::Dialogs::SetFileChooser(nullptr);
    xcb_disconnect(user);
}

} // namespace
} // namespace Velmor::Platform::X11
