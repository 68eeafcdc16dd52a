// The mapped parameter and the learner over a hosted parameter whose notices are posted to a
// model thread that the test runs by hand.
#include "Velmor/Audio/PluginHost/SlotUI/CMappedParameter.h"
#include "Velmor/Audio/PluginHost/SlotUI/CParamLearner.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include "Common/Velmor/Audio/PluginHost/FakeHostedPlugin.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::PluginHost
{
namespace
{

using Testing::CFakeProcessor;

// Maps parameter 1, "B", to a control ranging from 0 to 10. The mapping is declared last and so
// destroyed first, while the processor, control and invoker it was connected to still exist.
struct CMappedRig
{
    CMappedRig()
    {
        // Makes the invoker act as if called from another thread: notices wait in its queue until
        // RunAll.
        model.current = false;
        control = Testing::MakeNamedParam("Knob", 0.0, 10.0);
        mapped.Connect(processor, 1, *control, &model);
    }

    CFakeProcessor processor{{"A", "B"}};
    std::unique_ptr<DataModel::Objects::CCaptureParam> control;
    Testing::CQueuedInvoker model;
    CMappedParameter mapped;
};

TEST(CMappedParameterTest, ControlFollowsOnlyDuringAGestureOnTheParameter)
{
    CMappedRig rig;
    DataModel::Objects::CCaptureParam& hosted = rig.processor.Param(1);
    // Outside a gesture this change must be ignored; followed, it would put the control at 3.0.
    hosted.SetValue(0.3);
    rig.model.RunAll();
    EXPECT_DOUBLE_EQ(rig.control->GetValue(), 0.0);

    hosted.BeginCapture();
    hosted.SetValue(0.5);
    // Nothing reaches the control before the model's thread runs.
    EXPECT_DOUBLE_EQ(rig.control->GetValue(), 0.0);
    // Runs the queued begin and value notices in one pass: the first opens the control's capture,
    // the second moves it to 0.5 * 10 = 5.0.
    rig.model.RunAll();
    EXPECT_TRUE(rig.mapped.IsFollowing());
    EXPECT_TRUE(rig.control->IsCapturing());
    EXPECT_DOUBLE_EQ(rig.control->GetValue(), 5.0);
    hosted.EndCapture();
    rig.model.RunAll();
    EXPECT_FALSE(rig.control->IsCapturing());
    EXPECT_FALSE(rig.mapped.IsFollowing());
    // The follow is not sent back to the plug-in.
    EXPECT_EQ(rig.processor.setParamCalls, 0);
}

TEST(CMappedParameterTest, ControlChangeReachesTheParameterWithoutEcho)
{
    CMappedRig rig;
    // 2.5 of 10 is 0.25 for the plug-in. This direction is immediate and needs no RunAll.
    rig.control->SetValue(2.5);
    EXPECT_EQ(rig.processor.setParamCalls, 1);
    EXPECT_DOUBLE_EQ(rig.processor.GetParamValue(1), 0.25);
    rig.model.RunAll();
    // The parameter's own notice of it arrives outside a gesture and moves nothing.
    EXPECT_DOUBLE_EQ(rig.control->GetValue(), 2.5);
    EXPECT_EQ(rig.processor.setParamCalls, 1);
}

TEST(CMappedParameterTest, DisconnectEndsAFollowAndDropsPendingNotices)
{
    CMappedRig rig;
    DataModel::Objects::CCaptureParam& hosted = rig.processor.Param(1);
    hosted.BeginCapture();
    rig.model.RunAll();
    EXPECT_TRUE(rig.control->IsCapturing());
    // Leaves a notice in the queue on purpose. If it survived the disconnect, the later RunAll
    // would move the control to 9.0.
    hosted.SetValue(0.9);
    rig.mapped.Disconnect();
    // The control's capture ends within Disconnect itself, before the queue runs, so the control
    // is not left captured.
    EXPECT_FALSE(rig.control->IsCapturing());
    rig.model.RunAll();
    EXPECT_DOUBLE_EQ(rig.control->GetValue(), 0.0);
    // The other direction is cut as well: the control moves but the processor gets no call.
    rig.control->SetValue(1.0);
    EXPECT_EQ(rig.processor.setParamCalls, 0);
    hosted.EndCapture();
}

TEST(CMappedParameterTest, ParameterOutsideThePluginIsNotFollowed)
{
    CFakeProcessor processor{{"A"}};
    auto control = Testing::MakeNamedParam("Knob");
    CMappedParameter mapped;
    // Index 3 does not exist in a plug-in with one parameter, so Connect must bind nothing, and
    // the control's later change has nowhere to go.
    mapped.Connect(processor, 3, *control, nullptr);
    EXPECT_EQ(mapped.GetControl(), nullptr);
    control->SetValue(1.0);
    EXPECT_EQ(processor.setParamCalls, 0);
}

/** Counts the skin's gestures. */
class CGestureCounter final : public Core::ICapture
{
public:
    void BeginCapture() override { ++begins; }
    void EndCapture() override { ++ends; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return nullptr; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return nullptr; }
    // Compares the two counts, so nested gestures stay open until each begin has its end.
    bool IsCapturing() const override { return begins > ends; }
    int begins = 0;
    int ends = 0;
};

// One learning scenario: how many controls the slot offers and what must hold once the parameter's
// notices have run. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct SLearnCase
{
    const char* name;
    int controls;
    bool mapped;
    bool armedAfter;
    const char* message;
    int gestures; // skin gestures for one begin, value and end of the parameter
};

class CParamLearnerTest : public ::testing::TestWithParam<SLearnCase>
{
};

TEST_P(CParamLearnerTest, FirstTouchTogglesTheMapping)
{
    const SLearnCase& c = GetParam();
    CFakeProcessor processor{{"A", "B"}};
    // Owns the parameters that the next vector only points to. Both are declared before the
    // mapping and outlive it.
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> owned;
    std::vector<DataModel::ICaptureParam*> controls;
    for (int k = 0; k < c.controls; ++k)
    {
        owned.push_back(Testing::MakeNamedParam("Knob"));
        controls.push_back(owned.back().get());
    }
    DataModel::Objects::CCaptureCustomProperty property;
    DataModel::Objects::CCaptureString message;
    CSlotParamsMapping mapping;
    mapping.SetSlotIndex(0);
    mapping.SetControls(controls);
    mapping.SetMappingProperty(&property);
    mapping.SetMessageString(&message);
    mapping.SetProcessor(&processor);

    Testing::CQueuedInvoker model;
    model.current = false;
    CGestureCounter skin;
    CParamLearner learner(mapping, 1, &skin);
    learner.Connect(processor.Param(1), &model);
    // Queues three notices: begin, value and end. The learner is still armed afterwards because
    // none has run yet.
    processor.Param(1).BeginCapture();
    processor.Param(1).SetValue(0.7);
    processor.Param(1).EndCapture();
    EXPECT_TRUE(learner.IsArmed());
    model.RunAll();

    EXPECT_EQ(learner.IsArmed(), c.armedAfter);
    EXPECT_EQ(mapping.GetTable().GetSlotParams(0), c.mapped ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_STREQ(message.GetValue(), c.message);
    // With a control available, the first notice maps the parameter and disarms the learner, so
    // the other two do nothing and one gesture is counted. Without a control each of the three
    // notices tries and fails, giving three complete gestures.
    EXPECT_EQ(skin.begins, c.gestures);
    EXPECT_EQ(skin.ends, c.gestures);
}

INSTANTIATE_TEST_SUITE_P(Cases, CParamLearnerTest,
                         ::testing::Values(SLearnCase{"MapsOnce", 1, true, false, "B mapped to Knob", 1},
                                           SLearnCase{"NoControlTriesAgain", 0, false, true,
                                                      CSlotParamsMapping::kNoControlText, 3}),
                         [](const ::testing::TestParamInfo<SLearnCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velmor::Audio::PluginHost
