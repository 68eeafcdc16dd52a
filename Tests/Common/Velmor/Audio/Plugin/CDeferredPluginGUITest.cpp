/*
 * Checks a plug-in GUI wrapper that puts off making the real GUI object until an editor opens. The
 * tests call the wrapper and read what reached the real object from a log: CRecordingGUI writes
 * its calls into an SLog, which it finds through a global pointer that the fixture sets before a
 * test body and clears after it. State travels as CMemDataObject records, read into the wrapper
 * and saved from it, both with and without a real GUI behind it. The order of calls matters
 * throughout, as the same call is answered by the wrapper before Open and after Close, and by the
 * real object in between.
 */
#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"

#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace
{

using Velmor::Audio::Plugin::CDeferredPluginGUI;
using Velmor::Audio::Plugin::IPluginGUI;
using Velmor::Audio::Plugin::IPluginGUIConnections;
using Velmor::Serialization::CMemDataObject;

/** What the real GUI objects of a test were given, across the objects made. */
struct SLog
{
    int made = 0;
    int alive = 0;
    int connected = 0; // SetConnections with a record, minus those with null
    // Starts at 0, so a test can tell that no zoom above 0 has reached a GUI object.
    double zoom = 0;
    // Begin calls minus End calls, so 1 means a restore is still open and 0 that the calls were
    // balanced.
    int restoreDepth = 0;
    int opened = 0;
    std::string readSkin; // the last "skinFile" read
};
// MakeRecordingGUI takes no arguments, so the objects it makes find their log here. It must be set
// whenever a CRecordingGUI is constructed or destroyed, as both write through it unchecked.
SLog* gLog = nullptr;

/** A GUI whose state is a skin file, in the skin GUI object's keys. */
class CRecordingGUI final : public IPluginGUI
{
public:
    CRecordingGUI()
    {
        ++gLog->made;
        ++gLog->alive;
    }
    ~CRecordingGUI() override { --gLog->alive; }

    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override
    {
        // The first failing write ends the chain, so the keys after it are not written and the
        // result is false.
        return stream.WriteInt("version", 1) && stream.WriteBool("useDefault", false) &&
               stream.WriteString("skinFile", mSkin.c_str());
    }
    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override
    {
        // On success the stream hands over an array that the caller must free with delete[].
        // Without the key, mSkin keeps its value, but the read is still logged, the listeners are
        // still notified and the result is true.
        char* text = nullptr;
        if (stream.ReadString("skinFile", text))
        {
            mSkin = text;
            delete[] text;
        }
        gLog->readSkin = mSkin;
        mStateChanged.Notify();
        return true;
    }
    // Adds 1 for a record and takes 1 away for null, so a GUI connected once and disconnected once
    // brings the count back to 0.
    void SetConnections(const IPluginGUIConnections* connections) override { gLog->connected += connections ? 1 : -1; }
    bool Open(void* parent) override
    {
        ++gLog->opened;
        return parent != nullptr;
    }
    void Close() override {}
    bool SetZoom(double zoom) override
    {
        gLog->zoom = zoom;
        return true;
    }
    void SetVisible(bool) override {}
    void SetBounds(const Velmor::Core::C2DRectangle&) override {}
    void Idle() override {}
    // Differs from the width of 0 that the wrapper reports without a GUI, so a test can see which
    // of the two answered.
    Velmor::Core::C2DSize GetSize() const override { return {400, 300}; }
    const char* GetName() const override { return "recording"; }
    void* GetNativeView() const override { return nullptr; }
    Velmor::Core::IEventProvider& GetSizeChangedEventProvider() override { return mSizeChanged; }
    Velmor::Core::IEventProvider& GetStateChangedEventProvider() override { return mStateChanged; }
    double GetWindowOpacity() const override { return 0.5; }
    Velmor::Core::IEventProvider& GetWindowOpacityChangedEventProvider() override { return mOpacityChanged; }
    void BeginStateRestore() override { ++gLog->restoreDepth; }
    void EndStateRestore() override { --gLog->restoreDepth; }

    std::string mSkin = "default.xml";
    Velmor::Core::CEventProvider mSizeChanged;
    Velmor::Core::CEventProvider mStateChanged;
    Velmor::Core::CEventProvider mOpacityChanged;
};

// The caller owns the new object. The tests watch log.alive to see that the wrapper frees it.
IPluginGUI* MakeRecordingGUI()
{
    return new CRecordingGUI();
}

class DeferredPluginGUITest : public ::testing::Test
{
protected:
    // The log member is already constructed when this body runs. A wrapper local to a test body is
    // destroyed before the fixture, so its GUI still finds the log when it is freed.
    DeferredPluginGUITest() { gLog = &log; }
    ~DeferredPluginGUITest() override { gLog = nullptr; }

    SLog log;
    Velmor::Audio::Plugin::CGUIConnections connections;
    // Only its address is used, as a parent that is not null.
    int parent = 0;
};

TEST_F(DeferredPluginGUITest, WhatAnInstanceDoesWithoutAnEditorMakesNoGUI)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    gui.SetConnections(&connections);
    EXPECT_TRUE(gui.SetZoom(1.5));
    // The state is read inside a restore bracket, and neither the bracket nor the read may be a
    // reason to make the GUI.
    gui.BeginStateRestore();
    CMemDataObject restored;
    ASSERT_TRUE(restored.WriteInt("version", 1));
    ASSERT_TRUE(restored.WriteBool("useDefault", false));
    ASSERT_TRUE(restored.WriteString("skinFile", "dark.xml"));
    EXPECT_TRUE(gui.DeSerializeFrom(restored));
    gui.EndStateRestore();
    CMemDataObject saved;
    EXPECT_TRUE(gui.SerializeTo(saved));
    gui.SetVisible(true);
    gui.Idle();
    gui.Close();
    // With no real object to ask, the wrapper answers by itself: no size, no native view and full
    // opacity, where CRecordingGUI would say 0.5.
    EXPECT_EQ(gui.GetSize().width, 0);
    EXPECT_EQ(gui.GetNativeView(), nullptr);
    EXPECT_DOUBLE_EQ(gui.GetWindowOpacity(), 1.0);
    EXPECT_EQ(log.made, 0);
    EXPECT_EQ(gui.GetRealGUI(), nullptr);
    // What was read is what is saved.
    char* skin = nullptr;
    ASSERT_TRUE(saved.ReadString("skinFile", skin));
    EXPECT_STREQ(skin, "dark.xml");
    delete[] skin;
}

