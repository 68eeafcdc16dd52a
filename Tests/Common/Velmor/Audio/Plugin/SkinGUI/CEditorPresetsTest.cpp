/*
 * Runs the preset part of a plug-in editor against a scripted preset list, a folder tree, a host
 * that counts calls and a headless GUI backend. A fixture joins these through the connection
 * record, which tests go on editing after the editor exists. The cases set up presets or a current
 * path, refresh what the editor knows about it, and run a menu, save, load or clipboard operation.
 * Results are read back from the fakes as paths saved or loaded, dialogs asked, message boxes and
 * undo steps, together with the flag for unsaved changes.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;
using Lines = std::vector<std::string>;

// The editor is built from connections, host and backend, so they are declared before it and
// destroyed after it. Its last argument is the clipboard, null here; the clipboard test builds an
// editor of its own.
struct CPresetsFixture
{
    CPresetsFixture()
    {
        auto& fields = connections.Edit();
        fields.presetsManager = &presets;
        fields.dataPath = &folders;
    }
    Lines Menu()
    {
        GUI::CPopupMenu menu;
        // A fresh menu for each call shows the state at that moment. The dump gives one line per
        // item, with two spaces of indent per submenu level, [x] for checked and (off) for greyed.
        editor.FillPresetsMenu(menu);
        return DumpMenu(menu);
    }
    const std::vector<GUI::SBackendMessageBox>& Boxes() { return backend.GetShownMessageBoxes(); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CFolders folders;
    CPresets presets;
    CGUIConnections connections;
    CHost host;
    CEditorPresets editor{connections, host, backend, nullptr};
    Core::TValue<int, Core::CEventProvider> channel;
};

// A folder takes the next bank number, and presets directly in the tree share the bank after the
// folders. Program numbers restart at 000 in each bank, so with folders A and B holding banks 001
// and 002, root0 becomes 003/000.
TEST(EditorPresetsMenuTest, NumbersPresetsByBankAndProgram)
{
    struct
    {
        const char* name;
        int channel; // -2: no program-change value
        int startMode;
        std::function<void(CPresets&)> fill;
        Lines expected;
    } const cases[] = {
        {"user folders open banks, numbering on", 0, 1,
         [](CPresets& p) {
             // The flag picks the factory or the user list, and the text gets a running number
             // from 0: a0, a1, a2. The index counts through the presets in the order added, so 1
             // is a1.
             p.Add(false, p.userTree.AddSubFolder("A"), "a", 3);
             p.Add(false, p.userTree.AddSubFolder("B"), "b", 2);
             p.Add(false, p.userTree, "root", 1);
             p.index = 1;
         },
         {"001 - A", "  001/000 - a0", "  001/001 - a1 [x]", "  001/002 - a2", "002 - B", "  002/000 - b0",
          "  002/001 - b1", "003/000 - root0", "-", "MIDI Program Change"}},
        {"numbering off: no prefixes, folders still submenus", -1, 1,
         [](CPresets& p) {
             p.Add(false, p.userTree.AddSubFolder("A"), "a", 1);
             p.Add(false, p.userTree, "root", 1);
         },
         {"A", "  a0", "root0", "-", "MIDI Program Change"}},
        {"programs above 127 carry no prefix", 3, 1,
         [](CPresets& p) { p.Add(false, p.userTree, "u", 130); }, {}},
        {"both lists empty", -2, 1, [](CPresets&) {}, {"(None) (off)", "-"}},
        {"factory tree as one submenu in start mode 0, then the user presets", 0, 0,
         [](CPresets& p) {
             // The factory submenu takes bank 000, and Empty uses up 001 although it holds no
             // preset, so u0 lands in 002. Index 2 passes f0 and f1 and marks u0.
             p.factoryTree.SetName("Factory");
             p.Add(true, p.factoryTree, "f", 2);
             p.Add(false, p.userTree, "u", 1);
             p.userTree.AddSubFolder("Empty");
             p.index = 2;
         },
         {"000 - Factory", "  000/000 - f0", "  000/001 - f1", "001 - Empty", "  (None) (off)", "002/000 - u0 [x]",
          "-", "MIDI Program Change"}},
        {"factory presets directly in the menu otherwise", -2, 1,
         [](CPresets& p) {
             p.Add(true, p.factoryTree, "f", 1);
             p.Add(false, p.userTree, "u", 1);
         },
         {"f0", "u0", "-"}},
    };
    for (const auto& c : cases)
    {
        CPresetsFixture f;
        c.fill(f.presets);
        f.connections.Edit().options.startPresetMode = c.startMode;
        // Leaving the channel value unconnected is a different state from connecting one that
        // holds -1: the first drops the program-change entry, the second only the prefixes.
        if (c.channel > -2)
        {
            f.channel.SetValue(c.channel);
            f.connections.Edit().programChangeChannel = &f.channel;
        }
        Lines menu = f.Menu();
        if (c.expected.empty())
        {
            // 130 presets: 000 … 127 numbered, the last two bare.
            ASSERT_GE(menu.size(), 130u) << c.name;
            EXPECT_EQ(menu[0], "001/000 - u0") << c.name;
            EXPECT_EQ(menu[127], "001/127 - u127") << c.name;
            EXPECT_EQ(menu[128], "u128") << c.name;
            EXPECT_EQ(menu[129], "u129") << c.name;
            continue;
        }
        // The program-change submenu's own items are checked elsewhere.
        Lines top;
        // Presets in a folder have the same two-space indent as the channel items, so the channel
        // items are recognised by their text. An unnumbered preset in a folder would be dropped
        // too if its name began with "Channel ".
        for (const std::string& line : menu)
            if (line.rfind("    ", 0) != 0 && line.rfind("  Disabled", 0) != 0 && line.rfind("  All Channels", 0) != 0 &&
                line.rfind("  Channel ", 0) != 0)
                top.push_back(line);
        if (c.channel > -2)
            top.pop_back(); // the separator after the submenu
        EXPECT_EQ(top, c.expected) << c.name;
    }
}

TEST(EditorPresetsMenuTest, OperationsFollowTheStateAndChoosingAPresetLoadsIt)
{
    CPresetsFixture f;
    Serialization::ISerializable* anyState = reinterpret_cast<Serialization::ISerializable*>(&f);
    f.connections.Edit().pluginSerializable = anyState; // only compared with null
    f.presets.Add(false, f.presets.userTree, "u", 2);
    // The path is set directly in the preset list, so UpdateCurrentPresetInfo runs before the
    // relative path and the greyed items are checked.
    f.presets.path = f.folders.GetFactoryPresetsFolderPath() + std::string("Clean.preset");
    f.editor.UpdateCurrentPresetInfo();
    EXPECT_EQ(f.editor.GetCurrentPresetRelativePath(), "Clean.preset");
    EXPECT_EQ(f.Menu(), (Lines{"u0", "u1", "-", "Load...", "Revert (off)", "Save (off)", "Save As...", "-", "Copy",
                              "Paste (off)", "-", "Save As User Default", "Clear User Default"}))
        << "a factory preset cannot be saved over, but saved as";

    // Set beforehand so that a load that left the flag alone would fail the check below.
    f.editor.GetChangedSincePresetLoaded().SetValue(true);
    GUI::CPopupMenu menu;
    f.editor.FillPresetsMenu(menu);
    ASSERT_TRUE(menu.ChoosePath("u1"));
    EXPECT_EQ(f.presets.loads, (std::vector<std::string>{"u1"}));
    EXPECT_FALSE(f.editor.GetChangedSincePresetLoaded().GetValue()) << "a load asks nothing and clears the flag";
    EXPECT_EQ(f.host.begins, 1);
    EXPECT_EQ(f.host.ends, 1);
}

// Save writes in place when the path is inside the user folder, even if no file exists there yet,
// or when it names an existing preset file elsewhere. The other paths go through the Save As
// dialog, which keeps Save from overwriting an unrelated file that a skin has named.
TEST(EditorPresetsSaveTest, SaveOverwritesOnlyUserFolderFilesAndPresetFiles)
{
    struct
    {
        const char* name;
        std::function<std::string(CFolders&)> place; // the current preset's path
        bool saveSucceeds;
        bool overwritten;       // written in place without a dialog
        bool modifiedAfter;     // the flag after the save
        const char* boxTitle;   // "" for no box
    } const cases[] = {
        {"a user preset is saved in place",
         [](CFolders& d) {
             std::string path = d.GetUserPresetsFolderPath() + std::string("Mine.preset");
             CFolders::Write(path, "<Preset/>");
             return path;
         },
         true, true, false, ""},
        {"a failed save keeps the preset shown as modified",
         [](CFolders& d) { return d.GetUserPresetsFolderPath() + std::string("Mine.preset"); }, false, true, true,
         "Save Preset Error"},
        {"a preset file outside the folders is saved in place",
         [](CFolders& d) {
             // Extension and root element both mark this file as a preset. The new.preset case
             // below has the extension but no file, and falls back to Save As.
             std::string path = d.Root() / "Elsewhere.preset";
             CFolders::Write(path, "<Preset><State/></Preset>");
             return path;
         },
         true, true, false, ""},
        {"another file named by a skin is never written: Save As instead",
         [](CFolders& d) {
             std::string path = d.Root() / "notes.txt";
             CFolders::Write(path, "<Notes>keep me</Notes>");
             return path;
         },
         true, false, false, ""},
        {"a missing file outside the folders is not created by Save",
         [](CFolders& d) { return d.Root() / "new.preset"; }, true, false, false, ""},
        {"a path climbing out of the user folder does not count as inside",
         [](CFolders& d) {
             // The path starts with the text of the user folder, yet its two parent steps lead out
             // again. A comparison of the bare text would count other.txt as inside and overwrite
             // it.
             CFolders::Write(d.Root() / "other.txt", "text");
             return d.GetUserPresetsFolderPath() + std::string("../../other.txt");
         },
         true, false, false, ""},
    };
    for (const auto& c : cases)
    {
        CPresetsFixture f;
        // The chooser is not passed to the editor: while this object exists, it answers the file
        // dialogs and records what was asked.
        CScriptedChooser chooser;
        chooser.answer = f.folders.GetUserPresetsFolderPath() + std::string("Chosen.preset");
        const std::string place = c.place(f.folders);
        const std::string before = CFolders::Read(place);
        f.presets.saveSucceeds = c.saveSucceeds;
        // Naming a path loads nothing, so the preset counts as modified from here. The test never
        // sets the flag by hand, and its value after the save shows whether the save went through.
        f.editor.SetCurrentPresetAbsolutePath(place.c_str());
        f.editor.UpdateCurrentPresetInfo();
        ASSERT_TRUE(f.editor.IsSaveEnabled()) << c.name;
        ASSERT_TRUE(f.editor.GetChangedSincePresetLoaded().GetValue()) << c.name;
        f.editor.Save();
        if (c.overwritten)
        {
            EXPECT_TRUE(chooser.asked.empty()) << c.name;
            // The fake records the attempt whatever its outcome, so the failing case lists its
            // path too.
            EXPECT_EQ(f.presets.saves, (std::vector<std::string>{f.editor.GetSaveablePresetPath()})) << c.name;
        }
        else
        {
            ASSERT_EQ(chooser.asked.size(), 1u) << c.name;
            EXPECT_EQ(chooser.asked[0].title, "Save Preset As") << c.name;
            EXPECT_EQ(f.presets.saves, (std::vector<std::string>{chooser.answer})) << c.name;
            EXPECT_EQ(CFolders::Read(place), before) << c.name << ": the named file is untouched";
            EXPECT_EQ(f.host.undoSteps, 1) << c.name;
        }
        EXPECT_EQ(f.editor.GetChangedSincePresetLoaded().GetValue(), c.modifiedAfter) << c.name;
        if (*c.boxTitle == '\0')
        {
            EXPECT_TRUE(f.Boxes().empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(f.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(f.Boxes()[0].title, c.boxTitle) << c.name;
            EXPECT_EQ(f.Boxes()[0].text, "Could not save preset file.") << c.name;
        }
    }
}

// The flag is cleared if the write succeeded and the dialog, where there is one, was not
// cancelled. Cancelling keeps it and shows nothing; a failed write keeps it and shows one box.
TEST(EditorPresetsSaveTest, SaveAsAndUserDefaultReportFailuresAndKeepTheFlag)
{
    struct
    {
        const char* name;
        bool userDefault;
        bool succeeds;
        bool cancel;
    } const cases[] = {
        {"save as", false, true, false},
        {"save as failing", false, false, false},
        {"save as cancelled", false, true, true},
        {"user default", true, true, false},
        {"user default failing", true, false, false},
    };
    for (const auto& c : cases)
    {
        CPresetsFixture f;
        CScriptedChooser chooser;
        chooser.answer = f.folders.Root() / "Out.preset";
        chooser.cancel = c.cancel;
        f.presets.saveSucceeds = c.succeeds;
        f.presets.name = "Warm";
        f.editor.UpdateCurrentPresetInfo();
        f.editor.GetChangedSincePresetLoaded().SetValue(true);
        if (c.userDefault)
            f.editor.SaveAsUserDefault();
        else
            f.editor.SaveAs();
        // The cancelled case has a save that would succeed, so the flag can stay set only because
        // no file was chosen.
        const bool saved = c.succeeds && !c.cancel;
        EXPECT_EQ(f.editor.GetChangedSincePresetLoaded().GetValue(), !saved) << c.name;
        if (!c.userDefault)
        {
            ASSERT_EQ(chooser.asked.size(), 1u) << c.name;
            EXPECT_EQ(chooser.asked[0].file, "Warm") << c.name << ": proposed in the user folder";
            EXPECT_EQ(chooser.asked[0].folder, f.folders.GetUserPresetsFolderPath()) << c.name;
        }
        EXPECT_EQ(f.presets.saves.size(), c.cancel ? 0u : 1u) << c.name;
        if (c.succeeds || c.cancel)
        {
            EXPECT_TRUE(f.Boxes().empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(f.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(f.Boxes()[0].title, "Save Preset Error") << c.name;
            EXPECT_EQ(f.Boxes()[0].text, "Could not save preset file.") << c.name;
        }
    }
}

TEST(EditorPresetsTest, RevertAndLoadReportFailuresAndRelativePathsAreFound)
{
    CPresetsFixture f;
    const std::string user = f.folders.GetUserPresetsFolderPath() + std::string("Only.preset");
    CFolders::Write(user, "<Preset/>");
    f.editor.SetCurrentPresetPath("Only.preset");
    EXPECT_EQ(f.presets.path, user) << "found in the user folder when the factory folder lacks it";
    EXPECT_TRUE(f.editor.GetChangedSincePresetLoaded().GetValue());
    f.editor.UpdateCurrentPresetInfo();
    EXPECT_TRUE(f.editor.IsRevertEnabled());
    // Both ways of loading fail from here on, and their texts differ: Revert reports a failed
    // load, while the dialog adds that the file is invalid.
    f.presets.loadSucceeds = false;
    f.editor.Revert();
    EXPECT_EQ(f.host.ends, 100) << "revert leaves the skin's commands out";
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].text, "Could not load preset file.");
    EXPECT_EQ(f.Boxes()[0].title, "Load Preset Error");

    CScriptedChooser chooser;
    chooser.answer = user;
    f.editor.LoadDialog();
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Load Preset");
    EXPECT_EQ(chooser.asked[0].types, (std::vector<std::string>{"preset"}));
    // Boxes add up in the backend, so the dialog's failure is the second one, at index 1.
    ASSERT_EQ(f.Boxes().size(), 2u);
    EXPECT_EQ(f.Boxes()[1].text, "Could not load preset file. Invalid preset file.");
}

/** A plug-in state of one number. */
class CState final : public Serialization::ISerializable
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("value", value); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("value", value); }
    int value = 0;
};

