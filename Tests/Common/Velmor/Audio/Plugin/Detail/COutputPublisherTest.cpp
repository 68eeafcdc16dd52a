/*
 * Publishes a filter's private output values and its flagged output objects to readers and
 * listeners, and checks what arrives, what is allocated and who is told. The values are copied on
 * each successful Publish, while an object is shared only if its dirty flag is set, which
 * publishing then clears. If a reader holds the object lock, Publish returns false and leaves the
 * flag set for a later call. Notices go out with the publication or are held until
 * DeliverHeldNotices. The outputs refer to the filter's own infos, so the filter has to outlive
 * its publisher.
 */
#include "../PluginTestSupport.h"
#include "Common/Velmor/Audio/DSP/ChainTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/Plugin/Detail/COutputPublisher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <thread>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

using DSP::Testing::COutputsFilter;

/** COutputsFilter with count private outputs, meters in dB. */
class CMetersFilter : public COutputsFilter
{
public:
    explicit CMetersFilter(int count) : mMeters(count)
    {
        using DataModel::Objects::CParamInfo;
        // Replaces the base filter's infos so that their count matches mMeters. The default of -80
        // lies below the range on purpose: it shows whether a fresh output is clamped to -60.
        mPrivateOutputParamsInfo.SetSize(count, false);
        for (int i = 0; i < count; ++i)
            mPrivateOutputParamsInfo[i] = CParamInfo(DataModel::Objects::EParamType::Real,
                                                     ("Meter " + std::to_string(i)).c_str(), "dB", "", nullptr,
                                                     -60.0, 0.0, -80.0);
    }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return mMeters; }
    DSP::CParamsValues mMeters;
};

TEST(OutputPublisherTest, PrivateOutputsFollowAndOnlyFlaggedObjectsAreShared)
{
    COutputsFilter filter;
    COutputPublisher publisher(filter);
    ASSERT_EQ(publisher.GetPrivateOutputs().GetCount(), 1);
    ASSERT_EQ(publisher.GetObjects().Get<DataModel::CCurveKind>().GetCount(), 1);
    EXPECT_TRUE(publisher.HasObjects());
    // Listens before the first Publish, so the count covers every sharing of the curve in this
    // test.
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
        // The lock has to be taken and released on the same thread, hence the two promises: one
        // reports that it is held, the other says when to let go.
        publisher.GetObjects().Get<DataModel::CCurveKind>().GetFactory(0).Lock();
        holding.set_value();
        release.get_future().wait();
        publisher.GetObjects().Get<DataModel::CCurveKind>().GetFactory(0).Unlock();
    });
    holding.get_future().wait();
    // A Publish that waited for the lock would hang the test, since the reader is released only
    // after this call returns.
    EXPECT_FALSE(publisher.Publish(filter, nullptr, false));
    EXPECT_TRUE(filter.CurveFlags().GetItem(0).IsDirty()); // kept for the next try
    release.set_value();
    reader.join();
    EXPECT_TRUE(publisher.Publish(filter, nullptr, false));
    EXPECT_FALSE(filter.CurveFlags().GetItem(0).IsDirty());
}

// Every instance of a plug-in would otherwise hold a copy of each private output's description,
// its names allocated apart, and three event providers that only an editor listens to.
TEST(OutputPublisherTest, PrivateOutputsShareTheFiltersInfosAndGrowByNoAllocation)
{
    CMetersFilter one(1), many(24);
    const Velmor::Testing::CAllocationCounter forOne;
    const COutputPublisher publisherOfOne(one);
    // Read before the second publisher is built, so that its allocations stay out of these
    // figures.
    const std::int64_t allocationsForOne = forOne.GetCount(), bytesForOne = forOne.GetBytes();
    const Velmor::Testing::CAllocationCounter forMany;
    COutputPublisher publisher(many);
    // The same number of allocations for 1 and 24 outputs means that no output allocates anything
    // of its own.
    EXPECT_EQ(forMany.GetCount(), allocationsForOne);
    // The difference is spread over the 23 additional outputs; a copied info in each would alone
    // reach the size of CParamInfo.
    EXPECT_LT((forMany.GetBytes() - bytesForOne) / 23, static_cast<std::int64_t>(sizeof(DataModel::Objects::CParamInfo)));

    auto& outputs = publisher.GetPrivateOutputs();
    ASSERT_EQ(outputs.GetCount(), 24);
    for (int i = 0; i < outputs.GetCount(); ++i)
    {
        const auto& info = many.GetPrivateOutputParamsInfo().GetItem(i);
        // Compares addresses, not contents: an equal copy would fail here.
        EXPECT_EQ(&outputs.GetItem(i).GetInfo(), &info);
        EXPECT_EQ(&outputs.GetItem(i).GetObjectInfo(), &static_cast<const DataModel::IConstObjectInfo&>(info));
        EXPECT_EQ(outputs.GetItem(i).GetValue(), -60.0) << "the default, clamped into the range";
    }
}

