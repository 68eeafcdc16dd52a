// The controller of a plug-in slot in a skin: what it follows of the slot, how it records the
// hosted plug-in's edits, its editor window, and the slot menu with its operations.
#include "Common/Velmor/Audio/PluginHost/SlotControllerSupport.h"

#include "Support/CMemoryDataStream.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"
#include "Velmor/Serialization/CObjectClipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace Velmor::Audio::PluginHost
{
namespace
{

using namespace SlotTest;
using Lines = std::vector<std::string>;

// Exercises the controller of a plug-in slot against a small model loaded from attributes and
// markup, with fakes for the plug-in, thread invoker, timer, file chooser, menu and editor window.
// A test places a plug-in value in the slot property, then acts through a parameter, a menu entry,
// the controller or the plug-in itself, and reads the result from parameters, strings and call
// logs. Work reported as coming from another thread waits in the invoker until the test runs it.
// Table-driven tests clear and reload the model for each row, so every row gets a new controller.
// The last test uses real plug-ins and the model's saved state.
class CSlotLoopItem final : public GUI::CRunLoopItem
{
public:
    explicit CSlotLoopItem(std::function<void()> run) : mRun(std::move(run)) {}
    void Run() override { mRun(); }

private:
    std::function<void()> mRun;
};

// Defined before the path below, which is built from it; within one source file such constants are
// initialised in this order.
const std::string kSlotFixtureFolder = HOST_FIXTURE_VST2_FOLDER;
const std::string kSlotFixtureParams = kSlotFixtureFolder + "/FixtureParams.so";

class SlotControllerTest : public CSlotModelTest
{
protected:
    // The plug-in folder list outlives a single test, so the fixture points VST2 at the test
    // plug-ins and its destructor empties the list again.
    SlotControllerTest() { SetPluginFolders(EPluginFormat::VST2, {kSlotFixtureFolder}); }
    ~SlotControllerTest() override { SetPluginFolders(EPluginFormat::VST2, {}); }

public:
    // Public because the row functions reach them through a SlotControllerTest reference, where
    // protected access would not compile. They are members, not locals, because fake presets and
    // mappings write to them through references and can outlive a test's loop body.
    std::vector<std::string> slotLog, presetLoads, mappingCalls;
};

TEST(SlotIndexTest, IsTheNumberAfterTheSlotPropertyStem)
{
    // The number is read directly after the stem: leading spaces are skipped, a minus sign counts,
    // and letters after the digits are ignored, so "7b" gives 7. Without digits at that place, or
    // without the stem, the result is -1. "-3" gives -3, so a negative index can also come from
    // the id.
    struct
    {
        const char* id;
        int index;
    } const cases[] = {
        {"dsp.input_property2", 2},   {"dsp.input_property", -1},   {"dsp.input_propertyx2", -1},
        {"dsp.input_property 12", 12}, {"dsp.input_property-3", -3}, {"slot", -1},
        {"dsp.input_property7b", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLoadAudioPluginAction::ParseSlotIndex(c.id), c.index) << c.id;
}

TEST_F(SlotControllerTest, FollowsTheSlotsNameLoadedErrorAndBypass)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Text("name"), "No Plug-in");
    EXPECT_EQ(Param("loaded").GetValue(), 0);

    const auto plugin = Place();
    EXPECT_EQ(Text("name"), "Fake Echo");
    EXPECT_EQ(Param("loaded").GetValue(), 1);
    EXPECT_EQ(Param("error").GetValue(), 0);
    // The processor's event goes through the invoker, so the parameter follows only once the queue
    // has been run.
    plugin->processor.SetBypass(true);
    invoker.RunAll();
    EXPECT_EQ(Param("bypass").GetValue(), 1) << "the processor's event is followed";
    Param("bypass").SetValue(0);
    EXPECT_FALSE(plugin->processor.IsBypassed()) << "and the parameter drives the processor";

    // A custom name takes the place of the plug-in's own name in the shown text.
    Find<DataModel::ICaptureString>("custom")->SetValue("Lead");
    EXPECT_EQ(Text("name"), "Lead");

    // A value without a plug-in object is not an empty slot. It stands for a plug-in that could
    // not be found, so the error flag is set, and the missing text wins over the custom name given
    // just before.
    Slot().SetValue(CFakeSlotValue(nullptr));
    EXPECT_EQ(Text("name"), "Plug-In Missing!");
    EXPECT_EQ(Param("error").GetValue(), 1);
    EXPECT_EQ(Param("loaded").GetValue(), 0);
}

TEST_F(SlotControllerTest, AValueHoldingTheSamePlugInChangesNothing)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    const auto plugin = Place();
    Param("show").SetValue(1);
    ASSERT_NE(editorWindow, nullptr);
    const Lines before = windowCalls;
    // The clone is a different value object that holds the same plug-in, which is the case a
    // comparison of values alone would take for a change.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(Slot().GetValue().Clone());
    Slot().SetValue(*copy);
    EXPECT_EQ(windowCalls, before) << "the editor stays open and untouched";
    gestureLog.clear();
    // From here the model's thread no longer counts as the current one, so the plug-in's edit is
    // queued until RunAll, as an edit from a plug-in's own thread would be.
    invoker.current = false;
    plugin->processor.list.items[0]->SetValue(0.5);
    invoker.RunAll();
    EXPECT_EQ(gestureLog, Lines{"changed"}) << "listening once, as before";
}

TEST_F(SlotControllerTest, BypassOfAProcessorWithoutEventIsPolledEveryTenthOfASecond)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    // The second argument makes a processor that raises no bypass event, which leaves the timer as
    // the only way to notice a change.
    const auto plugin = Place(2, false);
    Core::ICommand* poll = timer.Only();
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(timer.PeriodOf(poll), 100);
    // The field is written directly, so nothing is signalled and the parameter stays 0 until the
    // next tick.
    plugin->processor.bypassed = true;
    EXPECT_EQ(Param("bypass").GetValue(), 0);
    timer.Tick(poll);
    EXPECT_EQ(Param("bypass").GetValue(), 1);
    // With the plug-in gone there is no processor left to ask, so the poll has to be taken off the
    // timer.
    Slot().SetValue(CFakeSlotValue(nullptr));
    EXPECT_EQ(timer.Only(), nullptr) << "stopped with the plug-in";
}

