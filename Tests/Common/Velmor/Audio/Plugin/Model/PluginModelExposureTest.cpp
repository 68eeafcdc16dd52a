/*
 * Tests how a plug-in's sources become objects with textual ids in a skin model: parameters,
 * strings, custom properties, process values and MIDI controller settings. The fixture holds fake
 * sources, a model and four counting commands; a test exposes the sources and then looks objects
 * up by id and interface type. Writes to model objects reach the sources at once, while changes
 * made at the sources show in the model after TickAll, so tests of that direction must tick before
 * they check. Tests that compare several required sets or polling modes build a new model for each
 * run.
 */
#include "Velmor/Audio/Plugin/Model/PluginModelExposure.h"

#include "Common/Velmor/Audio/Plugin/PluginModelTestSupport.h"
#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"
#include "Velmor/Audio/Plugin/Model/ICustomPropertyFactory.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace Velmor::Audio::Plugin
{
namespace
{

using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;
using IConstParam = DataModel::TIConstCaptureObject<double, IConstParamInfo>;
using IParam = DataModel::TICaptureObject<double, IConstParamInfo>;
using IConstProperty = DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                       DataModel::Objects::IConstCustomPropertyInfo>;
using IProperty = DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                             DataModel::Objects::IConstCustomPropertyInfo>;

class PluginModelExposureTest : public ::testing::Test
{
protected:
    // A null set asks for every object, while a set limits the objects to the ids it holds. The
    // commands go in as listeners in this fixed order, and the run counts expected further down
    // depend on it.
    void Expose(const AppEngine::ISkinModelExposure* required, bool polling = false)
    {
        ExposePluginToModel(sources.record, test.model, required, &first, &second, &midiInput, &midiOutput, polling);
    }
    std::set<std::string> Ids() const { return test.Ids(); }
    // Looks up under the writable interface, so the id must belong to an object that was made and
    // is writable. An output such as dsp.output0 is not found this way.
    IParam& Param(const char* id)
    {
        IParam* param = test.Find<IParam>(id);
        EXPECT_NE(param, nullptr) << id;
        return *param;
    }

    // Members are destroyed in reverse order, so the model, whose objects are tied to the sources,
    // goes before them.
    Testing::CPluginSources sources;
    Testing::CTestModel test;
    Velmor::Testing::CFunctionCommand first, second, midiInput, midiOutput;
};

TEST_F(PluginModelExposureTest, WithoutARequiredSetEveryObjectIsMadeWithItsSwitches)
{
    Expose(nullptr);
    const std::set<std::string> ids = Ids();
    for (const char* id : {"dsp.sample_rate",
                           "dsp.max_block_size",
                           "dsp.connected_inputs_count",
                           "dsp.connected_outputs_count",
                           "dsp.input_busses_count",
                           "dsp.output_busses_count",
                           "dsp.input0",
                           "dsp.input0.paused",
                           "dsp.input3",
                           "dsp.input3.paused",
                           "dsp.output1",
                           "dsp.output1.paused",
                           "dsp.private_output0",
                           "dsp.private_output0.paused",
                           "dsp.input_string0",
                           "dsp.input_string0.paused",
                           "dsp.output_string0",
                           "dsp.output_string0.paused",
                           "dsp.input_property0",
                           "dsp.input_property0.rw",
                           "dsp.input_property0.paused",
                           "dsp.input_property1",
                           "dsp.input_property1.paused",
                           "midi.last_message",
                           "midi.last_message.channel",
                           "midi.last_message.cc",
                           "midi.input0.channel",
                           "midi.input3.cc",
                           "midi.input2.min",
                           "midi.input2.max",
                           "midi.input1.enabled",
                           "midi.output1.enabled"})
        EXPECT_EQ(ids.count(id), 1u) << id;
    // These ids lie just outside what the sources give. The four inputs end at index 3, so there
    // is no dsp.input4; input_property1 is writable under its own id and gets no .rw twin;
    // dsp.state needs a property factory, which this record has not been given.
    for (const char* id : {"dsp.input4", "dsp.state", "dsp.input_property1.rw", "dsp.input_property0.rw.paused",
                           "midi.output2.cc", "dsp.input_curve0"})
        EXPECT_EQ(ids.count(id), 0u) << id;

    // A property marked read-only is read-only under its id and writable beside it.
    EXPECT_NE(test.Find<IConstProperty>("dsp.input_property0"), nullptr);
    // Asking for the writable type gives null on a read-only object, so the type an id is found
    // under is what shows its access.
    EXPECT_EQ(test.Find<IProperty>("dsp.input_property0"), nullptr);
    EXPECT_NE(test.Find<IProperty>("dsp.input_property0.rw"), nullptr);
    EXPECT_NE(test.Find<IProperty>("dsp.input_property1"), nullptr);
    // Outputs are read-only, inputs writable.
    EXPECT_EQ(test.Find<IParam>("dsp.output0"), nullptr);
    EXPECT_NE(test.Find<IConstParam>("dsp.output0"), nullptr);
    EXPECT_NE(test.Find<IParam>("dsp.input0"), nullptr);
    EXPECT_NE(test.Find<Core::IRefreshTime>("midi.last_message"), nullptr);
}

TEST_F(PluginModelExposureTest, OnlyRequiredIdsAreMadeButTheLastMessageAlwaysIs)
{
    struct Case
    {
        // Ids separated by semicolons. Asking for a switch brings the object it pauses as well,
        // but asking for dsp.input3 alone does not bring its switch.
        const char* required;
        std::set<std::string> made;
    } cases[] = {
        {"", {"midi.last_message"}},
        {"dsp.input3", {"dsp.input3", "midi.last_message"}},
        {"dsp.input2.paused", {"dsp.input2", "dsp.input2.paused", "midi.last_message"}},
        {"dsp.output_busses_count;midi.input1.cc", {"dsp.output_busses_count", "midi.input1.cc", "midi.last_message"}},
    };
    for (const Case& c : cases)
    {
        // A new model for each case, because ids left from the previous one would spoil the
        // comparison of whole sets.
        Testing::CTestModel model;
        AppEngine::CSkinModelExposure required;
        std::string list = c.required;
        // Cuts the list at the semicolons. For "dsp.output_busses_count;midi.input1.cc" the first
        // end is 23 and start moves to 24; no further semicolon is found, so end becomes the size,
        // 38, and start 39 ends the loop. An empty list skips the loop, so no empty id is added.
        for (size_t start = 0; !list.empty() && start <= list.size();)
        {
            const size_t end = std::min(list.find(';', start), list.size());
            required.AddObjectId(list.substr(start, end - start).c_str());
            start = end + 1;
        }
        // The set is passed even when it is empty. That is not the same as null: an empty set
        // yields only the last message, null yields everything.
        ExposePluginToModel(sources.record, model.model, &required, nullptr, nullptr, nullptr, nullptr, false);
        EXPECT_EQ(model.Ids(), c.made) << c.required;
    }
}

TEST_F(PluginModelExposureTest, InfosDescribeWhatEachObjectPublishes)
{
    Expose(nullptr);
    // The rows are less uniform than they look. The switch of dsp.input0 is named after its own
    // id, that of dsp.output0 after the output it pauses. A setting's channel starts at 0, the
    // last message's at 1. The min and max of midi.input0 share one range and one default, 20 to
    // 20000 and 1000.
    struct Case
    {
        const char* id;
        const char* name;
        const char* unit;
        EParamType type;
        double min, max, defaultValue;
    } cases[] = {
        {"dsp.sample_rate", "Sample Rate", "Hz", EParamType::Real, 0, DBL_MAX, 0},
        {"dsp.max_block_size", "Max Block Size", "samples", EParamType::Real, 0, DBL_MAX, 0},
        // No process information: the counts have no upper bound of their own.
        {"dsp.connected_inputs_count", "Connected Audio Inputs", "", EParamType::Integer, 0, INT_MAX, 0},
        {"dsp.output_busses_count", "Audio Output Busses", "", EParamType::Integer, 0, INT_MAX, 0},
        {"dsp.input0.paused", "dsp.input0.paused", "", EParamType::Boolean, 0, 1, 0},
        {"dsp.output0.paused", "dsp.output0", "", EParamType::Boolean, 0, 1, 0},
        {"dsp.input_string0.paused", "dsp.input_string0.paused", "", EParamType::Boolean, 0, 1, 0},
        {"midi.last_message.channel", "Channel", "", EParamType::Integer, 1, 16, 1},
        {"midi.last_message.cc", "CC", "", EParamType::Integer, 0, 127, 0},
        {"midi.input0.channel", "Gain Channel", "", EParamType::Integer, 0, 16, 0},
        {"midi.input0.cc", "Gain CC", "", EParamType::Integer, 0, 127, 65},
        {"midi.input0.min", "Gain min", "Hz", EParamType::Real, 20, 20000, 1000},
        {"midi.input0.max", "Gain max", "Hz", EParamType::Real, 20, 20000, 1000},
        {"midi.input1.enabled", "Reset Enabled", "", EParamType::Boolean, 0, 1, 0},
        {"midi.output1.cc", "Reduction CC", "", EParamType::Integer, 0, 127, 65},
    };
    for (const Case& c : cases)
    {
        // Writable objects are found under the read-only interface too, so one lookup serves both
        // kinds of row.
        IConstParam* object = test.Find<IConstParam>(c.id);
        // Has to stop the test here, since the next line reads through the pointer.
        ASSERT_NE(object, nullptr) << c.id;
        const IConstParamInfo& info = object->GetInfo();
        EXPECT_STREQ(info.GetName(), c.name) << c.id;
        EXPECT_STREQ(info.GetUnit(), c.unit) << c.id;
        EXPECT_EQ(info.GetType(), c.type) << c.id;
        EXPECT_EQ(info.GetMinValue(), c.min) << c.id;
        EXPECT_EQ(info.GetMaxValue(), c.max) << c.id;
        EXPECT_EQ(info.GetDefaultValue(), c.defaultValue) << c.id;
    }
    // ValueToText stores a new array in its first argument and leaves it to the caller, so the
    // text is copied into a string before the array is freed.
    auto text = [&](const char* id, double value) {
        char* made = nullptr;
        test.Find<IConstParam>(id)->GetInfo().GetValueToText()->ValueToText(made, value);
        const std::string result = made;
        delete[] made;
        return result;
    };
    EXPECT_EQ(text("midi.input0.enabled", 1.0), "On");
    EXPECT_EQ(text("midi.input0.cc", 65.0), "65");
    // Holds without any tick, so an object shows its source's current value as soon as it is
    // exposed.
    EXPECT_EQ(test.Find<IConstParam>("dsp.sample_rate")->GetValue(), 48000.0);
}

TEST_F(PluginModelExposureTest, ListenersHearTheWritableObjectsTheyAreGivenFor)
{
    Expose(nullptr);
    // The four numbers are the runs expected from a single write. The first listener hears inputs
    // and MIDI settings; the second hears the same except for the trigger dsp.input1, hence 1 and
    // 0 there. A MIDI setting also runs the listener of its own direction, and a pause switch runs
    // none of them.
    struct Case
    {
        const char* id;
        double value;
        int first, second, midiInput, midiOutput;
    } cases[] = {
        {"dsp.input0", 300.0, 1, 1, 0, 0},      {"dsp.input1", 1.0, 1, 0, 0, 0}, // a trigger is not a setting change
        {"midi.input2.cc", 12.0, 1, 1, 1, 0},   {"midi.output0.enabled", 1.0, 1, 1, 0, 1},
        {"dsp.input0.paused", 1.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Reset for each row, so that the counts belong to one write alone.
        first.runs = second.runs = midiInput.runs = midiOutput.runs = 0;
        Param(c.id).SetValue(c.value);
        EXPECT_EQ(first.runs, c.first) << c.id;
        EXPECT_EQ(second.runs, c.second) << c.id;
        EXPECT_EQ(midiInput.runs, c.midiInput) << c.id;
        EXPECT_EQ(midiOutput.runs, c.midiOutput) << c.id;
    }
    // No tick has happened yet: the writes went straight through to the sources, 300 to the first
    // input and 12 to the setting at index 2.
    EXPECT_EQ(sources.inputs.params[0]->GetValue(), 300.0);
    EXPECT_EQ(sources.midi.GetInputCCSettings().GetItem(2).GetNumber(), 12);
    EXPECT_TRUE(sources.midi.GetOutputCCSettings().GetItem(0).IsMIDIEnabled());

    // A learned controller reaches the model at the next tick and runs the MIDI listener there.
    midiInput.runs = 0;
    sources.midi.GetInputCCSettings().GetItem(3).SetNumber(7);
    EXPECT_EQ(midiInput.runs, 0);
    test.TickAll();
    EXPECT_EQ(Param("midi.input3.cc").GetValue(), 7.0);
    EXPECT_GE(midiInput.runs, 1);

    // Once the model let go, the sources reach none of its listeners.
    test.model.Clear();
    first.runs = 0;
    // Changes both a parameter and a MIDI setting and then ticks, so a leftover subscription would
    // show whether it acts at once or on refresh. Checking the first listener is enough, since the
    // rows above show it hears both kinds.
    sources.inputs.params[0]->SetValue(400.0);
    sources.midi.GetInputCCSettings().GetItem(0).SetChannel(5);
    test.TickAll();
    EXPECT_EQ(first.runs, 0);
}

TEST_F(PluginModelExposureTest, APausedProxyKeepsWhatItShowedUntilResumed)
{
    Expose(nullptr);
    IConstParam& output = *test.Find<IConstParam>("dsp.output0");
    sources.outputs.params[0]->SetValue(-20.0);
    test.TickAll();
    // Fixes the value shown before the pause. Without it, the later -20 could not be told from a
    // proxy that had never followed its source.
    EXPECT_EQ(output.GetValue(), -20.0);

    Param("dsp.output0.paused").SetValue(1.0);
    EXPECT_EQ(Param("dsp.output0.paused").GetValue(), 1.0);
    sources.outputs.params[0]->SetValue(-6.0);
    test.TickAll();
    // The source has moved to -6 and a tick has passed, yet the proxy still shows -20.
    EXPECT_EQ(output.GetValue(), -20.0);

    Param("dsp.output0.paused").SetValue(0.0);
    test.TickAll();
    // The source was not written again after the pause, so the missed -6 is fetched by the first
    // tick after resuming.
    EXPECT_EQ(output.GetValue(), -6.0);
}

TEST_F(PluginModelExposureTest, PollingReadsSourcesThatDoNotNotify)
{
    // A sample rate that changes without telling anyone: only polling sees it.
    struct CSilentValue final : Core::TIConstValue<double>
    {
        // A valid provider that nothing in this test raises, so a plain assignment to value goes
        // unannounced.
        Core::IEventProvider* GetValueChangedEventProvider() override { return &never; }
        double GetValue() const override { return value; }
        Core::CEventProvider never;
        double value = 48000.0;
    } rate;
    CGUIConnections record;
    record.Edit().sampleRate = &rate;
    for (const bool polling : {false, true})
    {
        // Built after the rate is back at 48000 and destroyed at the end of the round, before the
        // rate and the record it was exposed from.
        Testing::CTestModel model;
        ExposePluginToModel(record, model.model, nullptr, nullptr, nullptr, nullptr, nullptr, polling);
        IConstParam& exposed = *model.Find<IConstParam>("dsp.sample_rate");
        rate.value = 44100.0;
        model.TickAll();
        EXPECT_EQ(exposed.GetValue(), polling ? 44100.0 : 48000.0) << polling;
        // Puts the rate back for the next round. Otherwise the polling model would be exposed with
        // 44100 already in place, and the check would pass without any polling.
        rate.value = 48000.0;
    }
}

TEST_F(PluginModelExposureTest, StringsTravelBothWaysAndTheStateIsTheModels)
{
    // Counts its calls, so the test can see that one exposure asks for exactly one state object.
    struct CStateFactory final : ICustomPropertyFactory
    {
        DataModel::Objects::CCaptureCustomProperty* CreateCustomProperty() override
        {
            ++made;
            return new DataModel::Objects::CCaptureCustomProperty;
        }
        int made = 0;
    } states;
    // Must be set before Expose, which is when the factory is asked: made is already 1 right after
    // it.
    sources.record.Edit().customPropertyFactory = &states;
    sources.inputStrings.factories[0]->SetValue("init");
    Expose(nullptr);
    EXPECT_EQ(states.made, 1);
    EXPECT_NE(test.Find<IProperty>("dsp.state"), nullptr);

    using IString = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    IString& label = *test.Find<IString>("dsp.input_string0");
    EXPECT_STREQ(label.GetValue(), "init");
    label.SetValue("typed");
    // CreateValue returns an array owned by the caller, hence the array form of unique_ptr.
    std::unique_ptr<char[]> held(sources.inputStrings.factories[0]->CreateValue());
    EXPECT_STREQ(held.get(), "typed");
    EXPECT_EQ(first.runs, 1);

    // A change on the plug-in's side shows at the next tick.
    sources.inputStrings.factories[0]->SetValue("from the plug-in");
    test.TickAll();
    EXPECT_STREQ(label.GetValue(), "from the plug-in");
}

TEST_F(PluginModelExposureTest, ExposingAgainIntoTheSameModelKeepsWhatIsThereAndFreesTheOffersOnce)
{
    // A skin loaded over a loaded one exposes again: taken names refuse the new objects, which the
    // model's dictionary destroys itself (a second delete here was a double free under ASan).
    Expose(nullptr);
    Runtime::IDynamicObject* lastMessage = test.model.GetObjects().GetObject("midi.last_message");
    ASSERT_NE(lastMessage, nullptr);
    const std::set<std::string> before = Ids();
    Expose(nullptr);
    // Comparing addresses shows that the first object itself stayed, not an equal one put in its
    // place.
    EXPECT_EQ(test.model.GetObjects().GetObject("midi.last_message"), lastMessage);
    EXPECT_EQ(Ids(), before);
}

TEST_F(PluginModelExposureTest, WithoutSourcesNothingIsMade)
{
    CGUIConnections empty;
    // The null set asks for everything, yet not even the last MIDI message is made, because it
    // needs a source like the others.
    ExposePluginToModel(empty, test.model, nullptr, &first, &second, nullptr, nullptr, false);
    EXPECT_TRUE(Ids().empty());

    // Nor without a timer to refresh on.
    AppEngine::CSkinModel timeless(nullptr, nullptr);
    // The record is the full one here, so only the model, built with null arguments, can be the
    // reason that nothing appears.
    ExposePluginToModel(sources.record, timeless, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(timeless.GetObjects().GetObject("dsp.input0"), nullptr);
}

} // namespace
} // namespace Velmor::Audio::Plugin