TEST(OutputPublisherTest, PrivateOutputsTakeValuesInTheirRangeAndTellOnlyChanges)
{
    CMetersFilter filter(1);
    COutputPublisher publisher(filter);
    auto& output = publisher.GetPrivateOutputs().GetItem(0);
    Audio::Plugin::Testing::CEventCounter changes(output.GetValueChangedEventProvider());
    // The change counts are cumulative, starting from the clamped default of -60. 6.0 is limited
    // to 0.0 and counts as a change, NaN leaves that 0.0 alone, and -90.0 becomes -60.0, so the
    // -60.0 after it is no change.
    const struct
    {
        double published;
        double value;
        int changes;
    } cases[] = {{-12.0, -12.0, 1}, {-12.0, -12.0, 1}, {6.0, 0.0, 2},          {std::nan(""), 0.0, 2},
                 {-90.0, -60.0, 3}, {-60.0, -60.0, 3}, {-3.0, -3.0, 4}};
    bool held = false;
    for (const auto& c : cases)
    {
        filter.mMeters.SetValue(0, c.published);
        // Both ways in turn: delivered at once, and held by a block for the next delivery.
        held = !held;
        if (held)
        {
            EXPECT_TRUE(publisher.PublishHeld(filter, nullptr));
            // Has to come before the count is read, as a held change reaches its listeners only
            // with this call.
            publisher.DeliverHeldNotices();
        }
        else
        {
            EXPECT_TRUE(publisher.Publish(filter, nullptr, true));
        }
        EXPECT_EQ(output.GetValue(), c.value) << c.published;
        EXPECT_EQ(changes.Get(), c.changes) << c.published;
    }
}

TEST(OutputPublisherTest, PrivateOutputsMakeTheirEventsForTheFirstListenerOfAnyThread)
{
    // Two threads racing to be first may not collide in a single try, and a publisher makes an
    // output's events only once, so each round builds a new one.
    for (int round = 0; round < 50; ++round)
    {
        CMetersFilter filter(2);
        COutputPublisher publisher(filter);
        auto& outputs = publisher.GetPrivateOutputs();
        {
            // Nobody listens: publishing and gestures make nothing.
            const Velmor::Testing::CAllocationCounter allocations;
            filter.mMeters.SetValue(0, -6.0);
            EXPECT_TRUE(publisher.Publish(filter, nullptr, true));
            outputs.GetItem(1).BeginCapture();
            outputs.GetItem(1).EndCapture();
            EXPECT_EQ(allocations.GetCount(), 0);
        }
        std::atomic<bool> go{false};
        std::atomic<Core::IEventProvider*> seen[2] = {nullptr, nullptr};
        std::unique_ptr<Audio::Plugin::Testing::CEventCounter> counters[2];
        auto listen = [&](int i) {
            // Both threads spin here until go is set, so that they ask for the provider as nearly
            // together as possible.
            while (!go.load())
            {
            }
            seen[i] = outputs.GetItem(0).GetValueChangedEventProvider();
            counters[i] = std::make_unique<Audio::Plugin::Testing::CEventCounter>(seen[i].load());
        };
        std::thread first(listen, 0);
        std::thread second(listen, 1);
        go.store(true);
        // Joining first makes each thread's counter visible here and ensures both are listening
        // before the next publication.
        first.join();
        second.join();
        // With a provider made for each thread, one of the two listeners would miss the events
        // raised on the other.
        EXPECT_EQ(seen[0].load(), seen[1].load());
        // Differs from the -6.0 published earlier; an equal value would raise no event.
        filter.mMeters.SetValue(0, -3.0);
        EXPECT_TRUE(publisher.Publish(filter, nullptr, true));
        EXPECT_EQ(counters[0]->Get(), 1);
        EXPECT_EQ(counters[1]->Get(), 1);
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
