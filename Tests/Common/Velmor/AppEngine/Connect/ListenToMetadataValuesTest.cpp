#include "Velmor/AppEngine/Connect/ListenToMetadataValues.h"

#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

using namespace Velmor;

namespace
{

struct SListenedModel final
{
public:
    Testing::CManualTimerProvider timer;
    Testing::CQueuedInvoker invoker;
    AppEngine::CSkinModel model{&timer, &invoker};
};

} // namespace

TEST(ListenToMetadataValues, RunsTheCommandsOnTheModelThreadWhenAValueChanges)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    DataModel::Objects::CParamInfo info;
    info.SetMetadata(&metadata);

    SListenedModel fixture;
    fixture.invoker.current = false; // the values change on another thread than the model's
    Testing::CFunctionCommand first, second;
    AppEngine::ListenToMetadataValues(fixture.model, info, &first, &second);

    // The metadata object of the info is a copy; change the item through it.
    auto* item = static_cast<DataModel::ICaptureParam*>(
        info.GetMetadata()->GetObject("locked", DataModel::ICaptureParam::InterfaceId, nullptr));
    ASSERT_NE(item, nullptr);
    item->SetValue(1.0);
    delete item;
    EXPECT_EQ(first.runs, 0); // not before the model's thread runs
    fixture.invoker.RunAll();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);

    // After Clear the registrations are gone.
    fixture.model.Clear();
    item = static_cast<DataModel::ICaptureParam*>(
        info.GetMetadata()->GetObject("locked", DataModel::ICaptureParam::InterfaceId, nullptr));
    item->SetValue(0.0);
    delete item;
    fixture.invoker.RunAll();
    EXPECT_EQ(first.runs, 1);
}

TEST(ListenToMetadataValues, WithoutCommandsNothingIsFollowed)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    DataModel::Objects::CParamInfo info;
    info.SetMetadata(&metadata);

    SListenedModel fixture;
    fixture.invoker.current = false;
    AppEngine::ListenToMetadataValues(fixture.model, info, nullptr, nullptr);
    auto* item = static_cast<DataModel::ICaptureParam*>(
        info.GetMetadata()->GetObject("locked", DataModel::ICaptureParam::InterfaceId, nullptr));
    item->SetValue(1.0);
    delete item;
    EXPECT_EQ(fixture.invoker.posts, 0); // no event object was made for the model's thread
}
