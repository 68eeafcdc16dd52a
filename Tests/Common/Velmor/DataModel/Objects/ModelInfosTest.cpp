/*
 * Checks the descriptions that model objects carry: their defaults, how they copy and when they
 * notify. An SNotifyCounter is attached to an info, and Take is called after each group of changes
 * to see how many notifications it caused. Curve and surface infos build a default function from
 * their output axis until an explicit one is set, and much of the testing concerns when that link
 * holds or breaks. Icons are followed by a live count to check ownership.
 */
#include "ModelTestObjects.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Actions/CActionInfo.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/CProductInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::SNotifyCounter;

namespace
{

// The range is fixed at -10 to 10, so keep the given default inside it; only the default tells one
// axis from another.
CParamInfo AxisWithDefault(double defaultValue)
{
    return CParamInfo(EParamType::Real, "axis", "", "", nullptr, -10, 10, defaultValue);
}

// An icon that draws nothing: only its lifetime matters here.
class CIcon final : public Graphics::I2DGraphics
{
public:
    explicit CIcon(int& alive) : mAlive(alive) { ++mAlive; }
    ~CIcon() override { --mAlive; }

    void Draw(Graphics::IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint&) override { return false; }
    bool SetOpacity(double) override { return false; }
    Core::C2DSize GetSize() const override { return Core::C2DSize(); }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeEvent; }
    void SetSize(const Core::C2DSize&) override {}
    Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return mRedrawEvent; }
    bool IsTransparent() override { return true; }

private:
    int& mAlive;
    Core::CEventProvider mSizeEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> mRedrawEvent;
};

} // namespace

// The two ways of copying differ: the copy constructor keeps a default that follows the y axis,
// while CopyFrom fixes the function as it is at that moment.
TEST(CCurveInfo, DefaultFunctionFollowsTheYDefaultUntilMadeExplicit)
{
    CCurveInfo info("Curve", "");
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(5), 0);

    SNotifyCounter counter(info);
    info.SetYInfo(AxisWithDefault(1));
    EXPECT_EQ(counter.Take(), 1);
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(5), 1);

    // A copy made by the copy constructor keeps following its own y default.
    CCurveInfo constructed(info);
    constructed.SetYInfo(AxisWithDefault(3));
    EXPECT_EQ(constructed.GetDefaultFunction()->Evaluate(0), 3);

    // CopyFrom leaves an explicit clone that no axis change moves.
    CCurveInfo copied;
    SNotifyCounter copiedCounter(copied);
    // The cast picks the overload that takes the read-only interface. The whole copy raises one
    // notification, not one for each field.
    copied.CopyFrom(static_cast<const IConstCurveInfo&>(info));
    EXPECT_EQ(copiedCounter.Take(), 1);
    copied.SetYInfo(AxisWithDefault(7));
    EXPECT_EQ(copiedCounter.Take(), 1);
    // The y default is now 7, but the copied function stays at 1, as it no longer depends on the
    // axis.
    EXPECT_EQ(copied.GetDefaultFunction()->Evaluate(0), 1);
    EXPECT_EQ(copied.GetYInfo().GetDefaultValue(), 7);

    copied.CopyFrom(static_cast<const IConstCurveInfo&>(copied)); // itself
    EXPECT_EQ(copied.GetDefaultFunction()->Evaluate(0), 1);
    EXPECT_EQ(copiedCounter.Take(), 1);
    copied.SetXInfo(AxisWithDefault(2)); // listens once after re-registering
    EXPECT_EQ(copiedCounter.Take(), 1);
}

TEST(CCurveInfo, ExplicitDefaultIsACloneOfTheGivenFunction)
{
    const Math::CConstantFunction half(0.5);
    CCurveInfo info("Curve", "", AxisWithDefault(0), AxisWithDefault(4), &half);
    EXPECT_NE(info.GetDefaultFunction(), &half);
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(0), 0.5);
    EXPECT_EQ(info.GetXInfo().GetMinValue(), -10);

    SNotifyCounter counter(info);
    const Math::CConstantFunction two(2);
    info.SetDefaultFunction(two);
    // The argument is the very function being replaced, so it has to be cloned before the old one
    // is deleted. The call still notifies, which gives the count of 2.
    info.SetDefaultFunction(*info.GetDefaultFunction()); // its own
    EXPECT_EQ(counter.Take(), 2);
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(0), 2);
    CCurveInfo copy(info);
    EXPECT_EQ(copy.GetDefaultFunction()->Evaluate(0), 2);
}