TEST_F(DeferredPluginGUITest, OpeningMakesTheGUIWithWhatItWasGivenBefore)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    gui.SetConnections(&connections);
    EXPECT_TRUE(gui.SetZoom(2.0));
    // Left open across Open on purpose. The new object must receive a Begin of its own, or the End
    // that follows would take its depth to -1.
    gui.BeginStateRestore();
    EXPECT_TRUE(gui.Open(&parent));
    EXPECT_EQ(log.made, 1);
    EXPECT_EQ(log.connected, 1);
    EXPECT_DOUBLE_EQ(log.zoom, 2.0);
    EXPECT_EQ(log.restoreDepth, 1) << "the open restore bracket reaches the new object";
    gui.EndStateRestore();
    EXPECT_EQ(log.restoreDepth, 0);
    EXPECT_EQ(gui.GetSize().width, 400);
    EXPECT_STREQ(gui.GetName(), "recording");
    EXPECT_TRUE(gui.Open(&parent));
    EXPECT_EQ(log.made, 1) << "an open GUI is not made again";
}

TEST_F(DeferredPluginGUITest, ZoomsTheRealGUIWouldRefuseAreRefusedBeforeItExists)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    // NaN compares false with everything and infinity is greater than 0, so a plain test for zoom
    // <= 0 would let both through.
    for (double zoom : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(gui.SetZoom(zoom)) << zoom;
    EXPECT_TRUE(gui.Open(&parent));
    // The log starts at 0, so a -1, NaN or infinity that was stored and passed on by Open would
    // show here.
    EXPECT_DOUBLE_EQ(log.zoom, 0.0) << "no refused zoom was handed on";
}

