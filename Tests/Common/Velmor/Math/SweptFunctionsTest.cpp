/*
 * Tests two histories that are recorded forward in time and read backward: points or whole curves
 * go in at rising times, and evaluation takes an offset from the newest entry, so 0 is the latest
 * and negative offsets look into the past. MakeThreePoints and Level supply much of the recorded
 * data, and the expected numbers are worked out from it. A history has to be given a size before
 * it accepts anything. The storage tests write a history to a stream, alter named fields and check
 * what a read leaves in the target.
 */
#include "Velmor/Math/CSweptCurvesFunction.h"
#include "Velmor/Math/CSweptValues.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Support/CMemoryDataStream.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Velmor::Math;
using Velmor::Math::Testing::XmlRoundTrip;
using Velmor::Testing::CMemoryDataStream;

namespace
{
// Records y = 2x + 1 at times 0, 1 and 2, so an offset x evaluates to 5 + 2x from 0 down to -2.
// The default of -7 is none of the recorded values, which makes a fallback to it visible.
CSweptValues MakeThreePoints()
{
    CSweptValues values;
    values.SetHistorySize(4);
    values.SetDefaultValue(-7.0);
    EXPECT_TRUE(values.AddPoint(0.0, 1.0));
    EXPECT_TRUE(values.AddPoint(1.0, 3.0));
    EXPECT_TRUE(values.AddPoint(2.0, 5.0));
    return values;
}

// y * scale: a curve whose snapshots differ by a factor.
CConstantFunction Level(double value)
{
    return CConstantFunction(value);
}
} // namespace