// A shared description (a product's static curve info) is read by the first instances of a
// process created on several threads at once: its made-on-demand default is made once, and every
// reader gets that one function.
TEST(CCurveInfo, DefaultMadeOnDemandIsMadeOnceForReadersOnSeveralThreads)
{
    constexpr int kThreads = 6;
    // An info makes its default only once, so each round needs new objects to give the threads
    // another chance to meet at the first read.
    for (int round = 0; round < 20; ++round)
    {
        const CCurveInfo curve("Curve", "", AxisWithDefault(0), AxisWithDefault(2), nullptr);
        CSurfaceInfo surface("Surface", "");
        // Done before any thread starts, so the threads only read the surface.
        surface.SetZInfo(AxisWithDefault(3));
        std::atomic<int> ready{0};
        std::vector<const void*> curves(kThreads), surfaces(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Holds every thread until all six have arrived, so that their first reads fall as
                // close together as possible.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Each thread writes only its own slot in vectors that are already at full size,
                // so the vectors need no lock.
                curves[static_cast<std::size_t>(t)] = curve.GetDefaultFunction();
                // The surface is not const, so as_const is needed to select the const overload for
                // the concurrent read.
                surfaces[static_cast<std::size_t>(t)] = std::as_const(surface).GetDefaultFunction();
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
        {
            // Read after the join, so this compares what the threads saw with the function the
            // info still holds.
            EXPECT_EQ(curves[static_cast<std::size_t>(t)], curve.GetDefaultFunction());
            EXPECT_EQ(surfaces[static_cast<std::size_t>(t)], surface.GetDefaultFunction());
        }
        EXPECT_EQ(curve.GetDefaultFunction()->Evaluate(1), 2);
        EXPECT_EQ(surface.GetDefaultFunction()->Evaluate(1, 1), 3);
    }
}

TEST(CSurfaceInfo, AxisChangesReachTheSurfaceAndItsDefault)
{
    CSurfaceInfo info("Surface", "");
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(1, 2), 0);
    SNotifyCounter counter(info);
    // Editing the axis in place notifies just as replacing it does, so the two changes count as 2.
    info.GetZInfo().SetDefaultValue(6);
    info.SetXInfo(AxisWithDefault(1));
    EXPECT_EQ(counter.Take(), 2);
    EXPECT_EQ(info.GetDefaultFunction()->Evaluate(1, 2), 6);

    CSurfaceInfo copy;
    SNotifyCounter copyCounter(copy);
    copy.CopyFrom(static_cast<const IConstSurfaceInfo&>(info));
    EXPECT_EQ(copyCounter.Take(), 1);
    EXPECT_STREQ(copy.GetName(), "Surface");
    EXPECT_EQ(copy.GetXInfo().GetDefaultValue(), 1);
    // The copy's default gives 6, taken over from the source's z default.
    EXPECT_EQ(copy.GetDefaultFunction()->Evaluate(0, 0), 6);
}

TEST(CCustomPropertyInfo, DefaultValueIsEmptyAndCopiedAsAClone)
{
    CCustomPropertyInfo info("Impulse", "");
    const IDynamicPropertyValue* value = info.GetDefaultValue();
    ASSERT_NE(value, nullptr);
    // An empty value is recognised by asking it for its ClassId, which it answers with a pointer
    // that is not null.
    EXPECT_NE(value->QueryInterface(CEmptyDynamicPropertyValue::ClassId), nullptr);

    CCustomPropertyInfo copy;
    SNotifyCounter counter(copy);
    copy.CopyFrom(static_cast<const IConstCustomPropertyInfo&>(info));
    EXPECT_EQ(counter.Take(), 1);
    EXPECT_STREQ(copy.GetName(), "Impulse");
    // The copy must own a separate object that is still equal, so neither info depends on the
    // other's lifetime.
    EXPECT_NE(copy.GetDefaultValue(), info.GetDefaultValue());
    EXPECT_TRUE(copy.GetDefaultValue()->IsEqual(*info.GetDefaultValue()));
}

