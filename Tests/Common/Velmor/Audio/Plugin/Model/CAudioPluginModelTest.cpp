/*
 * Tests the object that holds the models behind a plug-in GUI: one plug-in model of its own, plus
 * a shared and a global model that several holders use together. SetConnections() loads the models
 * from the paths in the connection record, on a loader thread common to the holders, and use
 * counts decide when shared models and the thread go away. Saving, reading, event forwarding and
 * the global state file are checked by changing parameters on that thread.
 */
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"
#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Support/CRecordingWriteStream.h"
#include "Support/CTemporaryFolder.h"
#include "Support/StreamProbes.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

using Testing::CHandModelLoader;
using Testing::RunOn;

// Owns the files, record and loader that the holders use. Holders are local to the test bodies, so
// they are gone before these members are destroyed.
class AudioPluginModelTest : public ::testing::Test
{
protected:
    AudioPluginModelTest()
    {
        paths.AddModelFiles();
        // The record keeps the address of paths, so a test can change a path afterwards and the
        // next SetConnections() sees it.
        record.Edit().dataPath = &paths;
    }

    // The loader must be set first, because SetConnections() is the call that loads the files.
    std::unique_ptr<CAudioPluginModel> Connected()
    {
        auto holder = std::make_unique<CAudioPluginModel>();
        holder->SetLoader(&loader);
        holder->SetConnections(&record);
        return holder;
    }

    // Reads on the loader thread, where the models live, and not on the thread of the test. The
    // result is captured by reference, which relies on RunOn returning after the function has run.
    double Read(CAudioPluginModel& holder, DataModel::Objects::CCaptureParam* param)
    {
        double value = -1.0;
        RunOn(*holder.GetLoaderThread(), [&] { value = param->GetValue(); });
        return value;
    }

    void Write(CAudioPluginModel& holder, DataModel::Objects::CCaptureParam* param, double value)
    {
        RunOn(*holder.GetLoaderThread(), [&] { param->SetValue(value); });
    }

    // The folder must be declared before paths, whose initializer asks it for its path.
    Velmor::Testing::CTemporaryFolder folder;
    Testing::CTestPaths paths{folder.Path()};
    CGUIConnections record;
    CHandModelLoader loader;
};

TEST_F(AudioPluginModelTest, TwoHoldersShareOneLoaderThreadAndTheSharedModels)
{
    // The thread's use count is static, so it is compared with its value at the start instead of
    // with 0.
    const int usesBefore = CAudioPluginModel::GetLoaderThreadUseCount();
    auto first = Connected();
    auto second = Connected();
    ASSERT_NE(first->GetLoaderThread(), nullptr);
    EXPECT_EQ(first->GetLoaderThread(), second->GetLoaderThread());
    EXPECT_EQ(CAudioPluginModel::GetLoaderThreadUseCount(), usesBefore + 2);
    ASSERT_NE(first->GetModel(), nullptr);
    EXPECT_NE(first->GetModel(), second->GetModel());
    ASSERT_NE(first->GetSharedModel(), nullptr);
    EXPECT_EQ(first->GetSharedModel(), second->GetSharedModel());
    ASSERT_NE(first->GetGlobalModel(), nullptr);
    EXPECT_EQ(first->GetGlobalModel(), second->GetGlobalModel());
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.sharedModel.c_str()), 2);
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.globalModel.c_str()), 2);
    // Two holders loading separately would make four loads here; sharing leaves two, while each
    // holder still loads its own plug-in model.
    EXPECT_EQ(loader.modelFiles.load(), 2) << "the shared and the global file, each loaded once";
    EXPECT_EQ(loader.pluginModels.load(), 2);
    for (const std::thread::id& thread : loader.threads)
        EXPECT_EQ(thread, loader.threads.front());
    EXPECT_NE(loader.threads.front(), std::this_thread::get_id());

    first.reset();
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.sharedModel.c_str()), 1);
    EXPECT_EQ(CAudioPluginModel::GetLoaderThreadUseCount(), usesBefore + 1);
    // Calls into the shared model after the first holder is gone, to show that the remaining use
    // keeps it alive.
    EXPECT_STREQ(second->GetSharedModel()->GetName(), "");
    second.reset();
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.sharedModel.c_str()), 0);
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.globalModel.c_str()), 0);
    EXPECT_EQ(CAudioPluginModel::GetLoaderThreadUseCount(), usesBefore);
}

