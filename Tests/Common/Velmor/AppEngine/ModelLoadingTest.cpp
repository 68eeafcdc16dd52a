/*
 * Checks how a model file is loaded and how one model's objects are published in another, by
 * reference or through proxies. The tests put objects into source, mark some as exposed and call
 * an expose function, which enters them in the receiving model with the source's name, if it has
 * one, before their ids. CSkinModelExposure filters decide which ids go in. The fixture's two
 * models share a timer, an invoker and a log; the proxy test gives its receiving models an invoker
 * of their own.
 */
#include "Velmor/AppEngine/ModelLoading.h"

#include "ParserTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Runtime/TTypeInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelExposure;
using AppEngine::FindParamObjectById;

namespace
{

class ModelLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id make the folder unique, so tests running in parallel
        // processes don't overwrite or delete each other's model file.
        mFolder = std::filesystem::temp_directory_path() /
                  ("velmor-model-loading-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    // The file name is fixed, so a second call in the same test replaces the earlier text.
    std::string Write(const std::string& body)
    {
        const std::string path = (mFolder / "model.model").string();
        AppEngine::Testing::WriteFile(path, body);
        return path;
    }
    bool Has(CSkinModel& model, const char* id) { return model.GetObjects().GetObject(id) != nullptr; }

    std::filesystem::path mFolder;
    // Declared before the models, which keep the addresses given to them: members are destroyed in
    // reverse order, so the models go first.
    Testing::CManualTimerProvider timer;
    Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinModel source{&timer, &invoker, nullptr, &log};
    CSkinModel target{&timer, &invoker, nullptr, &log};
};

} // namespace

TEST_F(ModelLoadingTest, FindParamObjectByIdReportsMissingAndWrongKindOnlyWhenAsked)
{
    ASSERT_TRUE(source.AddCaptureParam("p", new DataModel::Objects::CCaptureParam(), nullptr, true));
    ASSERT_TRUE(source.AddString("s", new DataModel::Objects::CCaptureString(), nullptr, true));
    EXPECT_NE(FindParamObjectById(source.GetObjects(), "p", true), nullptr);
    // A hit logs nothing, even with reporting switched on.
    EXPECT_EQ(log.GetMessageCount(), 0);

    EXPECT_EQ(FindParamObjectById(source.GetObjects(), "nothing", false), nullptr);
    EXPECT_EQ(FindParamObjectById(source.GetObjects(), "s", false), nullptr);
    EXPECT_EQ(log.GetMessageCount(), 0);

    // The same two lookups as above, now with reporting on. They still answer null, but the log
    // tells an absent id from one of the wrong kind, in the order of the calls.
    EXPECT_EQ(FindParamObjectById(source.GetObjects(), "nothing", true), nullptr);
    EXPECT_EQ(FindParamObjectById(source.GetObjects(), "s", true), nullptr);
    EXPECT_EQ(AppEngine::Testing::FormatLog(log), "E:nothing: Unknown identifier (object does not exist). | "
                                                  "E:s: Unknown parameter identifier (wrong object type).");
}

TEST_F(ModelLoadingTest, LoadModelFileRunsThePreparationBeforeParsing)
{
    // Being exposed is what makes gain required. Nothing asks for unused, so it's expected to be
    // left out.
    const std::string path = Write("<MODEL><PARAM id='gain' max='$MAX$' exposed='1'/><PARAM id='unused'/></MODEL>");
    std::string preparedWith;
    ASSERT_TRUE(AppEngine::LoadModelFile(path.c_str(), source, &log,
                                         [&](AppEngine::ICustomAppModel& factory, const char* file) {
                                             preparedWith = file;
                                             // The define has to be in place before the PARAM is
                                             // read; max='$MAX$' then becomes 4.
                                             factory.SetDefine("MAX", "4");
                                         }));
    EXPECT_EQ(preparedWith, path);
    DataModel::ICaptureParam* gain = FindParamObjectById(source.GetObjects(), "gain", false);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetInfo().GetMaxValue(), 4);
    // Only what the file itself requires is built.
    EXPECT_FALSE(Has(source, "unused"));

    // The text breaks off inside a tag, so the load must answer false. The temporary path lives
    // until the end of the full expression, which covers the call.
    EXPECT_FALSE(AppEngine::LoadModelFile(Write("<MODEL><PARAM").c_str(), target, &log));
}