/** Edits in the hosted plug-in, reported from another thread: b/B begin a gesture on parameter
    0/1, v a change, e/E end the gesture, r runs what reached the model's thread. */
TEST_F(SlotControllerTest, HostedEditsSignalTheChangeAndBracketEachGestureOnce)
{
    // The expected log shows what is merged. In "bvvver" three changes queued together give one
    // "changed" and then a single begin, changed, end. Two overlapping gestures also share one
    // begin and end. In "vvrvr", with tracking off, the two changes before the first r give one
    // signal and the change after it gives the second.
    struct
    {
        const char* name;
        bool trackUndo;
        const char* script;
        Lines expected;
    } const cases[] = {
        {"three changes in one gesture", true, "bvvver", {"changed", "begin", "changed", "end"}},
        {"two overlapping gestures", true, "bvBvvrerEr", {"changed", "begin", "changed", "end"}},
        {"a change outside a gesture only signals", true, "vr", {"changed"}},
        {"without undo tracking every later change signals again", false, "vvrvr", {"changed", "changed"}},
        {"without undo tracking a gesture records nothing", false, "bvver", {"changed"}},
    };
    for (const auto& c : cases)
    {
        // A fresh controller tracks undo again, so a row that switched tracking off does not
        // affect the next.
        model.Clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        const auto plugin = Place();
        if (!c.trackUndo)
            slot->ToggleTrackUndo();
        gestureLog.clear();
        invoker.current = false;
        auto& params = plugin->processor.list.items;
        double value = 0.0;
        for (const char* step = c.script; *step != '\0'; ++step)
            switch (*step)
            {
            case 'b': params[0]->BeginCapture(); break;
            case 'B': params[1]->BeginCapture(); break;
            case 'e': params[0]->EndCapture(); break;
            case 'E': params[1]->EndCapture(); break;
            // Each v raises the value by a further 0.1, so no step sets a value the parameter
            // already holds.
            case 'v': params[0]->SetValue(value += 0.1); break;
            case 'r': invoker.RunAll(); break;
            }
        EXPECT_EQ(gestureLog, c.expected) << c.name;
        // Restored before the next row, whose clearing and loading should run as work on the
        // model's own thread.
        invoker.current = true;
    }
}

TEST_F(SlotControllerTest, TrackingUndoStartsOnAndFollowsOnlyLaterChangesOfItsParameter)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    // The parameter starts at 0 although tracking is on; its initial value is not applied.
    EXPECT_EQ(Param("track").GetValue(), 0);
    EXPECT_TRUE(slot->IsTrackingUndo());
    // Going to 1 first makes the following 0 a real change. Setting 0 straight away would leave
    // the parameter as it was, and tracking would stay on.
    Param("track").SetValue(1);
    Param("track").SetValue(0);
    EXPECT_FALSE(slot->IsTrackingUndo());
    // The menu entry toggles the same state and writes it back, so the parameter ends at 1.
    Popup("Track Undo");
    EXPECT_TRUE(slot->IsTrackingUndo());
    EXPECT_EQ(Param("track").GetValue(), 1);
}

TEST_F(SlotControllerTest, TheEditorWindowOpensWhereItsParametersSay)
{
    struct
    {
        const char* name;
        // The value 9999999 marks a coordinate as not stored. One such coordinate is enough for
        // the window to be centred, even if the other holds a usable number.
        double h, v;
        const char* placed;
    } const cases[] = {
        {"no stored position", 9999999, 9999999, "center"},
        {"only one coordinate stored", 120, 9999999, "center"},
        {"a stored position", 120, 80, "move 120,80"},
    };
    for (const auto& c : cases)
    {
        model.Clear();
        // Cleared after the model, so whatever the previous row's open editor logs on its way out
        // is not counted for this row.
        windowCalls.clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        Place();
        // The position has to be in place before the window is asked for, since it is read while
        // opening.
        Param("hpos").SetValue(c.h);
        Param("vpos").SetValue(c.v);
        Param("show").SetValue(1);
        // The window is hidden first and placed before it is shown, so it never appears at one
        // spot and then jumps to another.
        EXPECT_EQ(windowCalls, (Lines{"hide", "open empty", "front", c.placed, "show"})) << c.name;
    }
}

TEST_F(SlotControllerTest, RemovingThePlugInClosesItsEditorAndForgetsThePosition)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    Place();
    // A stored position is needed here, because the reset to 9999999 would otherwise not be
    // visible.
    Param("hpos").SetValue(40);
    Param("vpos").SetValue(50);
    Param("show").SetValue(1);
    gestureLog.clear();
    windowCalls.clear();
    slot->RemovePlugin();
    // Removing the plug-in gives up the window object as well: "destroy" ends the native window
    // and "deleted" the object behind it.
    EXPECT_EQ(windowCalls, (Lines{"destroy", "deleted"}));
    EXPECT_EQ(slot->GetEditorWindow(), nullptr);
    EXPECT_EQ(Param("hpos").GetValue(), 9999999);
    EXPECT_EQ(Param("vpos").GetValue(), 9999999);
    EXPECT_EQ(Param("show").GetValue(), 0);
    EXPECT_EQ(gestureLog, (Lines{"begin", "end"})) << "the editor's closing is one gesture";
    EXPECT_EQ(Text("name"), "No Plug-in");
}

