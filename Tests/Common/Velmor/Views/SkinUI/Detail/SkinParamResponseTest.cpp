/*
 * Checks how skin attributes become the settings, published sub-objects and connections of
 * parameter and action controls. Attribute lists are built by hand and given straight to the
 * functions under Detail, so no skin text is parsed. Settings are read back from a config or
 * control, while published objects are looked up by id in the skin's model. The connection tests
 * open a root model, request the connection, add the target objects and only then build the model,
 * which is when ids are resolved. Tests that connect or publish end by unloading the skin.
 */
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"

#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamViewer.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Attribute = std::pair<const char*, const char*>;
using DataModel::Controls::CParamControl;

class SkinParamResponseTest : public ::testing::Test
{
protected:
    Detail::CSkinBuildState& State() { return mHost.mFactory.GetElementsHandler().GetBuildState(); }
    CSkinModelFactory& Models() { return mHost.mFactory.GetElementsHandler().GetModelFactory(); }
    static Containers::CNamedAttributes Attributes(const std::vector<Attribute>& list)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : list)
            attributes.SetValue(name, value);
        return attributes;
    }
    // Returns null both when no object has the id and when the object isn't a T. The read-only
    // check on m.value depends on the second case, so it first finds the object under a const type
    // to prove that it exists.
    template <class T>
    T* Find(const char* id)
    {
        return FindAppObject<T>(mHost.mSkinUI.mModel.GetObjects(), id, false);
    }

    // Controllers outlive the host: the skin's disconnections run on them when it unloads.
    CParamControl mControl;
    DataModel::Controls::CActionControl mActionControl;
    // Members are destroyed in reverse order of declaration, so the host has to stay last: it then
    // goes first, while both controls still exist.
    CSkinHost mHost{EHost::LightOnly};
};

// The response group, with and without a prefix; expected positions computed from the range 1..100:
// a logarithmic scale puts 10 half-way, a linear one at 9/99.
TEST_F(SkinParamResponseTest, ResponseGroupSetsTheConfiguration)
{
    struct SCase
    {
        const char* prefix;
        std::vector<Attribute> attributes;
        double zoom, offset;
        int positions;
        bool reverse;
        double positionOf10;
    };
    // Compared exactly with !=, which works because the cases store this same constant. It lies
    // outside the 0 to 1 of the checked positions, so it can't be mistaken for one.
    constexpr double kZoomed = -1; // zoom and offset move the position: not checked
    // Values that aren't accepted fall back instead of failing: a zoom of 0.5 gives 1, "LOG" in
    // capitals counts as linear, and -7 positions become -1. In the prefixed cases the plain names
    // are ignored, so x_zoom gives 4 although zoom is 2. The reversed case can expect 0.5 because
    // log(10)/log(100) is one half, counted from either end.
    const SCase cases[] = {
        {"", {}, 1.0, 0.0, -1, false, 9.0 / 99.0},
        {"", {{"zoom", "0.5"}, {"scale", "log"}, {"positions_count", "5"}, {"reverse", "true"}}, 1.0, 0.0, 5, true,
         0.5},
        {"", {{"zoom", "3"}, {"offset", "0.25"}}, 3.0, 0.25, -1, false, kZoomed},
        {"", {{"scale", "LOG"}}, 1.0, 0.0, -1, false, 9.0 / 99.0},
        {"", {{"scale", "linear"}, {"positions_count", "-7"}}, 1.0, 0.0, -1, false, 9.0 / 99.0},
        {"x_", {{"zoom", "2"}, {"x_zoom", "4"}, {"reverse", "1"}}, 4.0, 0.0, -1, false, kZoomed},
        {"x_", {{"scale", "linear"}, {"x_scale", "log"}, {"x_positions_count", "3"}}, 1.0, 0.0, 3, false, 0.5},
    };
    DataModel::Objects::CParamInfo info;
    info.SetType(DataModel::Objects::EParamType::Real);
    info.SetMinValue(1);
    info.SetMaxValue(100);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.attributes.size()) + " attributes, prefix " + c.prefix);
        DataModel::Controls::CParamViewerConfig config;
        // Connected before the attributes are read, so the conversion of 10 below works on the
        // range 1 to 100. The cases share info, so each config is disconnected before it goes out
        // of scope.
        config.Connect(info);
        EXPECT_TRUE(Detail::ReadParamViewerConfigAttributes(State(), config, Attributes(c.attributes), c.prefix));
        EXPECT_EQ(config.GetZoom(), c.zoom);
        EXPECT_EQ(config.GetOffset(), c.offset);
        EXPECT_EQ(config.GetPositionsCount(), c.positions);
        EXPECT_EQ(config.IsReverse(), c.reverse);
        if (c.positionOf10 != kZoomed)
            EXPECT_NEAR(config.ValueToPosition(false, 10.0), c.positionOf10, 1e-9);
        config.Disconnect();
    }
}