TEST_F(ModelLoadingTest, ExposedObjectsArePublishedByReferenceUnderTheModelName)
{
    auto* shown = new DataModel::Objects::CCaptureParam();
    ASSERT_TRUE(source.AddCaptureParam("shown", shown, nullptr, true));
    // Never exposed, while other below is exposed but not named by the filter. The two are thus
    // missing from the target for different reasons.
    ASSERT_TRUE(source.AddCaptureParam("hidden", new DataModel::Objects::CCaptureParam(), nullptr, true));
    ASSERT_TRUE(source.AddExposedObject("shown", source.GetObjects().GetObject("shown")));
    ASSERT_TRUE(source.AddCaptureParam("other", new DataModel::Objects::CCaptureParam(), nullptr, true));
    ASSERT_TRUE(source.AddExposedObject("other", source.GetObjects().GetObject("other")));

    CSkinModelExposure filter;
    // The filter compares ids as they will stand in the target, so the source's name belongs in
    // them: shared.shown, not shown.
    filter.AddObjectId("shared.shown");
    source.SetName("shared");
    EXPECT_TRUE(AppEngine::ExposeModelObjects(target, source, &filter));
    // The same address in both models shows that no copy or proxy was made.
    EXPECT_EQ(target.GetObjects().GetObject("shared.shown"), source.GetObjects().GetObject("shown"));
    EXPECT_FALSE(Has(target, "shared.other"));
    EXPECT_FALSE(Has(target, "shared.hidden"));

    // Unnamed source: the ids alone; one taken id fails the call, the rest still go in.
    source.SetName("");
    // The target gets its own parameter under this id first, which makes the published one clash.
    ASSERT_TRUE(target.AddCaptureParam("other", new DataModel::Objects::CCaptureParam(), nullptr, true));
    EXPECT_FALSE(AppEngine::ExposeModelObjects(target, source));
    EXPECT_TRUE(Has(target, "shown"));

    // Published by reference: removing them from the target leaves the source whole.
    AppEngine::RemoveObjectsOfModel(target, source);
    EXPECT_FALSE(Has(target, "shown"));
    // This was the target's own parameter, not a published one. Removal goes by id and not by
    // object, so it is taken out as well.
    EXPECT_FALSE(Has(target, "other"));
    EXPECT_TRUE(Has(target, "shared.shown")); // removal uses the ids as they stand
    EXPECT_TRUE(Has(source, "shown"));
    EXPECT_EQ(FindParamObjectById(target.GetObjects(), "shared.shown", false),
              static_cast<DataModel::ICaptureParam*>(shown));
}

TEST_F(ModelLoadingTest, ExposeExceptPublishesAllObjectsButTheExcluded)
{
    // None of these is marked as exposed, as this function takes the source's objects whether or
    // not they are. The source has no name here, so the ids go in unchanged.
    for (const char* id : {"a", "alive", "alive.x", "window.loaded", "b"})
        ASSERT_TRUE(source.AddCaptureParam(id, new DataModel::Objects::CCaptureParam(), nullptr, true));
    CSkinModelExposure exclude;
    // The plain id covers the object itself and the ".*" form those below it, so both are listed.
    // The id a shows that matching isn't done by the first letters of alive.
    for (const char* id : {"window.loaded", "window.loaded.*", "alive", "alive.*"})
        exclude.AddObjectId(id);
    EXPECT_TRUE(AppEngine::ExposeModelObjectsExcept(target, source, nullptr, &exclude));
    for (const auto& [id, expected] :
         {std::pair{"a", true}, {"b", true}, {"alive", false}, {"alive.x", false}, {"window.loaded", false}})
        EXPECT_EQ(Has(target, id), expected) << id;

    CSkinModel other{&timer, &invoker, nullptr, &log};
    CSkinModelExposure include;
    include.AddObjectId("b");
    // With both filters an id must be included and not excluded. a isn't excluded, but it fails
    // because the include filter names only b.
    EXPECT_TRUE(AppEngine::ExposeModelObjectsExcept(other, source, &include, &exclude));
    EXPECT_TRUE(Has(other, "b"));
    EXPECT_FALSE(Has(other, "a"));
}