TEST_F(SlotControllerTest, ClosingTheEditorByHandWritesItsParameterInOneGesture)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    Place();
    Param("show").SetValue(1);
    ASSERT_NE(windowListener, nullptr);
    gestureLog.clear();
    // Stands for the user closing the window: the listener gets the notice, and the controller
    // writes the parameter back inside a begin and end pair.
    windowListener->OnEditorWindowClosed();
    EXPECT_EQ(Param("show").GetValue(), 0);
    EXPECT_EQ(gestureLog, (Lines{"begin", "end"}));
    // The listener takes the new place from the window itself, so the fake's position is set
    // before the move is reported.
    editorWindow->position.x = 77;
    editorWindow->position.y = 88;
    windowListener->OnEditorWindowMoved();
    EXPECT_EQ(Param("hpos").GetValue(), 77);
    EXPECT_EQ(Param("vpos").GetValue(), 88);
}

TEST_F(SlotControllerTest, TheEditorGoesAndComesBackWithTheSkinsWindow)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    Place();
    // The skin needs a window before the editor is shown, so that the later change to 0 is a real
    // loss of it.
    widget.SetWindow(7);
    Param("show").SetValue(1);
    windowCalls.clear();
    // Only "destroy" is logged and no "deleted", unlike a removed plug-in: the native window goes
    // but the editor object stays for the return.
    widget.SetWindow(0);
    EXPECT_EQ(windowCalls, Lines{"destroy"});
    // The parameter records what the user wants, not what is on screen. It stays 1 here, and that
    // is what brings the editor back in window 8.
    EXPECT_EQ(Param("show").GetValue(), 1) << "still wanted";
    windowCalls.clear();
    widget.SetWindow(8);
    EXPECT_EQ(windowCalls, (Lines{"hide", "open empty", "front", "center", "show"}));
    // Once the parameter is 0, losing the window still logs one "destroy", but the new window
    // opens nothing.
    Param("show").SetValue(0);
    windowCalls.clear();
    widget.SetWindow(0);
    widget.SetWindow(9);
    EXPECT_EQ(windowCalls, Lines{"destroy"}) << "a hidden editor stays hidden";
}

TEST_F(SlotControllerTest, TheMenuShowsWhatTheSlotHolds)
{
    struct
    {
        const char* name;
        std::function<void(SlotControllerTest&)> fill;
        // One line per entry as the menu script lists them: two leading spaces for each submenu
        // level, "[x]" for a checked entry, "(off)" for a disabled one and "-" for a separator.
        Lines expected;
    } const cases[] = {
        {"an empty slot", [](SlotControllerTest&) {},
         {"Load VST...", "Load VST3...", "Paste (off)", "-", "Track Undo [x]"}},
        {"a loaded plug-in with presets, bypassed",
         [](SlotControllerTest& t) {
             const auto plugin = t.Place();
             plugin->presets.items.push_back(std::make_unique<CFakePreset>("Hall", t.gestureLog));
             plugin->processor.SetBypass(true);
         },
         {"Show Editor", "Bypass [x]", "Presets", "  Load Preset...", "  Save Preset As...", "  -", "  Hall", "Cut",
          "Copy", "Center Editor", "-", "Load VST...", "Load VST3...", "Paste (off)", "No Plug-in", "-",
          "Audio I/O...", "-", "Rename...", "Track Undo [x]"}},
        {"a plug-in named but missing",
         [](SlotControllerTest& t) { t.Slot().SetValue(CFakeSlotValue(nullptr)); },
         {"More Info", "Bypass (off)", "-", "Load VST...", "Load VST3...", "Paste (off)", "No Plug-in", "-",
          "Track Undo [x]"}},
        {"a VST plug-in that did not load can be relocated",
         [](SlotControllerTest& t) {
             // The load fails and its result is dropped on purpose. The value still remembers
             // which file it wanted, which is what lets the menu offer "Relocate..." here and not
             // for the fake value without a plug-in.
             VSTHost::CVSTPluginPropertyValue value;
             (void)value.LoadPlugin("/nowhere/Gone.so", "1234");
             t.Slot().SetValue(value);
         },
         {"More Info", "Relocate...", "Bypass (off)", "-", "Load VST...", "Load VST3...", "Paste (off)",
          "No Plug-in", "-", "Track Undo [x]"}},
    };
    for (const auto& c : cases)
    {
        model.Clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        c.fill(*this);
        // Without a path the menu is only built and listed, and no entry is chosen.
        Popup();
        EXPECT_EQ(menuScript.shown, c.expected) << c.name;
    }
}

/** The loaded slot's menu as the toolkit draws it on a display without menus of its own, written
    to a picture when VELMOR_SCREENSHOTS names a folder. */
TEST_F(SlotControllerTest, TheMenuIsDrawnByTheToolkitsTracker)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    Place()->presets.items.push_back(std::make_unique<CFakePreset>("Hall", presetLoads));
    GUI::CGUIRunLoop loop{&backend.GetClock()};
    GUI::Widgets::CPopupMenuTracker tracker(backend);
    // The tracker is a setting shared by all menus, and this one lives on the stack. The scripted
    // tracker is put back below, before this one goes out of scope.
    GUI::CMenuBase::SetTracker(&tracker);
    std::size_t windows = 0;
    // Queued before the menu opens, so that it runs while the menu is up and can look at its
    // window before closing it with Escape.
    loop.Post(std::make_unique<CSlotLoopItem>([&] {
        windows = tracker.GetWindows().size();
        // Avoids taking the front of an empty list; the count of 0 then fails the check at the
        // end.
        if (windows == 0)
            return;
        const GUI::BackendWindow shown = tracker.GetWindows().front();
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
            GUI::Private::WriteBackBufferToPNGFile(backend, shown, (std::string(folder) + "/slot-menu.png").c_str());
        GUI::SBackendInput escape;
        escape.kind = GUI::EBackendInput::kKeyDown;
        escape.window = shown;
        escape.key = GUI::Keys::kVirtualKeyEsc;
        backend.Send(escape);
    }));
    // The call comes back while the menu is still on screen, so the skin's gesture is open at this
    // point and closes only when the loop has handled the Escape.
    Find<DataModel::Objects::IConstAction>("menu")->Execute();
    EXPECT_NE(skinCapture.begins, skinCapture.ends) << "one gesture while the menu is up";
    // Several turns leave room for work that is queued while the menu closes, not only for the
    // step itself.
    for (int turn = 0; turn < 10; ++turn)
        loop.RunPending();
    GUI::CMenuBase::SetTracker(&menuScript);
    EXPECT_EQ(windows, 1u);
    EXPECT_EQ(skinCapture.begins, skinCapture.ends);
}

