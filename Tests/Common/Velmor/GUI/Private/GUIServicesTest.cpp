/*
 * Checks the lookups of cursor names and system colours, and shows message boxes on a backend
 * without a display. An answer is scripted before a box opens, and the boxes the backend recorded
 * are read back to see how title, text, buttons and kind arrived.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/Private/GUIServices.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Private
{
namespace
{

TEST(GUIServicesTest, CursorKindsAndNames)
{
    // The kinds 14 and -1 answer the normal cursor's name, so a kind without a name of its own
    // still gives a usable string and not null.
    struct
    {
        int kind;
        const char* name;
    } const cases[] = {{0, "system::normal"}, {1, "system::hand"}, {12, "system::Ibeam"}, {13, "system::open_hand"},
                       {14, "system::normal"}, {-1, "system::normal"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetSystemCursorName(c.kind), c.name) << c.kind;
    EXPECT_EQ(FindSystemCursor("system::size_v"), 7);
    EXPECT_EQ(FindSystemCursor("system::ibeam"), -1) << "names compare exactly";
    EXPECT_EQ(FindSystemCursor(nullptr), -1);
    EXPECT_EQ(GetSystemColor(4), 0u);
}

TEST(GUIServicesTest, MessageBoxesReachTheBackendAndAnswerAButtonIndex)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CMessageBoxInfo info;
    info.message = "Save preset?";
    info.informative = nullptr;
    info.buttons[0] = "Save";
    info.buttons[1] = nullptr;
    // The count is cut to four, and labels that are null or not set here arrive as empty strings.
    info.buttonCount = 7; // at most four are shown
    info.kind = 3;
    backend.ScriptMessageBoxAnswer(1);
    EXPECT_EQ(ShowMessageBox(backend, info), 1);
    const SBackendMessageBox& shown = backend.GetShownMessageBoxes().back();
    EXPECT_EQ(shown.title, "Save preset?");
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Save", "", "", ""}));
    EXPECT_EQ(shown.kind, 3);
    // One scripted answer serves one box. This second box finds none left and reports -1.
    EXPECT_EQ(ShowMessageBox(backend, info), -1) << "closed without an answer";

    info.buttonCount = 0;
    info.timeoutSeconds = 2;
    backend.ScriptMessageBoxAnswer(0);
    EXPECT_EQ(ShowMessageBox(backend, info), 0);
    EXPECT_EQ(ShowMessageBox(backend, info), -1) << "timed out";
    EXPECT_EQ(backend.GetShownMessageBoxes().back().timeoutSeconds, 2);

    ShowErrorMessage(backend, "File not found", "Load");
    EXPECT_EQ(backend.GetShownMessageBoxes().back().kind, 2);
    EXPECT_EQ(backend.GetShownMessageBoxes().back().title, "Load");
    EXPECT_EQ(backend.GetShownMessageBoxes().back().text, "File not found");
}

} // namespace
} // namespace Velmor::GUI::Private
