/*
 * Checks which items the editor's main menu gets, what the About box says, and that links without
 * an address open nothing. CMainMenuFixture holds what FillMainMenu reads; a test changes parts of
 * it, fills a menu and compares the lines of DumpMenu, where two spaces stand for one submenu
 * level, [x] for a check mark and (off) for a disabled item. Chosen items end in CHandler, which
 * records them. The About box is first composed as text, then shown through the backend, and last
 * run as a drawn window that a posted Escape key closes.
 */
#include "Velmor/Audio/Plugin/SkinGUI/MainMenu.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;
using Lines = std::vector<std::string>;

// Records the menu's commands as strings in the order they arrive. SelectSkin adds its path, so a
// test sees both the command and the file it was given.
class CHandler final : public IMainMenuHandler
{
public:
    void SelectSkin(const std::string& path) override { calls.push_back("skin " + path); }
    void LoadSkinFile() override { calls.push_back("load skin"); }
    void UseGlobalSkin() override { calls.push_back("use global"); }
    void SaveAsGlobalSkin() override { calls.push_back("save global"); }
    void OpenPresetSettings() override { calls.push_back("preset settings"); }
    void OpenGlobalSettings() override { calls.push_back("global settings"); }
    void ShowAbout() override { calls.push_back("about"); }
    void OpenManual() override { calls.push_back("manual"); }
    void OpenLegalInformation() override { calls.push_back("legal"); }
    std::vector<std::string> calls;
};