TEST_F(SlotControllerTest, CopyPasteEntriesFollowTheAttributeAndTheClipboard)
{
    // With the attribute at 0 the menu loses "Copy" and "Paste", while "Cut" remains because it
    // also empties the slot.
    ASSERT_TRUE(LoadSlot(std::string(kSlotAttributes) + " enable_copy_paste='0'")) << Log();
    Place();
    Popup();
    EXPECT_EQ(menuScript.shown, (Lines{"Show Editor", "Bypass", "Presets", "  Load Preset...", "  Save Preset As...",
                                       "Cut", "Center Editor", "-", "Load VST...", "Load VST3...", "No Plug-in", "-",
                                       "Audio I/O...", "-", "Rename...", "Track Undo [x]"}));
}

/** Each entry that changes the slot does it as one gesture of the skin, inside the menu's own. */
TEST_F(SlotControllerTest, EachMenuOperationIsOneGesture)
{
    struct
    {
        const char* name;
        std::function<void(SlotControllerTest&)> before;
        const char* entry;
        std::vector<std::string> answers;
        std::function<void(SlotControllerTest&)> check;
        int slotGestures; // of the slot property itself: a paste sets it outside one
    } const cases[] = {
        {"load a VST plug-in", [](SlotControllerTest&) {}, "Load VST...", {kSlotFixtureParams},
         [](SlotControllerTest& t) { EXPECT_EQ(t.Param("loaded").GetValue(), 1); }, 1},
        {"remove it", [](SlotControllerTest& t) { t.Place(); }, "No Plug-in", {},
         [](SlotControllerTest& t) { EXPECT_EQ(t.Text("name"), "No Plug-in"); }, 1},
        {"paste a copied plug-in",
         [](SlotControllerTest& t) {
             // The plug-in is copied with its custom name and then removed, so the paste starts
             // from an empty slot and both must come from the clipboard.
             VSTHost::CVSTPluginPropertyValue value;
             ASSERT_TRUE(value.LoadPlugin(kSlotFixtureParams, "0"));
             t.Slot().SetValue(value);
             t.Find<DataModel::ICaptureString>("custom")->SetValue("Copied");
             t.slot->CopyPlugin();
             t.slot->RemovePlugin();
         },
         "Paste", {},
         [](SlotControllerTest& t) {
             EXPECT_EQ(t.Param("loaded").GetValue(), 1);
             EXPECT_EQ(t.Text("custom"), "Copied");
         },
         0},
        {"load a preset of the plug-in",
         [](SlotControllerTest& t) {
             t.Place()->presets.items.push_back(std::make_unique<CFakePreset>("Hall", t.presetLoads));
         },
         "Presets/Hall", {}, [](SlotControllerTest& t) { EXPECT_EQ(t.presetLoads, Lines{"Hall"}); }, 0},
    };
    for (const auto& c : cases)
    {
        model.Clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        c.before(*this);
        int slotGestures = 0;
        CLoggingCommand counter(slotLog, "slot gesture");
        // Added only after the row's preparation, and the logs are cleared next, so loading or
        // copying beforehand does not count as a gesture of the entry.
        Slot().GetBeginCaptureEventProvider()->AddListener(counter);
        slotLog.clear();
        gestureLog.clear();
        // Answers the file dialog an entry may open; rows without a dialog leave the list empty.
        chooser.answers = c.answers;
        Popup(c.entry);
        // Tells a missing entry from one that ran without effect.
        EXPECT_TRUE(menuScript.chosen) << c.name;
        c.check(*this);
        for (const std::string& entry : slotLog)
            slotGestures += entry == "slot gesture" ? 1 : 0;
        EXPECT_EQ(slotGestures, c.slotGestures) << c.name;
        // The menu's own gesture and any gesture inside it must all be closed by now, or the skin
        // would stay in a capture.
        EXPECT_EQ(skinCapture.begins, skinCapture.ends) << c.name;
        // The outermost entries belong to the menu: a begin comes before any change, and an end is
        // the last thing logged.
        EXPECT_EQ(gestureLog.front(), "begin") << c.name;
        EXPECT_EQ(gestureLog.back(), "end") << c.name;
        // The counter is a local of this loop pass, so it has to leave the slot's provider before
        // the pass ends.
        Slot().GetBeginCaptureEventProvider()->PurgeListener(&counter);
    }
}

TEST_F(SlotControllerTest, PresetFilesGoThroughThePlugInsLoaderAndSaver)
{
    ASSERT_TRUE(LoadSlot()) << Log();
    const auto plugin = Place();
    chooser.answers = {"/tmp/one.fxp"};
    Popup("Presets/Load Preset...");
    // The name is given without an extension. Saving adds ".fxp" before the plug-in's saver sees
    // it, and the completed path is also the one remembered as the last preset.
    chooser.answers = {"/tmp/two"};
    Popup("Presets/Save Preset As...");
    EXPECT_EQ(plugin->files.calls, (Lines{"load /tmp/one.fxp", "save /tmp/two.fxp"}));
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].title, "Open Preset File");
    EXPECT_EQ(chooser.asked[0].folder, "/presets");
    EXPECT_EQ(chooser.asked[1].title, "Save Preset File");
    EXPECT_EQ(slot->GetLastPresetPath(), "/tmp/two.fxp");
}

