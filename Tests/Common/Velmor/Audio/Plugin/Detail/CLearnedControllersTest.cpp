/*
 * Feeds MIDI control changes and elapsed time to the learned controllers and checks the host
 * adapters they move. An incoming change is matched by channel and number against the input
 * settings and written to the adapter at the matching setting's index. That adapter then stays in
 * capture until Advance has counted off the gesture length. In the other direction an output value
 * becomes a control change event, but only when its 7-bit value differs from the one last sent.
 */
#include "../PluginTestSupport.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/Detail/CLearnedControllers.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

/** Two parameters 0..1, the first learned for controller 7 on channel 2. */
class LearnedControllersTest : public ::testing::Test
{
protected:
    LearnedControllersTest()
    {
        // Index ties everything together: item i of the infos, of the adapters and of the input
        // settings describe the same parameter, so the order of these two matters.
        infos.items.emplace_back(EParamType::Real, "A", "", "", nullptr, 0.0, 1.0, 0.0);
        infos.items.emplace_back(EParamType::Real, "B", "", "", nullptr, 0.0, 1.0, 0.0);
        adapters = std::make_unique<Audio::Plugin::Testing::CAdapters>(infos);
        IMIDICCSetting& setting = midi.GetInputCCSettings().GetItem(0);
        setting.SetMIDIEnabled(true);
        setting.SetNumber(7);
        setting.SetChannel(2);
        setting.SetMin(0.0);
        setting.SetMax(1.0);
        // Counted in the same unit as the argument of Advance; the tests' sums of 60, 50 or 99 are
        // measured against this 100.
        controllers.SetGestureLength(100);
    }

    Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> infos;
    std::unique_ptr<Audio::Plugin::Testing::CAdapters> adapters;
    CMIDIController midi{2, 1};
    CLearnedControllers controllers{2, 1};
};

TEST_F(LearnedControllersTest, AControlChangeSetsItsParameterAsOneGesture)
{
    auto& a = adapters->GetItem(0);
    const auto& settings = midi.GetInputCCSettings();
    // Value 127 would move "A" to 1.0 if either call matched, so the 0.0 below shows that both
    // channel and number must agree.
    controllers.Receive(3, 7, 127, settings, infos, *adapters); // another channel
    controllers.Receive(2, 8, 127, settings, infos, *adapters); // another controller
    EXPECT_EQ(a.GetValue(), 0.0);
    EXPECT_FALSE(a.IsCapturing());

    controllers.Receive(2, 7, 127, settings, infos, *adapters);
    EXPECT_EQ(a.GetValue(), 1.0);
    EXPECT_TRUE(a.IsCapturing());
    EXPECT_EQ(adapters->GetItem(1).GetValue(), 0.0);

    // The gesture lasts its length after the last change.
    controllers.Advance(60, adapters.get());
    // Restarts the count at 60: the next 60 leaves 40 to go, so the capture still holds, and the
    // last 60 uses them up. Without the restart the gesture would have ended at 100, before the
    // check at 120.
    controllers.Receive(2, 7, 0, settings, infos, *adapters);
    controllers.Advance(60, adapters.get());
    EXPECT_TRUE(a.IsCapturing());
    EXPECT_EQ(a.GetValue(), 0.0);
    controllers.Advance(60, adapters.get());
    EXPECT_FALSE(a.IsCapturing());
}

TEST_F(LearnedControllersTest, GesturesOnSeveralParametersEndEachInTurn)
{
    // Controller 7 drives both parameters, the second only on channel 3.
    IMIDICCSetting& second = midi.GetInputCCSettings().GetItem(1);
    second.SetMIDIEnabled(true);
    second.SetNumber(7);
    second.SetChannel(3);
    second.SetMin(0.0);
    second.SetMax(1.0);
    const auto& settings = midi.GetInputCCSettings();
    auto& a = adapters->GetItem(0);
    auto& b = adapters->GetItem(1);

    controllers.Receive(2, 7, 127, settings, infos, *adapters);
    controllers.Advance(50, adapters.get());
    controllers.Receive(3, 7, 127, settings, infos, *adapters);
    controllers.Receive(2, 7, 64, settings, infos, *adapters); // restarts a's gesture, still one
    // Both gestures were started or restarted at 50, so 30 remain of each here. Had a's count run
    // on from its first change, it would have ended at 100.
    controllers.Advance(70, adapters.get());
    EXPECT_TRUE(a.IsCapturing());
    EXPECT_TRUE(b.IsCapturing());
    controllers.Advance(40, adapters.get());
    EXPECT_FALSE(a.IsCapturing());
    EXPECT_FALSE(b.IsCapturing());

    // Ended gestures leave nothing running: a new one still ends on time.
    controllers.Receive(3, 7, 0, settings, infos, *adapters);
    // The gesture is still open at 99 and closes exactly when the count reaches 100.
    controllers.Advance(99, adapters.get());
    EXPECT_TRUE(b.IsCapturing());
    controllers.Advance(1, adapters.get());
    EXPECT_FALSE(b.IsCapturing());
}

TEST_F(LearnedControllersTest, AnOutputIsSentOnlyWhenItsControllerValueChanges)
{
    IMIDICCSetting& setting = midi.GetOutputCCSettings().GetItem(0);
    const auto& settings = midi.GetOutputCCSettings();
    MIDI::CMIDIEvent event;
    // A refused call must not count as sent: the same 0.5 has to go out once the setting is
    // enabled.
    EXPECT_FALSE(controllers.MakeOutputEvent(0, settings, infos.items[0], 0.5, event)); // not enabled
    setting.SetMIDIEnabled(true);
    setting.SetNumber(20);
    setting.SetChannel(4);
    setting.SetMin(0.0);
    setting.SetMax(1.0);
    ASSERT_TRUE(controllers.MakeOutputEvent(0, settings, infos.items[0], 0.5, event));
    EXPECT_EQ(MIDI::GetMessageType(event), MIDI::kMIDIControlChange);
    EXPECT_EQ(MIDI::GetChannel(event), 4);
    EXPECT_EQ(MIDI::GetControllerNumber(event), 20);
    // 0.5 * 127 = 63.5 rounds up to 64; 0.501 gives 63.6, also 64, so the next call has nothing
    // new to send.
    EXPECT_EQ(MIDI::GetControllerValue(event), 64);
    EXPECT_FALSE(controllers.MakeOutputEvent(0, settings, infos.items[0], 0.501, event)); // same controller value
    ASSERT_TRUE(controllers.MakeOutputEvent(0, settings, infos.items[0], 2.0, event));    // beyond the range: 127
    EXPECT_EQ(MIDI::GetControllerValue(event), 127);
    // With the last sent value forgotten, the unchanged 127 goes out again.
    controllers.ForgetSentOutputs();
    EXPECT_TRUE(controllers.MakeOutputEvent(0, settings, infos.items[0], 2.0, event));
    EXPECT_FALSE(controllers.MakeOutputEvent(1, settings, infos.items[0], 0.5, event)); // no such output
    EXPECT_FALSE(controllers.MakeOutputEvent(-1, settings, infos.items[0], 0.5, event));
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
