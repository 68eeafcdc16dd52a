// The audio I/O window on the headless backend; its modal loop runs steps the test posts to
// the test thread's run loop.
#include "Velmor/Audio/PluginHost/SlotUI/CAudioPluginIOWindow.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/SlotIOMap.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include "Common/Velmor/Audio/PluginHost/FakeHostedPlugin.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{
namespace
{

// Drives the audio I/O window without a display. A rig owns the headless backend, a run loop, a
// fake processor, the channel map and the window built on them. Some tests open the window
// directly, choose list items and compare the map with the rows shown. The closing tests run it
// modally instead, with a step queued beforehand that edits and then closes it from inside the
// loop. The map is the state both sides share: the window writes choices into it, and a separate
// store call carries it to a plug-in slot.
class CStep final : public GUI::Private::CRunLoopItem
{
public:
    explicit CStep(std::function<void()> run) : mRun(std::move(run)) {}
    void Run() override { mRun(); }

private:
    std::function<void()> mRun;
};

struct CWindowRig
{
    // By default the processor has more inputs (4) than the host has channels (2), so a row's own
    // channel can lie outside what its list offers.
    explicit CWindowRig(int inputs = 4, int outputs = 2, int hostInputs = 2, int hostOutputs = 2)
        : processor({}, inputs, outputs), window(backend, map, processor, hostInputs, hostOutputs)
    {
    }
    // The title is set only once the native window exists; a false return lets the test stop
    // before it touches lists that were never filled.
    bool Open()
    {
        if (!window.CreateNativeWindow(0))
            return false;
        window.SetTitle("Audio I/O");
        return true;
    }
    /** Runs the window modally with the step posted to run inside its loop. */
    bool RunWith(std::function<void()> step)
    {
        // The step has to be queued first, because RunModal returns only after the window has
        // closed. For the same reason each step must end by closing the window.
        EXPECT_TRUE(loop.Post(std::make_unique<CStep>(std::move(step))));
        return window.RunModal(nullptr);
    }
    void Key(int key)
    {
        // Only a key-down is sent, addressed to the native handle, so this works only while the
        // window exists, that is from inside a modal step.
        GUI::Private::SBackendInput input;
        input.kind = GUI::Private::EBackendInput::kKeyDown;
        input.window = window.GetNativeHandle();
        input.key = key;
        backend.Send(input);
    }
    std::vector<std::string> Items(GUI::Widgets::CDropDownListWidgetBase& list) const
    {
        // Reads the texts in list order, so one comparison checks wording, order and count
        // together.
        std::vector<std::string> items;
        for (int i = 0; i < list.GetItemsCount(); ++i)
            items.push_back(list.GetItem(i));
        return items;
    }
    /** Writes the window as drawn now to name.png in the folder VELMOR_SCREENSHOTS names. */
    void Screenshot(const char* name)
    {
        // Without the variable nothing is drawn or written, which keeps ordinary test runs free of
        // files.
        const char* folder = std::getenv("VELMOR_SCREENSHOTS");
        if (folder == nullptr)
            return;
        // The picture is taken from the back buffer, so the content has to be painted into it
        // first.
        GUI::PaintWindow(backend, window.GetNativeHandle(),
                         [&](Graphics::IDrawSurface& surface) { window.GetContent()->DrawTree(surface); });
        GUI::Private::WriteBackBufferToPNGFile(backend, window.GetNativeHandle(),
                                               (std::string(folder) + "/" + name + ".png").c_str());
    }

    // The order of these members matters: the loop takes the backend's clock, and the window is
    // built on the backend, map and processor. Declared last, the window is constructed after them
    // and destroyed before them.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    Testing::CFakeProcessor processor;
    DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window;
};

TEST(CAudioPluginIOWindowTest, AutomaticMapOffersEveryCountAndShowsNoRows)
{
    CWindowRig rig;
    ASSERT_TRUE(rig.Open());
    GUI::Widgets::CSysParamDropDownListView& inputs = *rig.window.GetInputsCountList();
    // Item 0 is the automatic choice and item n + 1 stands for the count n, so four processor
    // inputs give six items, from "Automatic (4)" to "4 Inputs".
    EXPECT_EQ(rig.Items(inputs),
              (std::vector<std::string>{"Automatic (4)", "0 Inputs", "1 Input", "2 Inputs", "3 Inputs", "4 Inputs"}));
    EXPECT_EQ(inputs.GetSelectedItem(), 0);
    EXPECT_EQ(rig.Items(*rig.window.GetOutputsCountList()),
              (std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}));
    EXPECT_FALSE(rig.window.IsInputHeaderShown());
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(rig.window.IsInputRowShown(k)) << k;
    rig.Screenshot("audio-io-automatic");
}

struct SCountCase
{
    const char* name;
    int countBefore; // -1: automatic
    // An index into the count list, one above the count it means: item 3 chooses 2 inputs, and
    // item 0 chooses -1, automatic.
    int chosenItem;
    // The text before anything is chosen. It carries the processor's count only if the map was
    // automatic when the window opened.
    const char* firstItem;
    int shownRows;
    std::vector<int> channels; // the map's channel per shown row
    std::vector<int> selected; // the item each shown row's list selects
};