// With the same paths, a second connection makes a new plug-in model but keeps the shared one, so
// the plug-in count goes to 2 and the file count stays at 2. A null record lets go of the three
// models.
TEST_F(AudioPluginModelTest, ConnectingAgainReloadsOnlyThePluginModel)
{
    auto holder = Connected();
    const AppEngine::ISkinModel* shared = holder->GetSharedModel();
    holder->SetConnections(&record);
    EXPECT_EQ(loader.pluginModels.load(), 2);
    EXPECT_EQ(loader.modelFiles.load(), 2);
    EXPECT_EQ(holder->GetSharedModel(), shared);
    EXPECT_NE(holder->GetModel(), nullptr);

    holder->SetConnections(nullptr);
    EXPECT_EQ(holder->GetModel(), nullptr);
    EXPECT_EQ(holder->GetSharedModel(), nullptr);
    EXPECT_EQ(holder->GetGlobalModel(), nullptr);
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.sharedModel.c_str()), 0);
}

TEST_F(AudioPluginModelTest, FilesThatDoNotLoadAreDropped)
{
    // The build's own loader: no model language, so every file is dropped.
    CAudioPluginModel plain;
    plain.SetConnections(&record);
    EXPECT_EQ(plain.GetModel(), nullptr);
    EXPECT_EQ(plain.GetSharedModel(), nullptr);
    EXPECT_EQ(plain.GetGlobalModel(), nullptr);
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(paths.sharedModel.c_str()), 0);
    EXPECT_TRUE(plain.IsEnabled());
    std::vector<std::string> lines;
    Velmor::Testing::CRecordingWriteStream stream(lines);
    // Without a plug-in model, saving succeeds and writes no entry, so a missing model does not
    // make the saving of the whole state fail.
    EXPECT_TRUE(plain.SerializeTo(stream));
    EXPECT_TRUE(lines.empty());

    // A plug-in model whose load logs an error; the shared one still loads.
    paths.model = paths.modelFolder + "broken.model";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the loader opens it.
    std::ofstream(paths.model) << "model\n";
    auto holder = Connected();
    EXPECT_EQ(holder->GetModel(), nullptr);
    EXPECT_NE(holder->GetSharedModel(), nullptr);

    // A path naming no file is skipped without asking the loader.
    paths.model = paths.modelFolder + "absent.model";
    const int loads = loader.pluginModels.load();
    holder->SetConnections(&record);
    EXPECT_EQ(loader.pluginModels.load(), loads);
}