TEST_F(ModelLoadingTest, ExposedObjectsReachAnotherThreadsModelThroughProxies)
{
    auto* gain = new DataModel::Objects::CCaptureParam();
    // The range is widened first so that 3 lies inside it when the value is set.
    gain->GetInfoObject().SetMaxValue(10);
    gain->SetValue(3);
    ASSERT_TRUE(source.AddCaptureParam("gain", gain, nullptr, true));
    // The same object is entered again, this time as a constant parameter, so one source object
    // yields both a writable and a read-only entry.
    ASSERT_TRUE(source.AddConstParam("level", gain, nullptr, false));
    ASSERT_TRUE(source.AddCaptureParam("hidden", new DataModel::Objects::CCaptureParam(), nullptr, true));
    for (const char* id : {"gain", "level"})
        ASSERT_TRUE(source.AddExposedObject(id, source.GetObjects().GetObject(id)));
    source.SetName("dsp");

    // Gives the receiving model a queue of its own, apart from the source's, as a model on another
    // thread would have.
    Testing::CQueuedInvoker targetInvoker;
    CSkinModel other{&timer, &targetInvoker, nullptr, &log};
    EXPECT_TRUE(AppEngine::ExposeObjectsThroughMTProxies(other, source));
    DataModel::ICaptureParam* proxy = FindParamObjectById(other.GetObjects(), "dsp.gain", false);
    ASSERT_NE(proxy, nullptr);
    // The target holds a different object here, unlike with publishing by reference. It already
    // shows the source's value, although no queued work has been run.
    EXPECT_NE(proxy, static_cast<DataModel::ICaptureParam*>(gain));
    EXPECT_EQ(proxy->GetValue(), 3);
    EXPECT_EQ(FindParamObjectById(other.GetObjects(), "dsp.level", false), nullptr); // read-only
    // The read-only entry does exist; it just can't be reached through the writable interface.
    EXPECT_NE(AppEngine::FindAppObject<DataModel::IConstCaptureParam>(other.GetObjects(), "dsp.level", false), nullptr);
    EXPECT_FALSE(Has(other, "dsp.hidden"));
    // Besides the objects, the source itself is entered under its bare name, and that entry can
    // act as a factory for named objects.
    Runtime::IDynamicObject* named = other.GetObjects().GetObject("dsp");
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named->QueryInterface(Runtime::TTypeInfo<Runtime::INamedObjectsFactory>::Id()), nullptr);
    // Exposed again (a skin loaded over a loaded one): the source's entry stays the first, and the
    // refused one is freed once, by the dictionary.
    AppEngine::ExposeObjectsThroughMTProxies(other, source);
    EXPECT_EQ(other.GetObjects().GetObject("dsp"), named);

    // The filter decides which names go in, the source's own entry included.
    CSkinModel filtered{&timer, &targetInvoker, nullptr, &log};
    CSkinModelExposure filter;
    filter.AddObjectId("dsp.level");
    EXPECT_TRUE(AppEngine::ExposeObjectsThroughMTProxies(filtered, source, &filter));
    EXPECT_TRUE(Has(filtered, "dsp.level"));
    // Both names lead to one object in the source, yet each is filtered on its own.
    EXPECT_FALSE(Has(filtered, "dsp.gain"));
}