// Owns everything one menu is built from. Members are destroyed in reverse order, so presetsEditor
// goes before the connections, the host, the presets and the backend it works with.
struct CMainMenuFixture
{
    CMainMenuFixture() { connections.Edit().dataPath = &folders; }
    // Builds a new menu from the members as they are now, so a setup has to be finished before
    // this call.
    Lines Menu()
    {
        GUI::CPopupMenu menu;
        // presetsEditor is null until WithPresets has run, and the menu then has no Presets
        // submenu.
        FillMainMenu(menu, connections, presetsEditor.get(), handler, state, links);
        return DumpMenu(menu);
    }
    void WithPresets()
    {
        // The manager is set first because the CEditorPresets is constructed from these same
        // connections.
        connections.Edit().presetsManager = &presets;
        presetsEditor = std::make_unique<CEditorPresets>(connections, host, backend, nullptr);
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CFolders folders;
    CPresets presets;
    CHost host;
    CGUIConnections connections;
    std::unique_ptr<CEditorPresets> presetsEditor;
    CHandler handler;
    SMainMenuState state;
    SEditorLinks links;
    // The vendor counts here: with a website this one gets the update item, and after SetVendor
    // with another name it does not.
    DSP::CFilterProductInfo product{"Tarnwick Audio", "Kordrax", "1.2"};
};

TEST(EditorMainMenuTest, ItemsFollowTheOptionsAndTheFilesPresent)
{
    struct
    {
        const char* name;
        std::function<void(CMainMenuFixture&)> setup;
        // The whole menu is compared. Separators are lines too, so a leading "-" or two in a row
        // must match as well.
        Lines expected;
    } const cases[] = {
        {"no presets, no skin choice, no files", [](CMainMenuFixture& f) { f.connections.Edit().options.skinChoiceOffered = false; },
         {"-", "Preset Settings...", "Global Settings...", "-", "About"}},
        {"presets and an empty skin choice",
         [](CMainMenuFixture& f) { f.WithPresets(); },
         {"Presets", "  (None) (off)", "  -", "-", "Preset Skin", "  Use Global Skin", "  Load...", "  -",
          "  Save As Global Skin", "-", "-", "Preset Settings...", "Global Settings...", "-", "About"}},
        {"the global skin in use: checked, and saving as global is off",
         [](CMainMenuFixture& f) { f.state.useGlobalSkin = true; },
         {"Preset Skin", "  Use Global Skin [x] (off)", "  Load...", "  -", "  Save As Global Skin (off)", "-", "-",
          "Preset Settings...", "Global Settings...", "-", "About"}},
        {"manual, legal folder, undo and redo",
         [](CMainMenuFixture& f) {
             // Without skin choice the Preset Skin submenu is gone, which keeps the expected lines
             // to those this case is about.
             f.connections.Edit().options.skinChoiceOffered = false;
             // The help items follow the disk: a file at the manual's path brings in User Manual,
             // and the folder Data/Legal brings in Legal Information. With neither, as in the
             // first case, About stands alone after the last separator.
             CFolders::Write(f.folders.GetManualFilePath(), "%PDF");
             f.folders.Root().MakeFolder("Data/Legal");
             // Static because the state keeps only their addresses, and the menu is filled after
             // this function has returned.
             static DataModel::Objects::CAction undo, redo;
             undo.GetInfo().SetName("Undo");
             redo.GetInfo().SetName("Redo");
             // Redo must then show as "Redo (off)", while undo stays enabled and has no mark.
             redo.SetEnabled(false);
             f.state.undoAction = &undo;
             f.state.redoAction = &redo;
         },
         {"Undo", "Redo (off)", "-", "Preset Settings...", "Global Settings...", "-", "User Manual",
          "Legal Information", "About"}},
        {"the maker's product without a web address has no update item",
         [](CMainMenuFixture& f) {
             f.connections.Edit().options.skinChoiceOffered = false;
             f.connections.Edit().productInfo = &f.product;
         },
         {"-", "Preset Settings...", "Global Settings...", "-", "About"}},
        {"with an address set by the implementer it has",
         [](CMainMenuFixture& f) {
             f.connections.Edit().options.skinChoiceOffered = false;
             f.connections.Edit().productInfo = &f.product;
             // This address is the only difference from the case before, and it adds Check for
             // Updates together with a separator.
             f.links.website = "https://example.invalid/";
         },
         {"-", "Preset Settings...", "Global Settings...", "-", "Check for Updates", "-", "About"}},
        {"another vendor never has it",
         [](CMainMenuFixture& f) {
             f.connections.Edit().options.skinChoiceOffered = false;
             // The website is the same as in the case before, so the vendor alone decides. The
             // product belongs to this case's fixture, so the change ends with it.
             f.product.SetVendor("Someone Else");
             f.connections.Edit().productInfo = &f.product;
             f.links.website = "https://example.invalid/";
         },
         {"-", "Preset Settings...", "Global Settings...", "-", "About"}},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case keeps the options, links and state of one setup out of the
        // next.
        CMainMenuFixture f;
        c.setup(f);
        EXPECT_EQ(f.Menu(), c.expected) << c.name;
    }
}

TEST(EditorMainMenuTest, SkinFoldersAreListedByNameWithOneLevelOfUserSubFolders)
{
    CMainMenuFixture f;
    const std::string factory = f.folders.GetSkinsFolderPath();
    const std::string user = f.folders.GetUserSkinsFolderPath();
    // The menu drops the extension and capitalizes the name, so dark.xml is listed as Dark.
    CFolders::Write(factory + "dark.xml", "<SKIN/>");
    CFolders::Write(factory + "Bright.XML", "<SKIN/>"); // the extension test is exact
    f.folders.Root().MakeFolder("Data/Skins/nested");
    CFolders::Write(factory + "nested/inner.xml", "<SKIN/>"); // factory sub-folders are not read
    // Two skins in one user sub-folder make a submenu: Pair with One and Two.
    f.folders.Root().MakeFolder("User/Skins/pair");
    CFolders::Write(user + "pair/one.xml", "<SKIN/>");
    CFolders::Write(user + "pair/two.xml", "<SKIN/>");
    // This folder lies two levels below the user's skins, so three.xml must be missing from the
    // menu.
    f.folders.Root().MakeFolder("User/Skins/pair/deeper");
    CFolders::Write(user + "pair/deeper/three.xml", "<SKIN/>");
    // A sub-folder with a single skin becomes a plain item with the folder's name: the menu shows
    // Single, not Only.
    f.folders.Root().MakeFolder("User/Skins/single");
    CFolders::Write(user + "single/only.xml", "<SKIN/>");
    CFolders::Write(user + "top.xml", "<SKIN/>");

    GUI::CPopupMenu menu;
    // Without a preset editor the menu starts with Preset Skin.
    FillMainMenu(menu, f.connections, nullptr, f.handler, f.state, f.links);
    // The first separator in the submenu parts the factory skin from the user's; the second parts
    // the user's skins from the commands.
    EXPECT_EQ(DumpMenu(menu), (Lines{"Preset Skin", "  Dark", "  -", "  Pair", "    One", "    Two", "  Single",
                                     "  Top", "  -", "  Use Global Skin", "  Load...", "  -", "  Save As Global Skin",
                                     "-", "-", "Preset Settings...", "Global Settings...", "-", "About"}));
    // ChoosePath goes by the names shown, while the handler must get the file behind them: Single
    // arrives as single/only.xml.
    ASSERT_TRUE(menu.ChoosePath("Preset Skin/Single"));
    ASSERT_TRUE(menu.ChoosePath("Preset Skin/Pair/Two"));
    ASSERT_TRUE(menu.ChoosePath("Global Settings..."));
    EXPECT_EQ(f.handler.calls, (std::vector<std::string>{"skin " + user + "single/only.xml", "skin " + user + "pair/two.xml",
                                                        "global settings"}));
}

TEST(EditorAboutTextTest, NamesProductAndSkinAndLeavesOutAnEmptyAddress)
{
    struct
    {
        const char* name;
        bool product;
        bool skinChoice;
        const char* address;
        const char* title;
        const char* text;
    } const cases[] = {
        {"product and skin", true, true, "", "About Kordrax",
         "Kordrax (v1.2), by Tarnwick Audio\nSkin: Amber\nSkin design: Unknown hands\nVLML engine version: 3.0\n\n"
         "Powered by Tarnwick Audio"},
        {"no skin lines without skin choice", true, false, "", "About Kordrax",
         "Kordrax (v1.2), by Tarnwick Audio\n\nPowered by Tarnwick Audio"},
        {"no product", false, false, "", "About This Plug-in", "This Plug-in\n\nPowered by Tarnwick Audio"},
        {"an address set by the implementer ends the text", false, false, "https://example.invalid/",
         "About This Plug-in", "This Plug-in\n\nPowered by Tarnwick Audio\nhttps://example.invalid/"},
    };
    for (const auto& c : cases)
    {
        CMainMenuFixture f;
        // Without a product the text falls back to "This Plug-in", with no version and no vendor
        // after it.
        if (c.product)
            f.connections.Edit().productInfo = &f.product;
        f.connections.Edit().options.skinChoiceOffered = c.skinChoice;
        // An empty address must add nothing after the "Powered by" line, not even a line break.
        f.links.makerAddress = c.address;
        std::string title, text;
        // The same skin is passed in each case, so its lines depend on skinChoiceOffered alone.
        // The empty third field leaves no line in the expected text.
        MakeAboutText(f.connections, SSkinDescription{"Amber", "Unknown hands", "", "3.0"}, f.links, title, text);
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

/** Runs a function inside the next modal loop. */
class CLoopItem final : public GUI::Private::CRunLoopItem
{
public:
    // Takes the function over, but anything it captured by reference must still exist when the
    // loop runs it.
    explicit CLoopItem(std::function<void()> run) : mRun(std::move(run)) {}
    void Run() override { mRun(); }

private:
    std::function<void()> mRun;
};

TEST(EditorAboutTextTest, TheAboutBoxIsAnInformationBoxDrawnWithTheText)
{
    CMainMenuFixture f;
    f.connections.Edit().productInfo = &f.product;
    const SSkinDescription skin{"Amber", "Unknown hands", "A warm face", "3.0"};
    ShowAboutMessage(f.backend, f.connections, skin, f.links);
    // The headless backend records the box, so its content can be read after the call has
    // returned.
    ASSERT_EQ(f.backend.GetShownMessageBoxes().size(), 1u);
    const GUI::SBackendMessageBox box = f.backend.GetShownMessageBoxes()[0];
    EXPECT_EQ(box.kind, 1);
    EXPECT_EQ(box.title, "About Kordrax");
    // Searching backwards from position 0 is a test for a prefix: the result is 0 only if the text
    // begins with these words.
    EXPECT_EQ(box.text.rfind("Kordrax (v1.2), by Tarnwick Audio\nSkin: Amber", 0), 0u);

    // As the drawn box shows it on a display without boxes of its own.
    GUI::CGUIRunLoop loop{&f.backend.GetClock()};
    GUI::Dialogs::CMessageBoxWindow window(f.backend, box);
    // Posted before Run, which returns only when the box is closed. The key press has to be
    // waiting in the loop by then.
    loop.Post(std::make_unique<CLoopItem>([&] {
        // Asked for when the item runs, so that the box is the window with the focus.
        const GUI::BackendWindow shown = f.backend.GetFocusedWindow();
        // The picture is optional: without the environment variable only the key is sent.
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
            GUI::Private::WriteBackBufferToPNGFile(f.backend, shown, (std::string(folder) + "/about-box.png").c_str());
        GUI::SBackendInput escape;
        escape.kind = GUI::EBackendInput::kKeyDown;
        escape.window = shown;
        escape.key = GUI::Keys::kVirtualKeyEsc;
        f.backend.Send(escape);
    }));
    // Escape closes the box without a button being chosen, which Run reports as -1.
    EXPECT_EQ(window.Run(), -1);
}

TEST(EditorLinksTest, NothingIsOpenedWithoutAnAddress)
{
    // The default links hold no addresses and the connections have no data path, so all four
    // openers must return false.
    const SEditorLinks none;
    EXPECT_FALSE(OpenWebsite(none));
    EXPECT_FALSE(OpenSkinsWebPage(none));
    CGUIConnections connections;
    EXPECT_FALSE(OpenManual(connections));
    EXPECT_FALSE(OpenLegalInformation(connections));
}

} // namespace
} // namespace Velmor::Audio::Plugin