// The state is one entry named after the model, or "model" when its name is empty. Reading looks
// for that name, so a renamed model no longer finds its old state and goes back to its defaults.
TEST_F(AudioPluginModelTest, StateIsOneEntryNamedAfterThePluginModel)
{
    const struct
    {
        const char* name;
        const char* entry;
    } cases[] = {{"", "model"}, {"Amp", "Amp"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        loader.modelName = c.name;
        auto holder = Connected();
        // Fetched after Connected() in each pass, because the parameter belongs to the model just
        // made and the previous one went with its holder.
        DataModel::Objects::CCaptureParam* gain = loader.lastGain;
        Write(*holder, gain, 0.75);
        Serialization::CXmlDataObject document("Preset");
        ASSERT_TRUE(holder->SerializeTo(document));
        char* text = nullptr;
        ASSERT_TRUE(document.Print(text));
        EXPECT_NE(std::string(text).find(std::string("<") + c.entry + "><state"), std::string::npos) << text;
        delete[] text;

        // Moves the parameter away from the saved 0.75, so that finding 0.75 again proves it was
        // read from the document.
        Write(*holder, gain, 0.5);
        EXPECT_TRUE(holder->DeSerializeFrom(document));
        EXPECT_EQ(Read(*holder, gain), 0.75);

        // An entry of another name leaves the model at its defaults, unless the stream is partial.
        Serialization::CMemDataObject other;
        ASSERT_TRUE(
            other.WriteObject("Renamed", Velmor::Testing::CWriteWith([](Serialization::IWriteDataStream& nested) {
                                  return nested.WriteInt("x", 1);
                              })));
        // With the flag on, the stream counts as partial and a missing entry keeps the present
        // 0.75; with it off, the same stream brings back the default 0.25.
        other.SetModeFlag(true);
        EXPECT_TRUE(holder->DeSerializeFrom(other));
        EXPECT_EQ(Read(*holder, gain), 0.75);
        other.SetModeFlag(false);
        EXPECT_TRUE(holder->DeSerializeFrom(other));
        EXPECT_EQ(Read(*holder, gain), 0.25);
    }
}

TEST_F(AudioPluginModelTest, AFailedWriteOfTheModelIsReported)
{
    auto holder = Connected();
    std::vector<std::string> lines;
    // The refused entry "state" lies inside the model's own entry, so the failure has to be passed
    // outwards through the nested write to reach the caller.
    Velmor::Testing::CRecordingWriteStream failing(lines, {}, "state");
    EXPECT_FALSE(holder->SerializeTo(failing));
    Velmor::Testing::CRecordingWriteStream fine(lines);
    EXPECT_TRUE(holder->SerializeTo(fine));
}

TEST_F(AudioPluginModelTest, EventsOfThePluginAndSharedModelsAreForwarded)
{
    auto holder = Connected();
    Testing::CEventCounter changed(holder->GetStateChangedEvent());
    Testing::CEventCounter tracked(holder->GetTrackedStateChangedEvent());
    Testing::CEventCounter enabled(holder->GetEnabledChangedEventProvider());
    Write(*holder, loader.lastGain, 0.6);
    EXPECT_EQ(changed.Get(), 1);
    EXPECT_EQ(tracked.Get(), 1);
    Write(*holder, loader.Made(paths.sharedModel), 0.6);
    EXPECT_EQ(changed.Get(), 2);
    Write(*holder, loader.Made(paths.globalModel), 0.6); // kept in its own file, not forwarded
    EXPECT_EQ(changed.Get(), 2);

    holder->SetEnabled(false);
    EXPECT_FALSE(holder->IsEnabled());
    holder->SetEnabled(true);
    EXPECT_TRUE(holder->IsEnabled());
    // At least one event is asked for, not an exact number, so the test does not fix how many are
    // raised for switching off and on.
    EXPECT_GE(enabled.Get(), 1);
}

TEST_F(AudioPluginModelTest, GlobalModelKeepsItsStateInThePreferencesFolder)
{
    const std::string stateFile = paths.prefs + "global.model.xml";
    {
        auto holder = Connected();
        Write(*holder, loader.Made(paths.globalModel), 0.8);
        // The file must be there while the holder is still alive, so the state is saved on the
        // change and not when the holder is destroyed.
        ASSERT_TRUE(std::filesystem::exists(stateFile));
        Serialization::CXmlDataObject saved("x");
        ASSERT_TRUE(saved.LoadFile(stateFile.c_str()));
        // The document was created with the name "x", so "Global" must come from the loaded file.
        EXPECT_STREQ(saved.GetRootName(), "Global");
        char* text = nullptr;
        ASSERT_TRUE(saved.Print(text));
        EXPECT_NE(std::string(text).find("<global.model>"), std::string::npos) << text;
        delete[] text;
    }
    auto holder = Connected();
    EXPECT_EQ(Read(*holder, loader.Made(paths.globalModel)), 0.8);
}

} // namespace
} // namespace Velmor::Audio::Plugin
