/*
 * Checks the model elements that work over time: animated links, parameter animators, and curves
 * and surfaces recorded from a source. Each test loads markup in restricted mode, so optional
 * parts such as a refresh time appear when they are required by id. No test waits for real time:
 * the animator reads a clock that the test moves, and the fixture's timer is ticked by hand.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ModelFileFixture.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::Testing::FormatLog;
using ModelFactoryTest = AppEngine::Testing::CModelFactoryTest;

namespace
{

// The tick source is a plain function without a context argument, so the fake time has to be a
// global. A test sets it before starting a glide.
std::uint64_t gFakeNowNs = 0;
std::uint64_t FakeNow()
{
    return gFakeNowNs;
}

TEST_F(ModelFactoryTest, AnimatedLinksAndTheirPeriods)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='g.refresh_time_ms'/>"
                               "<PARAM id='a' max='1'/><PARAM id='b' max='1'/><PARAM id='c' max='1'/>"
                               "<PARAM id='d' max='1'/>"
                               "<PARAM_ANIMATED_LINK id='g' from='a' to='b' refresh_time_ms='0' duration_ms='100'/>"
                               "<PARAM_ANIMATED_LINK from='c' to='d' duration_ms='0'/></MODEL>"))
        << FormatLog(log);
    // A period of 0 ms in markup or written later counts as 1 ms.
    auto* period = Param("g.refresh_time_ms");
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->GetValue(), 1);
    // The default of the period stays 50 although the markup gave 0, which was raised to 1.
    EXPECT_EQ(period->GetInfo().GetDefaultValue(), 50);
    EXPECT_STREQ(period->GetInfo().GetUnit(), "ms");
    period->SetValue(0);
    EXPECT_EQ(period->GetValue(), 1);
    period->SetValue(20);
    EXPECT_EQ(period->GetValue(), 20);
    // Without a duration the destination follows at once.
    Param("c")->SetValue(0.75);
    EXPECT_EQ(Param("d")->GetValue(), 0.75);
}

// The load returns false because the last animator has no param_id, but the elements before it are
// still created. 'anim' is kept as exposed and 'now' as persistent, while 'loose' has neither
// attribute and is left out.
TEST_F(ModelFactoryTest, AnimatorsGlideTheirParameter)
{
    EXPECT_FALSE(LoadRestricted("<MODEL><PARAM id='p' max='1'/><PARAM id='q' max='1'/>"
                                "<PARAM_ANIMATOR id='anim' param_id='p' exposed='true'/>"
                               "<PARAM_ANIMATOR id='now' param_id='q' enabled='false' persistent='1'/>"
                               "<PARAM_ANIMATOR id='loose' param_id='q'/><PARAM_ANIMATOR id='x'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create parameter animator, id or param_id field is empty."),
              std::string::npos);
    EXPECT_FALSE(Has("loose"));
    auto* anim = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(Param("anim"));
    ASSERT_NE(anim, nullptr);
    anim->SetTickSource(&FakeNow);
    // The start time must be set before SetValue, since the glide is measured from the moment the
    // value is written. Each step of 50 ms then moves 'p' by 0.2, so 1.0 is reached after five
    // steps, or 250 ms.
    gFakeNowNs = 1000;
    anim->SetValue(1);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i)
    {
        gFakeNowNs += 50000000; // 50 ms in the watch's nanosecond ticks
        // The loop runs over a copy of the map, so a tick that adds or removes a timer cannot
        // invalidate the iteration.
        for (const auto& [command, ms] : std::map<Core::ICommand*, int>(timer.timers))
            timer.Tick(command);
        seen.push_back(Param("p")->GetValue());
    }
    const std::vector<double> expected = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
    Param("now")->SetValue(0.3); // disabled: at once
    EXPECT_EQ(Param("q")->GetValue(), 0.3);
    Param("p")->SetValue(0.1); // moved directly: the animator follows without a glide
    EXPECT_EQ(anim->GetValue(), 0.1);
}

// The false comes from the last curve, which has no id; the other elements are built. The curve's
// optional parts exist because they are listed, whereas the surface is kept by its exposed
// attribute.
TEST_F(ModelFactoryTest, CurvesAndSurfacesOverTime)
{
    EXPECT_FALSE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='h.paused;h.refresh_time_ms'/>"
                                "<PARAM id='p' max='5' name='Level'/><CURVE id='c'/>"
                                "<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='p' duration_ms='2000' name='History'"
                                " paused.name='Hold' refresh_time_ms='0'/>"
                                "<SURFACE_FROM_CURVE_OVER_TIME id='s' curve_id='c' paused='true' exposed='1'/>"
                                "<CURVE_FROM_PARAM_OVER_TIME param_id='p'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create curve, id field is empty."), std::string::npos) << FormatLog(log);
    auto* history = AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(model.GetObjects(), "h", false);
    ASSERT_NE(history, nullptr);
    EXPECT_STREQ(history->GetInfo().GetName(), "History");
    // A duration of 2000 ms becomes an axis from -2 to 0, in seconds, with the newest value at 0.
    EXPECT_DOUBLE_EQ(history->GetInfo().GetXInfo().GetMinValue(), -2);
    EXPECT_EQ(history->GetInfo().GetXInfo().GetMaxValue(), 0);
    EXPECT_STREQ(history->GetInfo().GetYInfo().GetName(), "Level"); // the source's info, once bound
    EXPECT_EQ(Param("h.refresh_time_ms")->GetValue(), 1);
    auto* paused = Param("h.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_STREQ(paused->GetInfo().GetName(), "Hold");
    EXPECT_EQ(paused->GetValue(), 0);
    paused->SetValue(1);
    EXPECT_EQ(paused->GetValue(), 1);
    auto* surface = AppEngine::FindAppObject<DataModel::IConstCaptureSurface>(model.GetObjects(), "s", false);
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(Has("s.paused")); // not required
    EXPECT_NE(model.GetExposedObjects().GetObject("s"), nullptr);
}

} // namespace