class CAudioPluginIOWindowCountTest : public ::testing::TestWithParam<SCountCase>
{
};

TEST_P(CAudioPluginIOWindowCountTest, ChoosingACountShowsItsRows)
{
    const SCountCase& c = GetParam();
    CWindowRig rig;
    // Set before opening, because the window fills its lists from the map at that point.
    rig.map.SetInputsCount(c.countBefore);
    ASSERT_TRUE(rig.Open());
    GUI::Widgets::CSysParamDropDownListView& inputs = *rig.window.GetInputsCountList();
    EXPECT_EQ(inputs.GetItem(0), c.firstItem);
    inputs.ChooseItem(c.chosenItem);
    EXPECT_EQ(rig.map.GetInputsCount(), c.chosenItem - 1);
    EXPECT_EQ(rig.window.IsInputHeaderShown(), c.shownRows > 0);
    // Checks all four rows the processor has, so a row left visible beyond the chosen count fails
    // too.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rig.window.IsInputRowShown(k), k < c.shownRows) << k;
    // The expected vectors hold one entry per shown row, so this loop must stop at shownRows; with
    // zero rows they are empty.
    for (int k = 0; k < c.shownRows; ++k)
    {
        EXPECT_EQ(rig.map.GetInputChannel(k), c.channels[static_cast<std::size_t>(k)]) << k;
        // A channel list has "None" at item 0 and channel n at item n + 1. Channel 1 therefore
        // selects item 2, while channel 3 has no item with two host channels and falls back to 0.
        EXPECT_EQ(rig.window.GetInputChannelList(k).GetSelectedItem(), c.selected[static_cast<std::size_t>(k)]) << k;
    }
}

// Leaving automatic gives each row the channel of its own index. Growing a fixed count keeps the
// old rows and maps the new ones to -1: from 1 to 3 inputs the channels become 0, -1, -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CAudioPluginIOWindowCountTest,
    ::testing::Values(SCountCase{"TwoAfterAutomatic", -1, 3, "Automatic (4)", 2, {0, 1}, {1, 2}},
                      SCountCase{"ZeroShowsNoRows", -1, 1, "Automatic (4)", 0, {}, {}},
                      // Beyond the two host channels a row shows "None".
                      SCountCase{"FourAfterAutomatic", -1, 5, "Automatic (4)", 4, {0, 1, 2, 3}, {1, 2, 0, 0}},
                      SCountCase{"AddedRowsMapToNone", 1, 4, "Automatic", 3, {0, -1, -1}, {1, 0, 0}},
                      SCountCase{"AutomaticLaterHasNoCount", 2, 0, "Automatic", 0, {}, {}}),
    [](const ::testing::TestParamInfo<SCountCase>& info) { return std::string(info.param.name); });

TEST(CAudioPluginIOWindowTest, ChannelChoicesWriteTheMapAndRefillingWritesNothing)
{
    CWindowRig rig;
    rig.map.SetInputsCount(2);
    rig.map.SetInputChannel(1, 5);
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.window.GetInputsCountList()->GetSelectedItem(), 3);
    // The sixth host channel is not offered: "None" shows, the map keeps it.
    EXPECT_EQ(rig.window.GetInputChannelList(1).GetSelectedItem(), 0);
    // Filling the list selects "None" for this row, and that selection must not be written back
    // over the 5.
    EXPECT_EQ(rig.map.GetInputChannel(1), 5);
    EXPECT_EQ(rig.Items(rig.window.GetInputChannelList(0)),
              (std::vector<std::string>{"None", "Channel 1", "Channel 2"}));

    rig.window.GetInputChannelList(0).ChooseItem(0);
    EXPECT_EQ(rig.map.GetInputChannel(0), -1);
    // Rows follow the count, not the channel, so an input mapped to nothing keeps its row.
    EXPECT_TRUE(rig.window.IsInputRowShown(0));
    rig.window.GetInputChannelList(1).ChooseItem(2);
    // A real choice does replace the channel that could not be shown: item 2 turns 5 into 1.
    EXPECT_EQ(rig.map.GetInputChannel(1), 1);

    // An outputs count change refills both sides without writing the inputs.
    rig.window.GetOutputsCountList()->ChooseItem(2);
    EXPECT_EQ(rig.map.GetInputChannel(0), -1);
    EXPECT_EQ(rig.map.GetInputChannel(1), 1);
    EXPECT_TRUE(rig.window.IsOutputHeaderShown());

    rig.window.GetMuteBox()->Click();
    EXPECT_TRUE(rig.map.GetMuteUnusedChannels());
    rig.Screenshot("audio-io-two-inputs");
}