// With an id the required sub-objects are published under the prefix: the zoom ranges from 1 to
// "max_zoom"; the control's value is writable, the viewer's is not.
TEST_F(SkinParamResponseTest, SubObjectsArePublishedUnderThePrefixOnlyWhenRequired)
{
    // Registered before the attributes are read, since a sub-object is published only if its full
    // id, prefix included, was asked for. k.x_positions_count isn't in the list and therefore
    // stays absent.
    Models().AddObjectIdList("k.x_zoom;k.x_offset;k.x_value;m.value;m.positions_count", nullptr);
    EXPECT_TRUE(Detail::ReadParamControlAttributes(State(), mControl,
                                                   Attributes({{"id", "k"}, {"x_max_zoom", "4"}, {"x_zoom", "2"}}), "x_"));
    auto* zoom = Find<DataModel::ICaptureParam>("k.x_zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetInfo().GetMinValue(), 1.0);
    EXPECT_EQ(zoom->GetInfo().GetMaxValue(), 4.0);
    EXPECT_EQ(zoom->GetValue(), 2.0);
    EXPECT_NE(Find<DataModel::ICaptureParam>("k.x_offset"), nullptr);
    EXPECT_NE(Find<DataModel::ICaptureParam>("k.x_value"), nullptr);
    EXPECT_EQ(Find<Runtime::IDynamicObject>("k.x_positions_count"), nullptr) << "not referred to";
    EXPECT_EQ(Find<Runtime::IDynamicObject>("k.zoom"), nullptr);

    DataModel::Controls::CParamViewer meter;
    EXPECT_TRUE(Detail::ReadParamViewerAttributes(State(), meter, Attributes({{"id", "m"}})));
    EXPECT_NE(Find<DataModel::IConstCaptureParam>("m.value"), nullptr);
    EXPECT_EQ(Find<DataModel::ICaptureParam>("m.value"), nullptr) << "read-only";
    // A continuous meter reads -1 positions, inside the declared range.
    auto* positions = Find<DataModel::ICaptureParam>("m.positions_count");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->GetValue(), -1.0);
    EXPECT_GE(positions->GetValue(), positions->GetInfo().GetMinValue());

    // A published zoom starts within its range: a larger "zoom" is brought down to "max_zoom".
    Models().AddObjectIdList("z.zoom;d.zoom", nullptr);
    DataModel::Controls::CParamControl zoomed;
    EXPECT_TRUE(Detail::ReadParamControlAttributes(State(), zoomed,
                                                   Attributes({{"id", "z"}, {"max_zoom", "4"}, {"zoom", "20"}}), ""));
    DataModel::Controls::CParamControl byDefault;
    EXPECT_TRUE(
        Detail::ReadParamControlAttributes(State(), byDefault, Attributes({{"id", "d"}, {"zoom", "20"}}), ""));
    // Each value is compared with the published object's own maximum, so the check covers both a
    // given limit and the default one.
    for (const char* id : {"z.zoom", "d.zoom"})
    {
        auto* published = Find<DataModel::ICaptureParam>(id);
        ASSERT_NE(published, nullptr) << id;
        EXPECT_LE(published->GetValue(), published->GetInfo().GetMaxValue()) << id;
    }
    // A zoom of 20 is cut to the max_zoom of 4 here; the second control has no max_zoom and stops
    // at 10.
    EXPECT_EQ(zoomed.GetZoom(), 4.0);
    EXPECT_EQ(byDefault.GetZoom(), 10.0);
    // The local controls are destroyed when this body ends, before the fixture's host, so the skin
    // has to let go of them here.
    mHost.mSkinUI.Unload();
}

