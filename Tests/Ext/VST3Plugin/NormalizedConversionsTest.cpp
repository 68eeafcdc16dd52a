/*
 * Sends one table of normalized inputs through LimitNormalized, two parameter adapters and the
 * conversion of parameter points to MIDI, and compares each result with the same row. An adapter
 * without a MIDI setting maps to the parameter's own range, one with a setting to the setting's
 * range, so one input has two plain results. A single event object is reused for the MIDI part and
 * is read only where the conversion reported success.
 */
#include <gtest/gtest.h>

#include "Ext/VST3Plugin/CVST3ParamAdapter.h"
#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include <cmath>
#include <limits>

namespace VelmorExt::VST3Plugin
{
namespace
{

namespace MIDI = Velmor::Audio::MIDI;
using Velmor::DataModel::Objects::CParamInfo;
using Velmor::DataModel::Objects::EParamType;

// Every way a host's normalized value enters, fed what hosts and fuzzers send beside 0 ... 1.
// The rules: a normalized value is limited to 0 ... 1, and a NaN keeps the current value (for a
// controller bound to a parameter: no event).
TEST(NormalizedConversions, OutOfRangeAndNotANumberFollowOneRule)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kCurrent = 5.0;      // plain value the adapters hold before the host's value
    // Independent of kCurrent: 5 in the range from -20 to 20 would be 25 / 40 = 0.625, but this
    // value goes to LimitNormalized directly.
    constexpr double kCurrentNorm = 0.25; // what LimitNormalized keeps for a NaN
    const struct
    {
        double normalized;
        bool event; // a parameter point becomes a MIDI event
        double limited, plain, plainInSetting;
        int data, pitchBend;
    } cases[] = {
        {kNaN, false, kCurrentNorm, kCurrent, kCurrent, 0, 0},
        {-1.0, true, 0.0, -20.0, -10.0, 0, -8192},
        {2.0, true, 1.0, 20.0, 10.0, 127, 8191},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "normalized " << c.normalized);
        EXPECT_EQ(LimitNormalized(c.normalized, kCurrentNorm), c.limited);

        const CParamInfo gain(EParamType::Real, "In Gain", "dB", "", nullptr, -20.0, 20.0, 0.0);
        Velmor::Audio::Plugin::CMIDICCSetting setting;
        setting.SetMin(-10.0);
        setting.SetMax(10.0);
        CVST3ParamAdapter plainAdapter;
        plainAdapter.Init(0, gain, nullptr);
        CVST3ParamAdapter settingAdapter;
        settingAdapter.Init(1, gain, &setting);
        // 5 lies inside both ranges, so both adapters can hold it and a NaN has to leave it
        // unchanged in each.
        for (CVST3ParamAdapter* adapter : {&plainAdapter, &settingAdapter})
            adapter->SetPlainValue(kCurrent);
        // Asked before SetNormalizedValue, so the NaN row still meets the stored 5. The value -1
        // is limited to 0 and gives the lower end, -20 here and -10 with the setting.
        EXPECT_EQ(plainAdapter.ToPlain(c.normalized), c.plain);
        EXPECT_EQ(settingAdapter.ToPlain(c.normalized), c.plainInSetting);
        plainAdapter.SetNormalizedValue(c.normalized);
        settingAdapter.SetNormalizedValue(c.normalized);
        EXPECT_EQ(plainAdapter.GetValue(), c.plain);
        EXPECT_EQ(settingAdapter.GetValue(), c.plainInSetting);

        MIDI::CMIDIEvent event;
        EXPECT_EQ(ConvertParameterPointToMIDI(c.normalized, 3, 0, 7, false, event), c.event);
        if (c.event)
        {
            EXPECT_EQ(MIDI::GetMessageType(event), MIDI::kMIDIControlChange);
            EXPECT_EQ(MIDI::GetControllerNumber(event), 7);
            EXPECT_EQ(MIDI::GetControllerValue(event), c.data);
            EXPECT_EQ(event.GetTime(), 3.0);
        }
        // The flag turns the point into a program change. Channel index 2 reads back as 3 because
        // GetChannel counts from 1.
        EXPECT_EQ(ConvertParameterPointToMIDI(c.normalized, 0, 2, 0, true, event), c.event);
        if (c.event)
        {
            EXPECT_EQ(MIDI::GetMessageType(event), MIDI::kMIDIProgramChange);
            EXPECT_EQ(MIDI::GetChannel(event), 3);
            EXPECT_EQ(MIDI::GetProgramNumber(event), c.data);
        }
        EXPECT_EQ(ConvertParameterPointToMIDI(c.normalized, 0, 0, kChannelPressureController, false, event),
                  c.event);
        if (c.event)
        {
            EXPECT_EQ(MIDI::GetChannelPressure(event), c.data);
        }
        // Pitch bend uses the full 14 bits around a centre of 0, so the limited ends are -8192 and
        // 8191 where the other messages give 0 and 127.
        EXPECT_EQ(ConvertParameterPointToMIDI(c.normalized, 0, 0, kPitchBendController, false, event), c.event);
        if (c.event)
        {
            EXPECT_EQ(MIDI::GetPitchBend(event), c.pitchBend);
        }
    }
}

} // namespace
} // namespace VelmorExt::VST3Plugin
