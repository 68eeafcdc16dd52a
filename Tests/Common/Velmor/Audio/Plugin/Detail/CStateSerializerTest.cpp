/*
 * Writes plug-in state from one CRig into an XML document and reads it into another. A rig owns
 * what its CStateSerializer works on: long-lived objects are passed once at construction, while
 * the adapters, the internal state and the processing lock travel in a CCall with each Read or
 * Write. The tests vary the document's context, the values it lacks and its version. Read's result
 * tells whether the internal state was read; the other values can be restored even when it is
 * false.
 */
#include "../PluginTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/Detail/CPresetStore.h"
#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"
#include "Velmor/Audio/Plugin/Detail/CStateSerializer.h"
#include "Velmor/Audio/Plugin/Detail/IPresetFileLoader.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

// Satisfies CPresetStore's constructor; the tests here request no preset by index, so refusing
// each load is enough.
class CNoLoader final : public IPresetFileLoader
{
public:
    bool LoadPresetFileAt(const char*, const char*, int) override { return false; }
};

/** A processor's internal state: one number, "x". */
class CInternalState final : public Serialization::ISerializable
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("x", x); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("x", x); }
    double x = 0.0;
};

/** The infos, filled before the factories over them are made. */
struct CInfos
{
    // Runs before any member of CRig is initialised, because a base class is constructed first.
    // The factories therefore find "Gain" and "Name" already in place.
    CInfos()
    {
        inputs.items.emplace_back(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 1.0);
        strings.items.emplace_back("Name", "", "init");
    }
    Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> inputs, outputs;
    Audio::Plugin::Testing::TObjectList<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> strings;
    Audio::Plugin::Testing::TObjectList<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> curves;
    Audio::Plugin::Testing::TObjectList<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>
        surfaces;
    Audio::Plugin::Testing::TObjectList<DataModel::Objects::CCustomPropertyInfo,
                                        DataModel::Objects::IConstCustomPropertyInfo>
        properties;
};

/** What one plug-in instance holds: a "Gain" parameter (default 1), a "Name" string (default
    "init"), MIDI settings and cells, presets, a model and an internal state. */
struct CRig : CInfos
{
    explicit CRig(const std::string& root) : config(root)
    {
        config.Init(inputs, outputs);
        // Created only in the constructor's body, after the serializer member exists. That works
        // because the serializer receives the adapters through CCall and not at construction.
        adapters = std::make_unique<Audio::Plugin::Testing::CAdapters>(inputs);
        // Known starting values, each different from what WriteChanged sets for the input flag and
        // the channel, so a restored value can be told from an untouched one.
        useGlobalInputCC.SetValue(true);
        useGlobalOutputCC.SetValue(true);
        channel.SetValue(-1);
    }
    // The call holds only pointers into this rig and must not outlive it. With false, the internal
    // state is null, and Read then returns false.
    CStateSerializer::CCall Call(bool withInternalState = true)
    {
        CStateSerializer::CCall call;
        call.adapters = adapters.get();
        call.internalState = withInternalState ? &internal : nullptr;
        call.processingLock = &processingLock;
        return call;
    }
    // The unique_ptr frees the created array after the returned string has copied it.
    std::string Name() { return std::unique_ptr<char[]>(stringFactories.GetFactory(0).CreateValue()).get(); }
    double Gain() { return adapters->GetItem(0).GetValue(); }

    Audio::Plugin::Testing::CTestConfig config;
    std::unique_ptr<Audio::Plugin::Testing::CAdapters> adapters;
    // Declared above the factories because they take its address; being destroyed after them, it
    // is valid for their whole life.
    System::CCriticalSection objectsLock;
    CStateSerializer::CInputStrings stringFactories{strings, &objectsLock};
    CStateSerializer::CInputCurves curveFactories{curves, &objectsLock};
    CStateSerializer::CInputSurfaces surfaceFactories{surfaces, &objectsLock};
    CStateSerializer::CInputProperties propertyFactories{properties, &objectsLock};
    CMIDIController midi{1, 0};
    CStateSerializer::TCell<bool> useGlobalInputCC, useGlobalOutputCC;
    CStateSerializer::TCell<int> channel;
    CNoLoader loader;
    CProgramChangeTracker programs;
    // Needs config, loader and programs, so it has to stay below all three.
    CPresetStore presets{config.paths, loader, programs};
    CAudioPluginModel model;
    CInternalState internal;
    System::CCriticalSection processingLock;
    // Last on purpose of order: it refers to the members above, so it is built after them and
    // destroyed before them.
    CStateSerializer state{{stringFactories, curveFactories, surfaceFactories, propertyFactories, midi,
                            useGlobalInputCC, useGlobalOutputCC, channel, config.settings, presets, model}};
};

class StateSerializerTest : public ::testing::Test
{
protected:
    /** A state written by a rig with a gain of 0.25, the name "lead", its own MIDI input
        settings, channel 7 and internal number 3. */
    void WriteChanged(Serialization::CXmlDataObject& document)
    {
        // This rig is gone when the helper returns, so a reader can get the values only from the
        // document.
        CRig writer(folder.Path());
        writer.adapters->GetItem(0).SetValue(0.25);
        writer.stringFactories.GetFactory(0).SetValue("lead");
        writer.useGlobalInputCC.SetValue(false);
        writer.channel.SetValue(7);
        writer.internal.x = 3.0;
        // A failure here leaves only this helper; the calling test would carry on with the
        // document as it is.
        ASSERT_TRUE(writer.state.Write(document, writer.Call()));
    }