TEST_F(SlotControllerTest, FailuresAreReportedWithTheirTitles)
{
    struct
    {
        const char* name;
        std::function<void(SlotControllerTest&)> run;
        // The title and text of each message box shown, joined by a colon; an empty string means
        // no box.
        std::string boxes;
    } const cases[] = {
        {"a file that holds no plug-in",
         [](SlotControllerTest& t) {
             // The message names the plug-in by its file, without folder or extension:
             // "/nowhere/Broken.so" becomes "Broken".
             t.chooser.answers = {"/nowhere/Broken.so"};
             t.slot->LoadVSTPlugin();
         },
         "Error Loading the Plug-In: Could not load \"Broken\"\n\nPlease check that this is a compatible 64-bit VST "
         "plug-in."},
        {"a VST3 bundle that does not load",
         [](SlotControllerTest& t) {
             t.chooser.answers = {"/nowhere/Broken.vst3"};
             t.slot->LoadVST3Plugin();
         },
         "Error Loading the Plug-In: Could not load \"Broken\"\n\nPlease check that this is a compatible 64-bit VST3 "
         "plug-in."},
        {"the editor of a missing plug-in",
         [](SlotControllerTest& t) {
             t.Slot().SetValue(CFakeSlotValue(nullptr));
             t.slot->ToggleEditor();
         },
         "Error Loading Gone Reverb: Could not load the following plug-in:\nGone Reverb\n\nPlease check that your "
         "plug-in is properly installed and 64-bit compatible.\n"},
        {"the editor of a missing VST plug-in",
         [](SlotControllerTest& t) {
             // A VST value knows its file, so the message shows the full path and mentions the VST
             // folder, where the fake value above yields only a name.
             VSTHost::CVSTPluginPropertyValue value;
             (void)value.LoadPlugin("/nowhere/Gone.so", "1234");
             t.Slot().SetValue(value);
             t.slot->ToggleEditor();
         },
         "Error Loading Gone: Could not load the following plug-in:\n/nowhere/Gone.so\n\nPlease check that your VST "
         "plug-in is properly installed and 64-bit compatible.\n\nYou may also want to verify your vst plug-ins "
         "directory in the preferences."},
        {"a relocation to another plug-in, then cancelled",
         [](SlotControllerTest& t) {
             VSTHost::CVSTPluginPropertyValue value;
             (void)value.LoadPlugin("/nowhere/Gone.so", "1234");
             t.Slot().SetValue(value);
             // There is just one answer. The first dialog returns the test plug-in, which is not
             // the one the slot wants; the second finds no answer left and counts as cancelled,
             // which ends the retries.
             t.chooser.answers = {kSlotFixtureParams};
             t.slot->RelocateVSTPlugin();
             EXPECT_EQ(t.chooser.asked.size(), 2u) << "asked again after the failure";
         },
         "Error Relocating the Plug-In: Could not reload \"Gone (64-bit)\" from this file.\n\nPlease select a compatible "
         "plug-in."},
    };
    for (const auto& c : cases)
    {
        model.Clear();
        // The backend keeps all boxes it has shown, so each row compares only those that come
        // after this count.
        const std::size_t seen = backend.GetShownMessageBoxes().size();
        // The relocation row counts the dialogs, so those of earlier rows must not be included.
        chooser.asked.clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        c.run(*this);
        EXPECT_EQ(Boxes(seen), c.boxes) << c.name;
    }
}

/** "Save As..." writes the slot to a file of the folders, which the shared "Select" menu of every
    slot with those folders then offers, and choosing it loads the slot again. */
TEST_F(SlotControllerTest, SlotsSaveToAndLoadFromTheirFolders)
{
    const std::string folder = mFolder.MakeFolder("slots");
    // The same folder serves as the place for the files and as the root of the "Select" menu, so a
    // saved file appears directly in that menu under its name without the extension.
    const std::string loadSave = " load_save_object_id='slot' load_save_file_types='*.slot' load_save_directories='" +
                                 folder + "' load_save_root_path='" + folder + "'";
    ASSERT_TRUE(LoadSlot(std::string(kSlotAttributes) + loadSave)) << Log();
    VSTHost::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(kSlotFixtureParams, "0"));
    Slot().SetValue(value);
    // Kept to compare with the name after the round trip, so the test does not depend on what the
    // plug-in calls itself.
    const std::string loadedName = Text("name");
    chooser.answers = {folder + "/Mine.slot"};
    Popup("Save As...");
    ASSERT_TRUE(menuScript.chosen);
    ASSERT_TRUE(std::filesystem::exists(folder + "/Mine.slot")) << Boxes();

    // Emptying the slot first makes sure that the plug-in found later comes from the file.
    slot->RemovePlugin();
    EXPECT_EQ(Param("loaded").GetValue(), 0);
    Popup();
    EXPECT_NE(std::find(menuScript.shown.begin(), menuScript.shown.end(), "  Mine"), menuScript.shown.end())
        << ::testing::PrintToString(menuScript.shown);
    Popup("Select/Mine");
    EXPECT_TRUE(menuScript.chosen);
    EXPECT_EQ(Param("loaded").GetValue(), 1) << Boxes();
    EXPECT_EQ(Text("name"), loadedName);
    EXPECT_EQ(Param("show").GetValue(), 1) << "the loaded plug-in shows its editor";
}

/** The audio I/O window edits a copy of the slot's map; an accepted change puts a new value with
    that map in the slot, as one gesture. */
