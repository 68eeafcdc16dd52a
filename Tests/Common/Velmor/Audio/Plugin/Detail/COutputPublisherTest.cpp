#include "../PluginTestSupport.h"
#include "Common/Velmor/Audio/DSP/ChainTestSupport.h"
#include "Velmor/Audio/Plugin/Detail/COutputPublisher.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

using DSP::Testing::COutputsFilter;

TEST(OutputPublisherTest, PrivateOutputsFollowAndOnlyFlaggedObjectsAreShared)
{
    COutputsFilter filter;
    COutputPublisher publisher(filter);
    ASSERT_EQ(publisher.GetPrivateOutputs().GetCount(), 1);
    ASSERT_EQ(publisher.GetObjects().Get<DataModel::CCurveKind>().GetCount(), 1);
    EXPECT_TRUE(publisher.HasObjects());
    Audio::Plugin::Testing::CEventCounter shared(publisher.GetObjects().Get<DataModel::CCurveKind>().GetFactory(0).GetValueChangedEventProvider());

    filter.PrivateOutputs().SetValue(0, 0.7);
    filter.CurveFlags().GetItem(0).SetDirty();
    EXPECT_TRUE(publisher.Publish(filter, nullptr, true));
    EXPECT_EQ(publisher.GetPrivateOutputs().GetItem(0).GetValue(), 0.7);
    EXPECT_EQ(shared.Get(), 1);
    EXPECT_FALSE(filter.CurveFlags().GetItem(0).IsDirty());

    // Nothing flagged: the private outputs still follow, no object is shared again.
    filter.PrivateOutputs().SetValue(0, 0.2);
    EXPECT_TRUE(publisher.Publish(filter, nullptr, true));
    EXPECT_EQ(publisher.GetPrivateOutputs().GetItem(0).GetValue(), 0.2);
    EXPECT_EQ(shared.Get(), 1);
}

TEST(OutputPublisherTest, ABusyReaderDefersThePublicationWithoutWaiting)
{
    COutputsFilter filter;
    COutputPublisher publisher(filter);
    filter.CurveFlags().GetItem(0).SetDirty();
    std::promise<void> holding;
    std::promise<void> release;
    // A reader copying the curve holds the output-objects lock.
    std::thread reader([&] {
        publisher.GetObjects().Get<DataModel::CCurveKind>().GetFactory(0).Lock();
        holding.set_value();
        release.get_future().wait();
        publisher.GetObjects().Get<DataModel::CCurveKind>().GetFactory(0).Unlock();
    });
    holding.get_future().wait();
    EXPECT_FALSE(publisher.Publish(filter, nullptr, false));
    EXPECT_TRUE(filter.CurveFlags().GetItem(0).IsDirty()); // kept for the next try
    release.set_value();
    reader.join();
    EXPECT_TRUE(publisher.Publish(filter, nullptr, false));
    EXPECT_FALSE(filter.CurveFlags().GetItem(0).IsDirty());
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