    // Shared by the rigs of a test, so writer and reader work with the same root path.
    Velmor::Testing::CTemporaryFolder folder;
};

TEST_F(StateSerializerTest, AStateRestoresEveryValueInAnotherInstance)
{
    Serialization::CXmlDataObject document("State");
    WriteChanged(document);
    CRig reader(folder.Path());
    EXPECT_TRUE(reader.state.Read(document, reader.Call()));
    EXPECT_EQ(reader.Gain(), 0.25);
    EXPECT_EQ(reader.Name(), "lead");
    EXPECT_FALSE(reader.useGlobalInputCC.GetValue());
    // WriteChanged leaves this flag alone, so it shows that the two flags are stored separately.
    EXPECT_TRUE(reader.useGlobalOutputCC.GetValue());
    EXPECT_EQ(reader.channel.GetValue(), 7);
    EXPECT_EQ(reader.internal.x, 3.0);

    // Without an internal state to read into, the reader says none was read.
    CRig plain(folder.Path());
    EXPECT_FALSE(plain.state.Read(document, plain.Call(false)));
    EXPECT_EQ(plain.Gain(), 0.25);
}

TEST_F(StateSerializerTest, APresetLeavesOutTheChannelAndTheIdentity)
{
    Containers::CNamedAttributes attributes;
    // Marks the document as a preset. The context has to be set before WriteChanged, as it decides
    // what Write leaves out.
    attributes.SetValue("ApplicativeContext", "Preset");
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    WriteChanged(document);
    int stored = 0;
    EXPECT_FALSE(document.ReadInt("MIDIProgramChangeChannel", stored));
    char* name = nullptr;
    EXPECT_FALSE(document.ReadString("progName", name));

    CRig reader(folder.Path());
    // Neither the writer's 7 nor the rig's initial -1, so a 2 afterwards means the read did not
    // touch the channel.
    reader.channel.SetValue(2);
    (void)reader.state.Read(document, reader.Call());
    EXPECT_EQ(reader.channel.GetValue(), 2);
    EXPECT_EQ(reader.Gain(), 0.25);
}

TEST_F(StateSerializerTest, MissingValuesTakeTheirDefaultsUnlessTheStreamIsPartial)
{
    const struct
    {
        bool partial, takeGlobalChannel;
        double gain;
        const char* name;
        int channel;
    } cases[] = {
        {false, true, 1.0, "init", 4},  // defaults, the global channel
        {false, false, 1.0, "init", 7}, // the built-in format keeps its channel
        {true, true, 0.25, "lead", 7},  // a partial stream changes nothing it lacks
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "partial " << c.partial << " global " << c.takeGlobalChannel);
        CRig rig(folder.Path());
        // Differs from the rig's own channel 7, so the result shows which source was used: 4 comes
        // from the settings, 7 was kept.
        rig.config.settings.SetProgramChangeChannel(4);
        rig.adapters->GetItem(0).SetValue(0.25);
        rig.stringFactories.GetFactory(0).SetValue("lead");
        rig.channel.SetValue(7);
        rig.internal.x = 3.0;
        CStateSerializer::CCall call = rig.Call();
        call.takeGlobalChannel = c.takeGlobalChannel;
        // The stream holds no values, so no internal state is read and the result is false in all
        // three cases. In the first case gain goes from 0.25 to 1.0, the name from "lead" to
        // "init" and the channel from 7 to 4.
        EXPECT_FALSE(rig.state.Read(Serialization::CEmptyDataObject(c.partial, nullptr), call));
        EXPECT_EQ(rig.Gain(), c.gain);
        EXPECT_EQ(rig.Name(), c.name);
        EXPECT_EQ(rig.channel.GetValue(), c.channel);
        // Unlike the parameters, the internal state is not reset when the stream lacks it, partial
        // or not.
        EXPECT_EQ(rig.internal.x, 3.0);
    }
}

TEST_F(StateSerializerTest, OlderVersionsSkipWhatTheyCouldNotHold)
{
    const struct
    {
        int version;
        const char* name;
        bool internalRead;
    } cases[] = {
        {2, "init", false}, // no input objects yet: they take their defaults
        {3, "lead", false}, // objects, no internal state
        {4, "lead", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "version " << c.version);
        Serialization::CXmlDataObject document("State");
        WriteChanged(document);
        // The document still contains the name and the internal state; only its version number is
        // lowered. Read therefore has to skip them because of the version and not because they are
        // absent.
        ASSERT_TRUE(document.WriteInt("version", c.version));
        CRig reader(folder.Path());
        // Neither the default nor the stored name, so version 2 is seen to reset the string to
        // "init" and not just to leave it alone.
        reader.stringFactories.GetFactory(0).SetValue("other");
        EXPECT_EQ(reader.state.Read(document, reader.Call()), c.internalRead);
        EXPECT_EQ(reader.Name(), c.name);
        // The parameter value is read in all three versions, including those for which Read
        // returns false.
        EXPECT_EQ(reader.Gain(), 0.25);
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