TEST_F(SlotControllerTest, AudioIOEditsTheMapOfANewValue)
{
    struct
    {
        const char* name;
        bool accept;
        // A value of -1 leaves the map as it was handed over, which is the case of pressing OK
        // without an edit.
        int inputs;
        int expectedInputs;
        int gestures;
    } const cases[] = {
        {"accepted with one input", true, 1, 1, 1},
        {"accepted unchanged", true, -1, -1, 0},
        {"cancelled", false, 1, -1, 0},
    };
    for (const auto& c : cases)
    {
        model.Clear();
        std::vector<std::string> asked;
        // Takes the place of the real window. It is set anew for each row because it captures that
        // row's locals by reference.
        services.editAudioIO = [&](DSP::CProcessorIOMap& map, Plugin::IAudioProcessor&, int channels,
                                   const std::string& title, GUI::CWidget*) {
            asked.push_back(title + " " + std::to_string(channels));
            // The map is edited even in the cancelled row, so that row proves that the edit stays
            // in the copy: the slot still reports -1.
            if (c.inputs >= 0)
                map.SetInputsCount(c.inputs);
            return c.accept;
        };
        ASSERT_TRUE(LoadSlot(kSlotAttributes, "<PARAM id='dsp.connected_inputs_count' max='8' default='1.6'/>"
                                              "<PARAM id='dsp.connected_outputs_count' max='8' default='2'/>"))
            << Log();
        VSTHost::CVSTPluginPropertyValue value;
        ASSERT_TRUE(value.LoadPlugin(kSlotFixtureParams, "0"));
        Slot().SetValue(value);
        Find<DataModel::ICaptureString>("custom")->SetValue("Lead");
        int gestures = 0;
        CLoggingCommand counter(slotLog, "gesture");
        slotLog.clear();
        // Added after the value and custom name are set, so only what EditAudioIO does is counted.
        Slot().GetBeginCaptureEventProvider()->AddListener(counter);
        slot->EditAudioIO(); // the menu's "Audio I/O..." (a path of ChoosePath cannot name it)
        Slot().GetBeginCaptureEventProvider()->PurgeListener(&counter);
        gestures = static_cast<int>(slotLog.size());
        // The title starts with the custom name, so a user with several slots can tell which one
        // the window belongs to.
        EXPECT_EQ(asked, Lines{"Lead Audio I/O 2"}) << c.name;
        const auto* held = static_cast<const CAudioPluginPropertyValue*>(
            Slot().GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
        ASSERT_NE(held, nullptr) << c.name;
        EXPECT_EQ(held->GetIOMap().GetInputsCount(), c.expectedInputs) << c.name;
        // The new value must carry the plug-in over along with the changed map, or editing the
        // channels would empty the slot.
        EXPECT_NE(held->GetPlugin(), nullptr) << c.name;
        // An accepted map that equals the stored one opens no gesture, which avoids an undo step
        // without content.
        EXPECT_EQ(gestures, c.gestures) << c.name;
    }
}

/** A mapping whose controls have run out. */
class CFullMapping final : public IPluginSlotMapping
{
public:
    // Keeps a reference to the log, which therefore has to outlive the mapping.
    explicit CFullMapping(std::vector<std::string>& calls) : mCalls(calls) {}
    void Update() override { mCalls.push_back("update"); }
    void Release() override {}
    void StartLearning() override { mCalls.push_back("learn"); }
    void StopLearning() override {}
    // False tells the controller that no control was free; together with MapAll and Paste, which
    // also return false, this leads to each of the failure messages.
    bool Toggle(int index) override
    {
        mCalls.push_back("toggle " + std::to_string(index));
        return false;
    }
    bool MapAll() override { return false; }
    // Hands out a newly allocated menu and keeps no pointer to it.
    GUI::CMenuBase* CreateMenu() override
    {
        auto* menu = new GUI::CMenu("Params Map");
        menu->AddTextItem("Map All Params", "");
        return menu;
    }
    bool HasAssignments() override { return false; }
    void Copy(Serialization::IObjectClipboard&) override { mCalls.push_back("copy"); }
    bool Paste(Serialization::IObjectClipboard&) override { return false; }

private:
    std::vector<std::string>& mCalls;
};

TEST_F(SlotControllerTest, MappingFailuresAreReportedWithTheirTitles)
{
    struct
    {
        const char* name;
        const char* more;
        std::function<void(SlotControllerTest&)> run;
        std::string boxes;
        // What the slot's message string should hold afterwards. A slot that names such a string
        // gets the text there and shows no box; the other rows leave it empty.
        const char* message;
    } const cases[] = {
        {"one parameter", "", [](SlotControllerTest& t) { t.slot->MapParam(3); },
         "Parameter Mapping Failed: Could not map parameter: all controls are already assigned.", ""},
        {"all parameters, no message string", "", [](SlotControllerTest& t) { t.slot->MapAllParams(); },
         "Not Enough Controls for All Parameters: All parameters could not be mapped: not enough controls available.",
         ""},
        {"all parameters, told in the message string", " message_string_id='message'",
         [](SlotControllerTest& t) { t.slot->MapAllParams(); }, "", "Not enough controls for all parameters."},
        {"a paste with its map", "",
         [](SlotControllerTest& t) {
             // The copy supplies a plug-in for the paste. The mapping's part of the paste then
             // fails, and that is reported as an incomplete mapping.
             t.slot->CopyPlugin();
             t.slot->PastePluginWithMap();
         },
         "Incomplete Parameter Mapping: Could not map all parameters: all controls are already assigned.", ""},
    };
    // Installed before any slot is loaded, since the controller asks for its mapping itself. It
    // captures the fixture, so the calls go to a log that outlasts the rows.
    services.makeMapping = [this](CLoadAudioPluginAction&) { return std::make_unique<CFullMapping>(mappingCalls); };
    for (const auto& c : cases)
    {
        model.Clear();
        const std::size_t seen = backend.GetShownMessageBoxes().size();
        ASSERT_TRUE(LoadSlot(std::string(kSlotAttributes) + " param_mapping_property_id='map'" + c.more,
                             "<PROPERTY id='map' name='Map'/>"))
            << Log();
        Place();
        c.run(*this);
        EXPECT_EQ(Boxes(seen), c.boxes) << c.name;
        EXPECT_EQ(Text("message"), c.message) << c.name;
    }
}

TEST_F(SlotControllerTest, TheParameterMappingHasItsShareOfTheMenuAndTheLoads)
{
    services.makeMapping = [this](CLoadAudioPluginAction&) { return std::make_unique<CFullMapping>(mappingCalls); };
    ASSERT_TRUE(LoadSlot("plugin_property_id='dsp.input_property2' sample_rate_param_id='rate'"
                         " param_mapping_property_id='map'",
                         "<PROPERTY id='dsp.input_property2' name='Slot 2'/><PROPERTY id='map' name='Map'/>"))
        << Log();
    // The attributes above bind the slot to a property with a number in its id, so the value is
    // set on that property by name.
    Find<DataModel::ICaptureCustomProperty>("dsp.input_property2")
        ->SetValue(CFakeSlotValue(std::make_shared<CFakePlugin>(1, true)));
    Popup();
    EXPECT_NE(std::find(menuScript.shown.begin(), menuScript.shown.end(), "Params Map"), menuScript.shown.end());
    EXPECT_NE(std::find(menuScript.shown.begin(), menuScript.shown.end(), "Paste with Map (off)"),
              menuScript.shown.end());
    // Placing the plug-in and opening the menu may have logged calls too; after this the first
    // entry is what the removal does.
    mappingCalls.clear();
    slot->RemovePlugin();
    EXPECT_EQ(mappingCalls.front(), "toggle -1") << "a removed plug-in's assignments are freed";
}

/** The slot's own mapping over the table: an entry of "Params Map" assigns the parameter to the
    first free control, which then shows its name and follows it; learn mode assigns the next
    parameter touched; a removed plug-in frees its controls. */
TEST_F(SlotControllerTest, ParametersMapToTheSkinsControlsThroughTheMenuAndLearning)
{
    // The control, name and enabled lists are matched by position: c0, n0 and e0 describe the
    // first control, c1, n1 and e1 the second. The strings' defaults are the texts of a free
    // control.
    ASSERT_TRUE(LoadSlot("plugin_property_id='dsp.input_property1' sample_rate_param_id='rate'"
                         " param_mapping_property_id='map' mapping_parameters_ids='c0;c1'"
                         " mapping_parameters_names_strings_ids='n0;n1' mapping_enabled_param_ids='e0;e1'",
                         "<PROPERTY id='dsp.input_property1' name='Slot 1'/><PROPERTY id='map' name='Map'/>"
                         "<PARAM id='c0' name='Control A' max='1'/><PARAM id='c1' name='Control B' max='1'/>"
                         "<STRING id='n0' default='Free A'/><STRING id='n1' default='Free B'/>"
                         "<PARAM id='e0' max='1'/><PARAM id='e1' max='1'/>"))
        << Log();
    auto* property = Find<DataModel::ICaptureCustomProperty>("dsp.input_property1");
    // Three parameters, P0 to P2, for only two controls; item k of the fake's list is the
    // parameter Pk.
    const auto plugin = std::make_shared<CFakePlugin>(3, true);
    property->SetValue(CFakeSlotValue(plugin));

    // Both controls are free, so P1 goes to the first: its name appears in n0 and e0 turns to 1.
    Popup("Params Map/P1");
    ASSERT_TRUE(menuScript.chosen);
    EXPECT_EQ(Text("n0"), "P1");
    EXPECT_EQ(Param("e0").GetValue(), 1);
    // Opened again because the recorded lines are those of the menu before the assignment.
    Popup();
    const auto has = [&](const std::string& line) {
        return std::find(menuScript.shown.begin(), menuScript.shown.end(), line) != menuScript.shown.end();
    };
    EXPECT_TRUE(has("Params Map [x]")) << ::testing::PrintToString(menuScript.shown);
    EXPECT_TRUE(has("  P1 (Control A) [x]"));
    EXPECT_TRUE(has("  Learn Mode (Off)"));

    // The edits now count as coming from another thread, and the control changes only when the
    // queue is run.
    invoker.current = false;
    plugin->processor.list.items[1]->BeginCapture();
    plugin->processor.list.items[1]->SetValue(0.25);
    plugin->processor.list.items[1]->EndCapture();
    invoker.RunAll();
    EXPECT_DOUBLE_EQ(Param("c0").GetValue(), 0.25) << "the control follows its parameter's gesture";

    // The entry's text contains its state, so the path must name it as it reads while learning is
    // off.
    Popup("Params Map/Learn Mode (Off)");
    EXPECT_TRUE(slot->IsLearning());
    // A change alone is enough to be learned, without a gesture around it. P2 takes c1, because c0
    // already belongs to P1.
    plugin->processor.list.items[2]->SetValue(0.5);
    invoker.RunAll();
    EXPECT_EQ(Text("n1"), "P2") << "learned";
    EXPECT_EQ(Param("e1").GetValue(), 1);

    // Removal is done on the model's thread again; the run after it handles whatever was still
    // queued.
    invoker.current = true;
    slot->RemovePlugin();
    invoker.RunAll();
    // Freed controls get back their default texts instead of empty ones, their enabled flags drop
    // to 0, and learning ends with the plug-in it was for.
    EXPECT_EQ(Text("n0"), "Free A");
    EXPECT_EQ(Text("n1"), "Free B");
    EXPECT_EQ(Param("e0").GetValue(), 0);
    EXPECT_FALSE(slot->IsLearning());
}

TEST_F(SlotControllerTest, LoadingAsksForTheFormatsFileInItsFolder)
{
    ASSERT_TRUE(LoadSlot(std::string(kSlotAttributes) + " vst_path_string_id='folders'",
                         "<STRING id='folders' default='/opt/vst;/usr/lib/vst'/>"))
        << Log();
    // The chooser has no answers here, so both dialogs count as cancelled and only what was asked
    // for is left to check.
    slot->LoadVSTPlugin();
    slot->LoadVST3Plugin();
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].title, "Open VST Plug-In (64-bit)");
    // The string lists two folders separated by a semicolon; the dialog starts in the first.
    EXPECT_EQ(chooser.asked[0].folder, "/opt/vst");
    EXPECT_EQ(chooser.asked[0].types, Lines{"so"});
    EXPECT_FALSE(chooser.asked[0].openBundles);
    EXPECT_EQ(chooser.asked[1].title, "Open VST3 Plug-In (64-bit)");
    EXPECT_EQ(chooser.asked[1].types, Lines{"vst3"});
    EXPECT_EQ(Boxes(), "") << "cancelled dialogs change nothing and say nothing";
}