TEST(CSweptValues, RingSizesArePowersOfTwo)
{
    // Requests are rounded up to the next power of two: 5 gives 8 and 200 gives 256, while 256
    // stays. Zero and negative requests end at a ring of 1.
    const struct
    {
        int requested;
        int size;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {200, 256}, {256, 256}, {-4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // Each case starts from a filled history to show that resizing drops the points but keeps
        // the default. This holds even for a request of 3, which yields the ring size of 4 it
        // already has.
        CSweptValues values = MakeThreePoints();
        values.SetHistorySize(c.requested);
        EXPECT_EQ(values.GetRingSize(), c.size);
        EXPECT_EQ(values.GetPointsCount(), 0);
        EXPECT_EQ(values.Evaluate(0.0), -7.0);
    }
}

TEST(CSweptValues, InterpolatesBackFromTheNewestPoint)
{
    const CSweptValues values = MakeThreePoints();
    // With times 0, 1 and 2, offset -1.25 means time 0.75, between the values 1 and 3, hence 1 +
    // 0.75 * 2 = 2.5. A positive offset holds the newest value, and -2.5 reaches before the oldest
    // point and gives the default.
    const struct
    {
        double x;
        double expected;
    } cases[] = {{0.0, 5.0},   {3.0, 5.0},  {-0.5, 4.0},  {-1.0, 3.0},
                 {-1.25, 2.5}, {-2.0, 1.0}, {-2.5, -7.0}, {-1e300, -7.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(values.Evaluate(c.x), c.expected) << c.x;
    // NaN compares false with every bound, so a range check alone could let it through; the
    // default is expected, not NaN.
    EXPECT_EQ(values.Evaluate(std::numeric_limits<double>::quiet_NaN()), -7.0);
}

TEST(CSweptValues, EmptyOrSinglePointHistoriesShowTheDefault)
{
    CSweptValues values;
    values.SetDefaultValue(2.0);
    EXPECT_EQ(values.Evaluate(-1.0), 2.0);
    EXPECT_FALSE(values.AddPoint(0.0, 1.0)); // no ring yet
    values.SetHistorySize(8);
    EXPECT_EQ(values.Evaluate(0.0), 2.0);
    // With a single point only offset 0 has a value. An offset of -0.1 has no older neighbour to
    // interpolate with, so the default 2 comes back.
    ASSERT_TRUE(values.AddPoint(10.0, 4.0));
    EXPECT_EQ(values.Evaluate(0.0), 4.0);
    EXPECT_EQ(values.Evaluate(-0.1), 2.0);
}

TEST(CSweptValues, RefusesPointsThatAreNotNewer)
{
    // Times must strictly rise, so an equal time, an earlier one and NaN are refused. Had a
    // refused point been written, its 100 would show at offset 0.
    CSweptValues values = MakeThreePoints();
    EXPECT_FALSE(values.AddPoint(2.0, 100.0));
    EXPECT_FALSE(values.AddPoint(1.5, 100.0));
    EXPECT_FALSE(values.AddPoint(std::numeric_limits<double>::quiet_NaN(), 100.0));
    EXPECT_EQ(values.GetPointsCount(), 3);
    EXPECT_EQ(values.Evaluate(0.0), 5.0);
}

TEST(CSweptValues, OldestPointsAreOverwrittenWhenTheRingIsFull)
{
    CSweptValues values;
    values.SetHistorySize(4);
    // Ten points at times 0 to 9 pass through four slots, which leaves times 6 to 9 with values 60
    // to 90. Offset -3 is time 6, the oldest one left, and -3.5 falls before it and gives the
    // unset default of 0.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(values.AddPoint(i, i * 10.0));
    EXPECT_EQ(values.GetPointsCount(), 4);
    EXPECT_DOUBLE_EQ(values.Evaluate(-3.0), 60.0);
    EXPECT_DOUBLE_EQ(values.Evaluate(-2.5), 65.0);
    EXPECT_EQ(values.Evaluate(-3.5), 0.0);
}

TEST(CSweptValues, StoredHistoryReadsBack)
{
    CSweptValues values = MakeThreePoints();
    values.SetDuration(3.0);
    const auto read = XmlRoundTrip<IFunction>(values);
    ASSERT_NE(read, nullptr);
    // Offset -2.5 lies before the oldest point, so the stored default is compared along with the
    // points.
    for (double x : {0.0, -0.5, -1.7, -2.0, -2.5})
        EXPECT_EQ(read->Evaluate(x), values.Evaluate(x)) << x;
    // The copy keeps recording where the original stopped.
    auto& copy = dynamic_cast<CSweptValues&>(*read);
    EXPECT_FALSE(copy.AddPoint(2.0, 0.0));
    EXPECT_TRUE(copy.AddPoint(3.0, 0.0));
    EXPECT_EQ(copy.GetDuration(), 3.0);
}

TEST(CSweptValues, InconsistentStoredHistoriesAreDiscarded)
{
    // Each entry breaks one relation in a stored ring of four slots with three points; index 4,
    // for example, is one past the last slot. The unary plus turns each lambda into a plain
    // function pointer, as lambdas have distinct types and the list needs a single one.
    const auto tamperings = {
        +[](CMemoryDataStream& s) { s.WriteInt("mask", 0); },
        +[](CMemoryDataStream& s) { s.WriteInt("mask", 7); },
        +[](CMemoryDataStream& s) { s.Child("times")->WriteInt("timeCount", 2); },
        +[](CMemoryDataStream& s) { s.WriteInt("currentIndex", 4); },
        +[](CMemoryDataStream& s) { s.WriteInt("currentIndex", -2); },
        +[](CMemoryDataStream& s) { s.WriteInt("pointsCount", 5); },
        +[](CMemoryDataStream& s) { s.WriteInt("pointsCount", -1); },
        +[](CMemoryDataStream& s) {
            s.WriteInt("currentIndex", -1);
            s.WriteInt("pointsCount", 2);
        },
    };
    int index = 0;
    for (auto tamper : tamperings)
    {
        SCOPED_TRACE(index++);
        CMemoryDataStream stream;
        ASSERT_TRUE(MakeThreePoints().SerializeTo(stream));
        tamper(stream);
        // The target starts with valid points to show that a refused read clears them: the ring is
        // gone and the default is 0, neither its own nor the stored -7.
        CSweptValues target = MakeThreePoints();
        EXPECT_FALSE(target.DeSerializeFrom(stream));
        EXPECT_EQ(target.GetRingSize(), 0);
        EXPECT_EQ(target.Evaluate(0.0), 0.0);
        EXPECT_EQ(target.Evaluate(-1.0), 0.0);
        // Time 100 is newer than any of the points, so the refusal comes from the missing ring.
        EXPECT_FALSE(target.AddPoint(100.0, 1.0));
    }
}

TEST(CSweptValues, VersionAndModeFlagDecideTheResult)
{
    CMemoryDataStream stream;
    ASSERT_TRUE(MakeThreePoints().SerializeTo(stream));
    // On a full stream a missing version makes the read answer false, yet the points were taken
    // over: offset -0.5 gives 4. A false result therefore does not mean an unchanged target.
    stream.Remove("version");
    CSweptValues target;
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.Evaluate(-0.5), 4.0);

    // On a partial stream absent fields are allowed and leave the target's own value, so the 9 set
    // beforehand answers for an offset older than the points.
    CMemoryDataStream partial(true);
    ASSERT_TRUE(MakeThreePoints().SerializeTo(partial));
    partial.Remove("version");
    partial.Remove("defaultValue");
    CSweptValues kept;
    kept.SetDefaultValue(9.0);
    EXPECT_TRUE(kept.DeSerializeFrom(partial));
    EXPECT_EQ(kept.Evaluate(-10.0), 9.0);
}

TEST(CSweptCurvesFunction, InterpolatesRecordedCurvesInTime)
{
    CSweptCurvesFunction surface;
    surface.SetDefaultValue(Level(-1.0));
    EXPECT_EQ(surface.Evaluate(0.0, 0.3), -1.0);
    surface.SetHistorySize(4);
    auto level = Level(1.0);
    ASSERT_TRUE(surface.AddCurve(0.0, level));
    level.SetValue(3.0); // the surface keeps its own clone
    ASSERT_TRUE(surface.AddCurve(1.0, level));
    ASSERT_TRUE(surface.AddCurve(2.0, Level(5.0)));
    EXPECT_FALSE(surface.AddCurve(2.0, Level(8.0)));
    const struct
    {
        // Constant curves ignore the second argument, so the results show the blend over time
        // alone: -0.5 lies halfway between the levels 3 and 5.
        double x;
        double expected;
    } cases[] = {{0.0, 5.0}, {-0.5, 4.0}, {-2.0, 1.0}, {-2.5, -1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(surface.Evaluate(c.x, 0.7), c.expected) << c.x;

    std::unique_ptr<IBinaryFunction> clone(surface.Clone());
    // Resizing empties the original, so a clone that still gives 4 shares neither its ring nor its
    // curves.
    surface.SetHistorySize(2);
    EXPECT_DOUBLE_EQ(clone->Evaluate(-0.5, 0.0), 4.0);
    EXPECT_EQ(surface.Evaluate(-0.5, 0.0), -1.0);
}

TEST(CSweptCurvesFunction, StoredHistoryReadsBackWithNullSlots)
{
    CSweptCurvesFunction surface;
    // Two curves in eight slots leave six null, which both writing and reading have to get past.
    surface.SetHistorySize(8);
    surface.SetDefaultValue(Level(2.0));
    ASSERT_TRUE(surface.AddCurve(0.0, Level(1.0)));
    ASSERT_TRUE(surface.AddCurve(0.5, Level(3.0)));
    const auto read = XmlRoundTrip<IBinaryFunction>(surface);
    ASSERT_NE(read, nullptr);
    for (double x : {0.0, -0.25, -0.5, -1.0})
        EXPECT_EQ(read->Evaluate(x, 0.0), surface.Evaluate(x, 0.0)) << x;

    // Without "version" the read still succeeds; a discarded history falls back to a constant 0.
    CMemoryDataStream stream;
    ASSERT_TRUE(surface.SerializeTo(stream));
    stream.Remove("version");
    CSweptCurvesFunction target;
    EXPECT_TRUE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.Evaluate(-0.25, 0.0), 2.0);
    // A mask of 3 belongs to a ring of four while eight slots are stored, so the record
    // contradicts itself.
    stream.WriteInt("mask", 3);
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.GetRingSize(), 0);
    EXPECT_EQ(target.Evaluate(0.0, 0.0), 0.0);
}

TEST(CSweptCurvesFunction, ReadingIntoAnExistingHistoryReplacesItsCurves)
{
    CSweptCurvesFunction source;
    source.SetHistorySize(2);
    ASSERT_TRUE(source.AddCurve(1.0, Level(4.0)));
    CMemoryDataStream stream;
    ASSERT_TRUE(source.SerializeTo(stream));

    CSweptCurvesFunction target;
    // The target holds a full ring of 16 and the record has two slots, so the read must shrink it
    // and leave no old curve reachable. Offset -1 would otherwise find one instead of the default
    // 0.
    target.SetHistorySize(16);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(target.AddCurve(i, Level(i)));
    EXPECT_TRUE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.GetRingSize(), 2);
    EXPECT_EQ(target.Evaluate(0.0, 0.0), 4.0);
    EXPECT_EQ(target.Evaluate(-1.0, 0.0), 0.0);

    // A stored count that cannot be a ring is refused before anything is made.
    stream.Child("values")->WriteInt("valueCount", -5);
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    // 1 << 30 is a power of two, so having the shape of a ring size is not enough to be accepted.
    stream.Child("values")->WriteInt("valueCount", 1 << 30);
    EXPECT_FALSE(target.DeSerializeFrom(stream));
}

TEST(CSweptCurvesFunction, AStoredCountWithoutItsItemsCostsOneRead)
{
    CSweptCurvesFunction surface;
    surface.SetHistorySize(2);
    ASSERT_TRUE(surface.AddCurve(1.0, Level(4.0)));
    CSweptValues values = MakeThreePoints();
    const struct
    {
        const char* list;
        const char* countName;
    } lists[] = {{"values", "valueCount"}, {"times", "timeCount"}};
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.list);
        CMemoryDataStream curvesStream;
        ASSERT_TRUE(surface.SerializeTo(curvesStream));
        CMemoryDataStream valuesStream;
        ASSERT_TRUE(values.SerializeTo(valuesStream));
        // The list claims 1 << 20 items but holds only a few. Resetting the counter leaves out
        // earlier reads, so the bound of 2 fails as soon as a reader walks toward the claimed
        // count.
        for (CMemoryDataStream* stream : {&curvesStream, &valuesStream})
        {
            CMemoryDataStream& stored = *stream->Child(list.list);
            stored.WriteInt(list.countName, 1 << 20);
            stored.ResetReadCount();
        }

        CSweptCurvesFunction curvesTarget;
        EXPECT_FALSE(curvesTarget.DeSerializeFrom(curvesStream));
        EXPECT_LE(curvesStream.Child(list.list)->GetReadCount(), 2); // the count and the last item
        CSweptValues valuesTarget;
        EXPECT_FALSE(valuesTarget.DeSerializeFrom(valuesStream));
        EXPECT_LE(valuesStream.Child(list.list)->GetReadCount(), 2);
    }
}