TEST(CActionInfo, KeepsItsIconWithoutNotifying)
{
    int alive = 0;
    CIcon borrowed(alive);
    {
        // The final true hands the icon to the info, so two icons are alive: this one and the
        // borrowed one on the stack.
        CActionInfo info("Copy", "Copies the preset", new CIcon(alive), true);
        EXPECT_EQ(alive, 2);
        SNotifyCounter counter(info);
        info.SetIcon(&borrowed, false);
        EXPECT_EQ(alive, 1); // the owned one went
        EXPECT_EQ(info.GetIcon(), &borrowed);
        // Dropping a borrowed icon must not delete it, which the count of 1 after the block
        // confirms.
        info.SetIcon(nullptr, true);
        EXPECT_EQ(counter.Take(), 0);
        EXPECT_EQ(info.GetMetadata(), nullptr);
    }
    EXPECT_EQ(alive, 1);
}

TEST(CProductInfo, ShortNameFallsBackToTheNameAndCopiesAsItsOwn)
{
    CProductInfo info("Maker", "Long Product Name", "1.2.3", nullptr, "About");
    EXPECT_STREQ(info.GetVendor(), "Maker");
    EXPECT_STREQ(info.GetShortName(), "Long Product Name");
    EXPECT_STREQ(info.GetVersion(), "1.2.3");
    // A missing rights notice is reported as null, while a missing short name is replaced by the
    // name.
    EXPECT_EQ(info.GetRightsNotice(), nullptr);

    CProductInfo copy(static_cast<const IConstProductInfo&>(info));
    // Copying turned the fallback into a stored short name, so renaming the copy no longer changes
    // it.
    copy.SetName("Renamed");
    EXPECT_STREQ(copy.GetShortName(), "Long Product Name");

    CProductInfo assigned;
    SNotifyCounter counter(assigned);
    assigned = info;
    // How many notifications an assignment raises is left open; it must raise at least one.
    EXPECT_GE(counter.Take(), 1);
    EXPECT_STREQ(assigned.GetVersion(), "1.2.3");
    EXPECT_STREQ(assigned.GetComment(), "About");
    info.SetShortName("LPN");
    EXPECT_STREQ(info.GetShortName(), "LPN");

    const CProductInfo empty;
    // An info made without arguments gives empty texts and not null, so readers can use these two
    // without a check.
    EXPECT_STREQ(empty.GetVendor(), "");
    EXPECT_STREQ(empty.GetShortName(), "");
}

TEST(CStringInfo, DefaultTextIsNeverNullAndCopies)
{
    CStringInfo info("Preset name", nullptr, nullptr);
    // A null default text is replaced by an empty one, so it can be passed straight to string
    // functions.
    EXPECT_STREQ(info.GetDefaultValue(), "");
    SNotifyCounter counter(info);
    info.SetDefaultValue("Init");
    EXPECT_EQ(counter.Take(), 1);

    CStringInfo copy;
    copy.CopyFrom(static_cast<const IConstStringInfo&>(info));
    EXPECT_STREQ(copy.GetDefaultValue(), "Init");
    EXPECT_STREQ(copy.GetName(), "Preset name");
}

TEST(CEmptyDynamicPropertyValue, EqualsOnlyOtherEmptyValues)
{
    const CEmptyDynamicPropertyValue a;
    std::unique_ptr<IDynamicPropertyValue> b(a.Clone());
    EXPECT_TRUE(a.IsEqual(*b));
    EXPECT_STREQ(b->GetTypeId(), CEmptyDynamicPropertyValue::ClassId);
    EXPECT_EQ(a.QueryInterface(nullptr), nullptr);
    // The value answers to its ClassId, as the property test above relies on, but not to the
    // InterfaceId, nor to a null id.
    EXPECT_EQ(a.QueryInterface(IDynamicPropertyValue::InterfaceId), nullptr);
}