TEST_F(SlotControllerTest, MIDIRoutingEntriesEditTheSlotsConnections)
{
    ASSERT_TRUE(LoadSlot("plugin_property_id='dsp.input_property1' sample_rate_param_id='rate' midi_routing_property_id='routing'"
                             " midi_input_ports='Keys;Pads' midi_output_ports='Out'",
                         "<PROPERTY id='dsp.input_property1' name='Slot 1'/>"
                         "<PROPERTY id='routing' name='Routing'/>"))
        << Log();
    // The index comes from the number at the end of the property id.
    EXPECT_EQ(slot->GetSlotIndex(), 1);
    auto* property = Find<DataModel::ICaptureCustomProperty>("dsp.input_property1");
    ASSERT_NE(property, nullptr);
    property->SetValue(CFakeSlotValue(std::make_shared<CFakePlugin>(1, true)));
    // Choosing a channel connects the port in the same step, so the port and the top entry are
    // checked along with "Channel 3".
    Popup("MIDI Input/Pads/Channel 3");
    Popup("MIDI Output/Out");
    Popup();
    // A reference to the script's list, not a copy, so it shows these lines only until the menu is
    // opened again.
    const Lines& shown = menuScript.shown;
    const auto has = [&](const std::string& line) { return std::find(shown.begin(), shown.end(), line) != shown.end(); };
    EXPECT_TRUE(has("MIDI Input [x]"));
    EXPECT_TRUE(has("  Pads [x]"));
    EXPECT_TRUE(has("    Channel 3 [x]"));
    EXPECT_TRUE(has("  Keys"));
    EXPECT_TRUE(has("MIDI Output [x]"));
    EXPECT_TRUE(has("  Out [x]"));
    // "None" removes the connection. The entry must then read "MIDI Input" exactly; with a port
    // still connected it would end in " [x]".
    Popup("MIDI Input/None");
    Popup();
    EXPECT_TRUE(std::find(menuScript.shown.begin(), menuScript.shown.end(), "MIDI Input") != menuScript.shown.end());
}

} // namespace
} // namespace Velmor::Audio::PluginHost