// Connections are made at the link stage, so an object declared after the widget is found; a
// wrong id fails the build with the lookup's message; the skin's unload disconnects.
TEST_F(SkinParamResponseTest, ConnectionsResolveAtTheLinkStage)
{
    struct SCase
    {
        std::vector<Attribute> attributes;
        bool built;
        bool connected;
        const char* message;
    };
    // "act" names an object that exists but is an action, which tells the wrong-type message apart
    // from the one for an id that doesn't exist. Without a param_id the build succeeds and the
    // control simply stays unconnected.
    const SCase cases[] = {
        {{{"param_id", "p"}}, true, true, ""},
        {{}, true, false, ""},
        {{{"param_id", "missing"}}, false, false, "E:missing: Unknown identifier (object does not exist)."},
        {{{"param_id", "act"}}, false, false, "E:act: Unknown parameter identifier (wrong object type)."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Declared before the host so that it is destroyed after it. A fresh pair for each case
        // also keeps one case's log and objects out of the next.
        CParamControl control;
        CSkinHost host(EHost::LightOnly);
        CSkinModelFactory& models = host.mFactory.GetElementsHandler().GetModelFactory();
        ASSERT_TRUE(models.BeginRootModel(Containers::CNamedAttributes()));
        // Neither "p" nor "act" exists yet at this point; a bad id shows up only when
        // BuildRootModel returns false below.
        Detail::ConnectParamControl(host.mFactory.GetElementsHandler().GetBuildState(), "param_id", control,
                                    Attributes(c.attributes), nullptr);
        // Declared after the widget.
        auto* param = new DataModel::Objects::CCaptureParam();
        ASSERT_TRUE(host.mSkinUI.mModel.AddCaptureParam("p", param, nullptr, true));
        ASSERT_TRUE(host.mSkinUI.mModel.AddAction("act", new DataModel::Objects::CAction(), nullptr, true));
        EXPECT_EQ(models.BuildRootModel(), c.built) << host.Log();
        EXPECT_EQ(control.GetParam() != nullptr, c.connected);
        if (*c.message != '\0')
            EXPECT_NE(host.Log().find(c.message), std::string::npos) << host.Log();
        host.mSkinUI.Unload();
        EXPECT_EQ(control.GetParam(), nullptr) << "disconnected when the skin unloads";
    }
}

// "action" wins over "action_id" when both are given.
TEST_F(SkinParamResponseTest, ActionAttributeWinsOverActionId)
{
    CSkinModelFactory& models = Models();
    ASSERT_TRUE(models.BeginRootModel(Containers::CNamedAttributes()));
    // Both ids name real actions, so the build succeeds whichever one is chosen. Only the pointer
    // comparison after it shows that "action" was used.
    Detail::ConnectAction(State(), "action_id", mActionControl,
                          Attributes({{"action_id", "second"}, {"action", "first"}}), nullptr);
    auto* first = new DataModel::Objects::CAction();
    ASSERT_TRUE(mHost.mSkinUI.mModel.AddAction("first", first, nullptr, true));
    ASSERT_TRUE(mHost.mSkinUI.mModel.AddAction("second", new DataModel::Objects::CAction(), nullptr, true));
    EXPECT_TRUE(models.BuildRootModel()) << mHost.Log();
    EXPECT_EQ(mActionControl.GetAction(), first);
    mHost.mSkinUI.Unload();
}

} // namespace
} // namespace Velmor::AppEngine::Testing