TEST_F(DeferredPluginGUITest, AStateReadBeforeTheEditorOpensIsWhatTheGUIReadsWhenItIsMade)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    gui.SetConnections(&connections);
    CMemDataObject state;
    ASSERT_TRUE(state.WriteInt("version", 1));
    ASSERT_TRUE(state.WriteBool("useDefault", false));
    ASSERT_TRUE(state.WriteString("skinFile", "dark.xml"));
    EXPECT_TRUE(gui.DeSerializeFrom(state));
    EXPECT_EQ(log.made, 0);
    ASSERT_TRUE(gui.Open(&parent));
    // The real object did not exist when the state was read, so the wrapper must have kept it and
    // had the new object read it by the time Open returned.
    EXPECT_EQ(log.readSkin, "dark.xml");

    // With the GUI made, states go to it.
    CMemDataObject other;
    ASSERT_TRUE(other.WriteInt("version", 1));
    ASSERT_TRUE(other.WriteBool("useDefault", false));
    ASSERT_TRUE(other.WriteString("skinFile", "light.xml"));
    EXPECT_TRUE(gui.DeSerializeFrom(other));
    EXPECT_EQ(log.readSkin, "light.xml");
}

TEST_F(DeferredPluginGUITest, ClosingFreesTheGUIAndKeepsItsStateForTheNextOpening)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    gui.SetConnections(&connections);
    ASSERT_TRUE(gui.Open(&parent));
    // The cast holds because the factory makes nothing but CRecordingGUI. Writing the member
    // directly raises no state event, so Close can keep "light.xml" only by asking the object for
    // its state before freeing it.
    static_cast<CRecordingGUI*>(gui.GetRealGUI())->mSkin = "light.xml";
    gui.Close();
    EXPECT_EQ(log.alive, 0);
    EXPECT_EQ(log.connected, 0) << "the released object was disconnected";

    // Saved while closed: what the object last held.
    CMemDataObject saved;
    EXPECT_TRUE(gui.SerializeTo(saved));
    char* skin = nullptr;
    ASSERT_TRUE(saved.ReadString("skinFile", skin));
    EXPECT_STREQ(skin, "light.xml");
    delete[] skin;

    ASSERT_TRUE(gui.Open(&parent));
    // The second opening makes a new object, whose own skin would be "default.xml". Reading
    // "light.xml" shows that it was given the state kept at Close.
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(log.readSkin, "light.xml");
    EXPECT_EQ(log.connected, 1);

    // A restored empty state while closed is the default again: the global skin, no file.
    gui.Close();
    // Holds no keys at all. Reading it must replace the kept "light.xml" rather than leave it in
    // place.
    CMemDataObject empty;
    EXPECT_TRUE(gui.DeSerializeFrom(empty));
    CMemDataObject afterReset;
    EXPECT_TRUE(gui.SerializeTo(afterReset));
    bool useDefault = false;
    EXPECT_TRUE(afterReset.ReadBool("useDefault", useDefault));
    EXPECT_TRUE(useDefault);
    EXPECT_FALSE(afterReset.HasValue("skinFile"));
    EXPECT_EQ(log.alive, 0);
}

TEST_F(DeferredPluginGUITest, ListenersAddedBeforeTheGUIExistsHearItAndStopWithIt)
{
    CDeferredPluginGUI gui(&MakeRecordingGUI);
    struct SCounter
    {
        int count = 0;
        void Count() { ++count; }
    } counter;
    Velmor::Core::TCommand<SCounter> command(&counter, &SCounter::Count);
    // This is the wrapper's own provider. The real object's provider does not exist yet, so its
    // events must be passed on to this one once it does.
    gui.GetStateChangedEventProvider().AddListener(&command);
    ASSERT_TRUE(gui.Open(&parent));
    CMemDataObject state;
    ASSERT_TRUE(state.WriteInt("version", 1));
    EXPECT_TRUE(gui.DeSerializeFrom(state));
    // CRecordingGUI notifies once for each state it reads. Open had no earlier state to hand over,
    // so the single count comes from the read after it.
    EXPECT_EQ(counter.count, 1);
    gui.Close();
    EXPECT_EQ(counter.count, 1);
    // The command and the counter are declared after the wrapper and destroyed before it, so the
    // listener is taken out while all three still exist.
    gui.GetStateChangedEventProvider().PurgeListener(&command);
}

TEST_F(DeferredPluginGUITest, WithoutAGUIFactoryNothingOpens)
{
    // A factory may return null. Open then reports failure and the wrapper is left without a real
    // GUI, even with a valid parent.
    CDeferredPluginGUI gui([]() -> IPluginGUI* { return nullptr; });
    gui.SetConnections(&connections);
    EXPECT_FALSE(gui.Open(&parent));
    EXPECT_EQ(gui.GetRealGUI(), nullptr);
}

} // namespace