namespace Velmor::Audio::PluginHost
{
namespace
{

/** The product's own bundle and a plug-in of the system, each loaded through the slot menu, saved
    with the model's state and restored into a new model. */
TEST_F(SlotControllerTest, PlugInsLoadedThroughTheMenuComeBackWithTheModelsState)
{
    // The folder list takes the directory that contains the bundle, not the bundle itself.
    const std::string bundleFolder = std::filesystem::path(KORDRAX_BUNDLE).parent_path().string();
    SetPluginFolders(EPluginFormat::VST3, {bundleFolder});
    // Replaces the folder the fixture has set. The fixture's destructor empties the VST2 list, but
    // not the VST3 list, which the end of this test does.
    SetPluginFolders(EPluginFormat::VST2, {"/usr/lib/vst"});
    struct
    {
        const char* entry;
        std::string file;
    } const rows[] = {
        {"Load VST3...", KORDRAX_BUNDLE},
        {"Load VST...", "/usr/lib/vst/MaFreeverb-vst.so"},
    };
    for (const auto& row : rows)
    {
        // Adds the file to each failure message, since both rows run the same checks.
        SCOPED_TRACE(row.file);
        model.Clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        chooser.answers = {row.file};
        Popup(row.entry);
        ASSERT_EQ(Param("loaded").GetValue(), 1) << Boxes();
        // The plug-in's own name is recorded before the custom name covers it, and serves as the
        // proof at the end.
        const std::string name = Text("name");
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(Param("show").GetValue(), 1) << "a loaded plug-in shows its editor";
        Find<DataModel::ICaptureString>("custom")->SetValue("Keep");

        AppEngine::CModelState state;
        state.CaptureFromModel(model.GetObjects(), nullptr, false);
        ::Velmor::Testing::CMemoryDataStream saved;
        // The state goes into memory, outside the model, so it survives the clearing that follows.
        ASSERT_TRUE(state.SerializeTo(saved));

        model.Clear();
        ASSERT_TRUE(LoadSlot()) << Log();
        // Shows that the new model starts empty, so the plug-in seen after the restore can come
        // only from the saved state.
        EXPECT_EQ(Param("loaded").GetValue(), 0);
        AppEngine::CModelState read;
        ASSERT_TRUE(read.DeSerializeFrom(saved));
        // Restoring has to load the plug-in again from what was saved, because no dialog or menu
        // is involved this time.
        read.RestoreToModel(model.GetObjects());
        EXPECT_EQ(Param("loaded").GetValue(), 1);
        EXPECT_EQ(Text("custom"), "Keep");
        EXPECT_EQ(Text("name"), "Keep") << "the slot's own name shows";
        // Without a custom name the text falls back to the plug-in's own, which must match the one
        // recorded before saving.
        Find<DataModel::ICaptureString>("custom")->SetValue("");
        EXPECT_EQ(Text("name"), name);
    }
    SetPluginFolders(EPluginFormat::VST3, {});
}

} // namespace
} // namespace Velmor::Audio::PluginHost