TEST(EditorPresetsTest, CopyAndPasteThePluginStateUnderThePresetType)
{
    CPresetsFixture f;
    System::CMemoryClipboard clipboard;
    // This editor has a clipboard but shares the fixture's connections, host and backend, so boxes
    // and undo steps are still counted there.
    CEditorPresets editor(f.connections, f.host, f.backend, &clipboard);
    CState state;
    f.connections.Edit().pluginSerializable = &state;
    EXPECT_EQ(editor.GetPresetClipboardType(), "Preset_Maker_Package_Sub");
    EXPECT_FALSE(editor.CanPaste());
    editor.Paste();
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].text, "Could not paste preset from clipboard.");
    EXPECT_EQ(f.Boxes()[0].title, "Paste Preset Error");

    state.value = 42;
    editor.Copy();
    EXPECT_TRUE(editor.CanPaste());
    // Cleared so that 42 can come back only through the clipboard.
    state.value = 0;
    editor.Paste();
    EXPECT_EQ(state.value, 42);
    EXPECT_EQ(f.Boxes().size(), 1u);
    // The failed paste, the copy and the good paste make three.
    EXPECT_EQ(f.host.undoSteps, 3) << "copy and paste record an undo step, failed or not";

    // Another plug-in's presets are not offered.
    f.connections.Edit().dataPath = nullptr;
    // The copied preset is still on the clipboard under the longer type name. With no data path
    // the type shrinks to its bare prefix, which no longer matches.
    EXPECT_EQ(editor.GetPresetClipboardType(), "Preset_");
    EXPECT_FALSE(editor.CanPaste());
}

} // namespace
} // namespace Velmor::Audio::Plugin