TEST(CAudioPluginIOWindowTest, ManyInputsWrapIntoFurtherColumns)
{
    CWindowRig rig(40, 2, 8, 2);
    rig.map.SetInputsCount(40);
    ASSERT_TRUE(rig.Open());
    const auto left = [&](int row) { return rig.window.GetInputChannelList(row).GetFrame().GetX(); };
    const auto top = [&](int row) { return rig.window.GetInputChannelList(row).GetFrame().GetY(); };
    EXPECT_EQ(left(0), left(1));
    // Counts the rows that share the first column's left edge. The bound of 40 keeps the loop from
    // asking for a row that does not exist, and the assertion after it then reports that nothing
    // wrapped.
    int wrapped = 1;
    while (wrapped < 40 && left(wrapped) == left(0))
        ++wrapped;
    ASSERT_LT(wrapped, 40);
    EXPECT_EQ(top(wrapped), top(0));
    // The column's height runs from the top of its first row to the bottom of its last; row 0's
    // height is used for the last row as well.
    EXPECT_LE(top(wrapped - 1) + rig.window.GetInputChannelList(0).GetFrame().GetHeight() - top(0),
              CAudioPluginIOWindow::kMaxListHeight);
}

struct SCloseCase
{
    const char* name;
    // Called inside the modal loop with the window still open, after the step has changed the
    // count.
    std::function<void(CWindowRig&)> close;
    bool accepted;
};

class CAudioPluginIOWindowCloseTest : public ::testing::TestWithParam<SCloseCase>
{
};

/** A slot holding the fake plug-in, for the one-gesture store. */
class CTestSlotValue final : public CAudioPluginPropertyValue
{
public:
    explicit CTestSlotValue(std::shared_ptr<Plugin::IAudioPlugin> plugin) { SetPluginObject(std::move(plugin)); }
    IDynamicPropertyValue* Clone() const override { return new CTestSlotValue(*this); }
    const char* GetTypeId() const override { return "{6F0D4D44-3E0B-4A43-9C7B-7D2C1B0E5A11}"; }
    std::string GetPluginName() const override { return "Fake"; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
    // Private, so code outside the class copies a value through Clone.
    CTestSlotValue(const CTestSlotValue& other) = default;
};

TEST_P(CAudioPluginIOWindowCloseTest, OnlyOkChangesTheSlotInOneGesture)
{
    const SCloseCase& c = GetParam();
    auto plugin = std::make_shared<Testing::CFakePlugin>("Fake", std::vector<std::string>{}, 4, 2);
    DataModel::Objects::CCaptureCustomProperty slot;
    slot.SetValue(CTestSlotValue(plugin));
    int changes = 0;
    // The listener lives on the stack, so it is taken off the slot again at the end of the test.
    Testing::CFunctionCommand counted([&] { ++changes; });
    slot.GetValueChangedEventProvider()->AddListener(counted);

    CWindowRig rig;
    // The rig gets its own copy of the slot's map, so edits in the window cannot reach the slot by
    // themselves.
    rig.map = static_cast<const CAudioPluginPropertyValue*>(
                  slot.GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId))
                  ->GetIOMap();
    const bool accepted = rig.RunWith([&] {
        rig.window.GetInputsCountList()->ChooseItem(3);
        c.close(rig);
    });
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_FALSE(rig.window.IsCreated());
    // Accepting only reports true; putting the map into the slot is the caller's part, and the
    // store returns true because the count changed from automatic to 2.
    if (accepted)
        EXPECT_TRUE(StoreSlotIOMap(slot, rig.map));
    // Fetched after the store, since storing a changed map puts a new value in the slot.
    const auto* stored = static_cast<const CAudioPluginPropertyValue*>(
        slot.GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    EXPECT_EQ(stored->GetIOMap().GetInputsCount(), c.accepted ? 2 : -1);
    EXPECT_EQ(changes, c.accepted ? 1 : 0);
    EXPECT_FALSE(slot.IsCapturing());
    // The same map again stores nothing.
    EXPECT_FALSE(StoreSlotIOMap(slot, stored->GetIOMap()));
    slot.GetValueChangedEventProvider()->PurgeListener(&counted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CAudioPluginIOWindowCloseTest,
    ::testing::Values(SCloseCase{"Ok", [](CWindowRig& rig) { rig.window.GetOkButton().Click(); }, true},
                      SCloseCase{"Return", [](CWindowRig& rig) { rig.Key(GUI::Keys::kVirtualKeyEnter); }, true},
                      SCloseCase{"Cancel", [](CWindowRig& rig) { rig.window.GetCancelButton().Click(); }, false},
                      SCloseCase{"Escape", [](CWindowRig& rig) { rig.Key(GUI::Keys::kVirtualKeyEsc); }, false}),
    [](const ::testing::TestParamInfo<SCloseCase>& info) { return std::string(info.param.name); });

TEST(CAudioPluginIOWindowTest, ParentWithoutWindowRunsNothing)
{
    CWindowRig rig;
    GUI::CWidget parent;
    // No step is queued to close the window here, so the call has to return at once. A null
    // parent, as the modal tests pass, does run the loop.
    EXPECT_FALSE(rig.window.RunModal(&parent));
    EXPECT_FALSE(rig.window.IsCreated());
    EXPECT_EQ(rig.map.GetInputsCount(), -1);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
