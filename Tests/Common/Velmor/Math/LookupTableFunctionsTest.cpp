/*
 * Checks functions that evaluate a table of samples, in plain form and in two circular forms that
 * shift and wrap the argument. The tests fill a table, evaluate at points whose result can be
 * worked out by hand, and send the function through memory or XML streams. Many of them damage a
 * stored record and then check that the read is refused and the target keeps its former state. The
 * targets are given other contents than the source beforehand, so that a half-finished read would
 * show.
 */
#include "Velmor/Math/TCircularLUTFunction.h"
#include "Velmor/Math/TDeprecatedCircularLUTFunction.h"
#include "Velmor/Math/TLUTFunction.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Support/CMemoryDataStream.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmor::Math;
using Velmor::Math::Testing::XmlRoundTrip;
using Velmor::Testing::CMemoryDataStream;

namespace
{
// Sets the count first, because that sizes the storage the loop writes into, and updates the
// guards last, once the values they depend on are in place. The value type is taken from the table
// alone, so brace lists and literals convert to it.
template <class Table>
void Fill(Table& table, const std::vector<typename Table::ValueType>& values, typename Table::ValueType min,
          typename Table::ValueType max)
{
    table.SetCount(static_cast<int>(values.size()));
    table.SetMin(min);
    table.SetMax(max);
    for (std::size_t i = 0; i < values.size(); ++i)
        table.GetValues()[i] = values[i];
    table.UpdateGuards();
}

// The nested "table" object a table function writes, for tampering.
CMemoryDataStream& TableOf(CMemoryDataStream& stream)
{
    // The child is dereferenced unchecked, so the function must have been serialized into the
    // stream first. Changes through the reference alter the stored record itself.
    return *stream.Child("table");
}

void ExpectSameCurve(const IFunction& a, const IFunction& b, double from, double to)
{
    for (int i = 0; i <= 40; ++i)
    {
        // Takes 41 points moved down by 0.5, so the first lies below the range given. From 0 to 3
        // they run from -0.5 to 2.5, which covers points between samples and the behaviour below
        // the minimum.
        const double x = from + (to - from) * i / 40.0 - 0.5;
        // Equality is exact, so a stored table has to come back without losing a bit, even through
        // text.
        EXPECT_EQ(a.Evaluate(x), b.Evaluate(x)) << x;
    }
}
} // namespace

TEST(TLUTFunction, RegistryMakesEveryTableFunctionEmpty)
{
    const char* classIds[] = {CFloatNearestLUTFunction::ClassId,
                              CFloatLinearLUTFunction::ClassId,
                              CFloatSplineLUTFunction::ClassId,
                              CDoubleNearestLUTFunction::ClassId,
                              CDoubleLinearLUTFunction::ClassId,
                              CDoubleSplineLUTFunction::ClassId,
                              CFloatNearestCircularLUTFunction::ClassId,
                              CFloatLinearCircularLUTFunction::ClassId,
                              CFloatSplineCircularLUTFunction::ClassId,
                              CDoubleSplineCircularLUTFunction::ClassId,
                              CFloatSplineDeprecatedCircularLUTFunction::ClassId};
    for (const char* classId : classIds)
    {
        SCOPED_TRACE(classId);
        std::unique_ptr<IFunction> function(Velmor::Runtime::CreateTypedObject<IFunction>(classId));
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(function->GetTypeId(), classId);
        // A function fresh from the registry has no samples and must give 0 without reading any.
        EXPECT_EQ(function->Evaluate(0.5), 0.0);
        std::unique_ptr<IFunction> clone(function->Clone());
        EXPECT_STREQ(clone->GetTypeId(), classId);
    }
}

TEST(TLUTFunction, StoredTablesReadBackWithTheirGuards)
{
    CFloatSplineLUTFunction spline;
    // Four samples over -1 to 2 put one at each whole number.
    Fill(spline.GetTable(), {0.0f, 2.0f, 1.0f, 3.0f}, -1.0f, 2.0f);
    CDoubleLinearLUTFunction linear;
    Fill(linear.GetTable(), {5.0, -5.0, 2.5}, 0.0, 100.0);
    CDoubleNearestLUTFunction nearest;
    Fill(nearest.GetTable(), {1.0, 2.0}, 0.0, 1.0);
    // An empty table must also survive storage, so a count of zero is a valid record.
    const CFloatNearestLUTFunction empty;
    const IFunction* functions[] = {&spline, &linear, &nearest, &empty};
    for (const IFunction* function : functions)
    {
        SCOPED_TRACE(function->GetTypeId());
        const auto read = XmlRoundTrip<IFunction>(*function);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetTypeId(), function->GetTypeId());
        // The span covers the linear table's whole range and runs far past the maximum of the
        // others, so reading beyond both ends is compared as well.
        ExpectSameCurve(*function, *read, -1.0, 100.0);
    }
}

TEST(TLUTFunction, RefusesInconsistentStoredTablesAndKeepsItsOwn)
{
    CDoubleLinearLUTFunction source;
    Fill(source.GetTable(), {1.0, 2.0, 3.0}, 0.0, 2.0);
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // its own type and the list could not be deduced. The source holds 3 doubles, 24 bytes, and
    // each entry makes count and bytes disagree: 4 would need 32 bytes, 2 only 16, and "abc" is
    // not even one whole double.
    const auto tamperings = {
        +[](CMemoryDataStream& table) { table.WriteInt("valuesCount", 4); },
        +[](CMemoryDataStream& table) { table.WriteInt("valuesCount", 2); },
        +[](CMemoryDataStream& table) {
            const double two[] = {1.0, 2.0};
            table.WriteBinary("values", two, sizeof(two));
        },
        +[](CMemoryDataStream& table) { table.WriteBinary("values", "abc", 3); },
        +[](CMemoryDataStream& table) { table.WriteInt("valuesCount", -3); },
        +[](CMemoryDataStream& table) {
            // With the values gone there is no block to check the count against, and 2^30 doubles
            // would take 8 GiB.
            table.WriteInt("valuesCount", 1 << 30);
            table.Remove("values");
        },
    };
    int index = 0;
    for (auto tamper : tamperings)
    {
        SCOPED_TRACE(index++);
        // A fresh stream for each round keeps one tampering from adding to the next.
        CMemoryDataStream stream;
        ASSERT_TRUE(source.SerializeTo(stream));
        tamper(TableOf(stream));

        CDoubleLinearLUTFunction target;
        // Count, range and values all differ from the source, so a field taken over before the
        // refusal would be caught below.
        Fill(target.GetTable(), {9.0, 8.0}, 10.0, 20.0);
        EXPECT_FALSE(target.DeSerializeFrom(stream));
        EXPECT_EQ(target.GetTable().GetCount(), 2);
        EXPECT_EQ(target.GetTable().GetMin(), 10.0);
        EXPECT_EQ(target.GetTable().GetMax(), 20.0);
        EXPECT_EQ(target.Evaluate(10.0), 9.0);
        EXPECT_EQ(target.Evaluate(20.0), 8.0);
    }
}

TEST(TLUTFunction, XmlPresetWithAShortenedPayloadIsRefused)
{
    CFloatSplineLUTFunction source;
    Fill(source.GetTable(), {1.0f, 4.0f, 2.0f, 8.0f}, 0.0f, 3.0f);
    Velmor::Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(document.WriteObject("curve", source));
    // Print allocates the text and the caller frees it with delete[], hence the copy into a
    // string.
    char* printed = nullptr;
    ASSERT_TRUE(document.Print(printed));
    std::string xml(printed);
    delete[] printed;

    // Three floats where the count says four: valid Base64, wrong size.
    const float three[] = {5.0f, 5.0f, 5.0f};
    char* encoded = Velmor::CoreUtilities::EncodeBase64(three, sizeof(three));
    const std::size_t start = xml.find("values=\"");
    // The replacement below computes positions from start, which would be meaningless if the
    // attribute were not found.
    ASSERT_NE(start, std::string::npos);
    // The 8 is the length of values=" with its quote, so start + 8 is the first character of the
    // payload and the search finds the closing quote.
    const std::size_t end = xml.find('"', start + 8);
    xml.replace(start + 8, end - start - 8, encoded);
    delete[] encoded;

    Velmor::Serialization::CXmlDataObject tampered("Preset");
    ASSERT_TRUE(tampered.Parse(xml.c_str()));
    CFloatSplineLUTFunction target;
    Fill(target.GetTable(), {9.0f, 7.0f}, -1.0f, 1.0f);
    // 12 bytes decode without error but the count asks for 16, so the refusal has to come from
    // comparing sizes, not from the decoder.
    EXPECT_FALSE(tampered.ReadObject("curve", target));
    EXPECT_EQ(target.GetTable().GetCount(), 2);
    EXPECT_EQ(target.Evaluate(-1.0), 9.0);
    EXPECT_EQ(target.Evaluate(1.0), 7.0);

    // The untouched document reads back the same curve.
    CFloatSplineLUTFunction copy;
    EXPECT_TRUE(document.ReadObject("curve", copy));
    ExpectSameCurve(source, copy, 0.0, 3.0);
}

TEST(TLUTFunction, TableWithoutValuesIsTakenOnlyFromAPartialStream)
{
    // A complete record that states a count without its values is refused before the table is
    // resized, however large the count.
    for (int storedCount : {4, 1 << 24})
    {
        SCOPED_TRACE(storedCount);
        CMemoryDataStream stream;
        CFloatLinearLUTFunction source;
        Fill(source.GetTable(), {1.0f, 2.0f, 3.0f, 4.0f}, 1.0f, 4.0f);
        ASSERT_TRUE(source.SerializeTo(stream));
        TableOf(stream).Remove("values");
        TableOf(stream).WriteInt("valuesCount", storedCount);

        CFloatLinearLUTFunction target;
        Fill(target.GetTable(), {7.0f, 8.0f}, 0.0f, 1.0f);
        EXPECT_FALSE(target.DeSerializeFrom(stream));
        EXPECT_EQ(target.GetTable().GetCount(), 2);
        EXPECT_EQ(target.GetTable().GetMin(), 0.0f);
        EXPECT_EQ(target.GetTable().GetMax(), 1.0f);
        EXPECT_EQ(target.Evaluate(1.0), 8.0);
    }

    // The flag marks the stream as partial, so fields may be absent without making the read fail.
    CMemoryDataStream partial(true);
    CFloatLinearLUTFunction source;
    Fill(source.GetTable(), {1.0f, 2.0f, 3.0f, 4.0f}, 1.0f, 4.0f);
    ASSERT_TRUE(source.SerializeTo(partial));
    TableOf(partial).Remove("values");
    CFloatLinearLUTFunction target;
    Fill(target.GetTable(), {7.0f, 7.0f}, 0.0f, 1.0f);
    // Count and range are taken from the record even though the values are missing.
    EXPECT_TRUE(target.DeSerializeFrom(partial));
    EXPECT_EQ(target.GetTable().GetCount(), 4);
    EXPECT_EQ(target.GetTable().GetMin(), 1.0f);
    EXPECT_EQ(target.GetTable().GetMax(), 4.0f);
    // Index 3 lies beyond the two samples the target had, so it is a slot added by the resize and
    // must hold zero.
    EXPECT_EQ(target.GetTable().GetValues()[3], 0.0f);
}

TEST(TLUTFunction, AFailedReadLeavesTheFunctionAsItWas)
{
    CFloatSplineDeprecatedCircularLUTFunction deprecated;
    Fill(deprecated.GetTable(), {1.0f, 5.0f, 2.0f, 8.0f}, 0.0f, 3.0f);
    deprecated.SetOffsetValue(1.0f);
    CFloatNearestCircularLUTFunction ring;
    // The ring is sized before its table is filled with the same number of samples.
    ASSERT_TRUE(ring.SetCount(4));
    Fill(ring.GetFunction().GetTable(), {1.0f, 5.0f, 2.0f, 8.0f}, 0.0f, 3.0f);
    ring.SetOffset(1);
    ring.SetCurrentIndex(1);
    ring.SetLimit(1);

    // Each record is complete but for one value; the targets hold a smaller table of their own.
    const struct
    {
        // The cases refer to the objects above instead of copying them, which also keeps their
        // real class for Clone.
        const IFunction& source;
        const char* removed;
    } cases[] = {{deprecated, "offsetValue"}, {ring, "offset"}, {ring, "limit"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source.GetTypeId() << " without " << c.removed);
        CMemoryDataStream stream;
        ASSERT_TRUE(c.source.SerializeTo(stream));
        stream.Remove(c.removed);

        // Cloning gives a target of the right class without naming it. Its table is then replaced
        // by a smaller one, so that the stored samples would be noticed.
        std::unique_ptr<IFunction> target(c.source.Clone());
        if (auto* asDeprecated = dynamic_cast<CFloatSplineDeprecatedCircularLUTFunction*>(target.get()))
            Fill(asDeprecated->GetTable(), {9.0f, 6.0f}, 0.0f, 1.0f);
        else
        {
            auto& asRing = dynamic_cast<CFloatNearestCircularLUTFunction&>(*target);
            ASSERT_TRUE(asRing.SetCount(2));
            Fill(asRing.GetFunction().GetTable(), {9.0f, 6.0f}, 0.0f, 1.0f);
            // The record stores 1 for offset, current index and limit; zeros here make an early
            // assignment visible.
            asRing.SetOffset(0);
            asRing.SetCurrentIndex(0);
            asRing.SetLimit(0);
        }
        // Taken before the read, since the target may change during it and there would be nothing
        // left to compare with.
        const std::unique_ptr<IFunction> before(target->Clone());
        EXPECT_FALSE(target->DeSerializeFrom(stream));
        ExpectSameCurve(*before, *target, 0.0, 3.0);
    }
}

TEST(TCircularLUTFunction, WrapsOnceByCountMinusOne)
{
    CFloatNearestCircularLUTFunction ring;
    ASSERT_TRUE(ring.SetCount(5));
    Fill(ring.GetFunction().GetTable(), {0.0f, 10.0f, 20.0f, 30.0f, 40.0f}, 0.0f, 4.0f);
    ring.SetOffset(3);
    ring.SetCurrentIndex(3);
    // A limit equal to the current index makes the whole ring valid, so the cases below see the
    // wrapping alone.
    ring.SetLimit(3);
    const struct
    {
        double x;
        // With 5 samples positions wrap by 4. x = 0 reads position 3, which is 30; x = 1 reaches 4
        // and wraps to 0; x = 3 gives 6 - 4 = 2, which is 20; x = 4 comes back to 3. The last
        // sample, 40, is not shown.
        double expected;
    } cases[] = {{0, 30}, {1, 0}, {2, 10}, {3, 20}, {4, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(ring.Evaluate(c.x), c.expected) << c.x;
}

TEST(TCircularLUTFunction, ShowsTheCurrentValueOutsideTheValidPart)
{
    CDoubleSplineCircularLUTFunction ring;
    ASSERT_TRUE(ring.SetCount(9));
    // Each sample equals its index, so the result tells directly which position was read.
    Fill(ring.GetFunction().GetTable(), {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0.0, 8.0);
    struct Case
    {
        int current;
        int limit;
        // The valid part starts at the current index and ends just before the limit, wrapping
        // after position 7. Current 2 and limit 5 give 2, 3, 4; current 6 and limit 2 give 6, 7,
        // 0, 1; equal values give the whole ring.
        std::vector<int> valid;
    };
    // x = max wraps to position 0, so x runs over positions 0 to 7.
    const Case cases[] = {{2, 5, {2, 3, 4}}, {6, 2, {6, 7, 0, 1}}, {4, 4, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases)
    {
        ring.SetCurrentIndex(c.current);
        ring.SetLimit(c.limit);
        for (int position = 0; position < 8; ++position)
        {
            SCOPED_TRACE(testing::Message() << c.current << " " << c.limit << " at " << position);
            const bool valid = std::find(c.valid.begin(), c.valid.end(), position) != c.valid.end();
            EXPECT_DOUBLE_EQ(ring.Evaluate(position), valid ? position : c.current);
        }
    }
}

TEST(TCircularLUTFunction, SetCountResetsACurrentIndexPastTheEnd)
{
    CFloatLinearCircularLUTFunction ring;
    ASSERT_TRUE(ring.SetCount(8));
    ring.SetCurrentIndex(6);
    ring.SetOffset(6);
    ring.SetLimit(6);
    ASSERT_TRUE(ring.SetCount(4));
    // Index 6 no longer exists in a ring of 4 and goes back to 0, whereas the offset is left at 6.
    EXPECT_EQ(ring.GetCurrentIndex(), 0);
    EXPECT_EQ(ring.GetOffset(), 6);
    EXPECT_EQ(ring.GetCount(), 4);
    EXPECT_EQ(ring.GetFunction().GetTable().GetCount(), 4);
    // An offset past the ring set in code still reads inside the table.
    ring.SetLimit(0);
    Fill(ring.GetFunction().GetTable(), {1.0f, 2.0f, 3.0f, 4.0f}, 0.0f, 1.0f);
    // x = 1 is position 3, and the offset makes it 9. One wrap by 3 leaves 6, still past the end,
    // and the expected result is the last sample, 4.
    EXPECT_EQ(ring.Evaluate(1.0), 4.0);
}

TEST(TCircularLUTFunction, StoredRingReadsBackAndBadIndexesAreRefused)
{
    CFloatSplineCircularLUTFunction source;
    ASSERT_TRUE(source.SetCount(4));
    Fill(source.GetFunction().GetTable(), {1.0f, 5.0f, 2.0f, 8.0f}, 0.0f, 3.0f);
    source.SetOffset(1);
    source.SetCurrentIndex(2);
    source.SetLimit(1);
    const auto read = XmlRoundTrip<IFunction>(source);
    ASSERT_NE(read, nullptr);
    ExpectSameCurve(source, *read, 0.0, 3.0);

    const struct
    {
        const char* name;
        // The source ring has 4 samples, so an offset or current index of 4 is one too far, while
        // the limit is tried at 5. Counts of 5 and 3 contradict the table stored with them.
        int value;
    } bad[] = {{"offset", 4}, {"offset", -1}, {"currentIndex", 4}, {"currentIndex", -2},
               {"limit", 5},  {"limit", -1},  {"count", 5},        {"count", 3}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(testing::Message() << b.name << " " << b.value);
        CMemoryDataStream stream;
        ASSERT_TRUE(source.SerializeTo(stream));
        stream.WriteInt(b.name, b.value);
        CFloatSplineCircularLUTFunction target;
        EXPECT_FALSE(target.DeSerializeFrom(stream));
        // The target was new, so a refused read must leave it empty, table included.
        EXPECT_EQ(target.GetCount(), 0);
        EXPECT_EQ(target.GetFunction().GetTable().GetCount(), 0);
    }

    // A table whose block does not match its count refuses the whole ring.
    CMemoryDataStream stream;
    ASSERT_TRUE(source.SerializeTo(stream));
    // Both counts are lowered to 3 so that they agree with each other. What remains wrong is the
    // block of 4 floats, which the table has to refuse and the ring has to pass on as its own
    // failure.
    stream.Child("function")->Child("table")->WriteInt("valuesCount", 3);
    stream.WriteInt("count", 3);
    CFloatSplineCircularLUTFunction target(source);
    // The record stores offset 1, so 3 shows whether the target's own value survived.
    target.SetOffset(3);
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.GetOffset(), 3);
    EXPECT_EQ(target.GetCount(), 4);
}

TEST(TCircularLUTFunction, RingResizedThroughItsTableStoresAReadableRecord)
{
    CFloatLinearCircularLUTFunction source;
    // The ring's own SetCount is not called. Its count must follow the table, or it would store a
    // count that its own reader refuses.
    Fill(source.GetFunction().GetTable(), {1.0f, 5.0f, 2.0f}, 0.0f, 2.0f);
    EXPECT_EQ(source.GetCount(), 3);
    const auto read = XmlRoundTrip<IFunction>(source);
    ASSERT_NE(read, nullptr);
    ExpectSameCurve(source, *read, 0.0, 2.0);
}

TEST(TDeprecatedCircularLUTFunction, ShiftsAndWrapsXOnceByTheRange)
{
    CFloatSplineDeprecatedCircularLUTFunction ring;
    Fill(ring.GetTable(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.0f, 10.0f);
    // This offset is in units of x, and the wrap subtracts the range of 10 once: 8 + 4 = 12 gives
    // 2, 7 + 4 = 11 gives 1, and 3 + 4 = 7 needs no wrap. Samples equal to their x make the
    // results readable.
    ring.SetOffsetValue(4.0f);
    EXPECT_FLOAT_EQ(ring.Evaluate(8.0), 2.0f);
    EXPECT_FLOAT_EQ(ring.Evaluate(7.0), 1.0f);
    EXPECT_FLOAT_EQ(ring.Evaluate(3.0), 7.0f);

    const auto read = XmlRoundTrip<IFunction>(ring);
    ASSERT_NE(read, nullptr);
    ExpectSameCurve(ring, *read, 0.0, 10.0);

    CMemoryDataStream stream;
    ASSERT_TRUE(ring.SerializeTo(stream));
    // The stream is not marked partial, so the missing offset makes the read fail.
    stream.Remove("offsetValue");
    CFloatSplineDeprecatedCircularLUTFunction partial;
    EXPECT_FALSE(partial.DeSerializeFrom(stream));
}

TEST(TLUTFunction, ClonesOwnTheirTable)
{
    CDoubleSplineLUTFunction function;
    Fill(function.GetTable(), {1.0, 2.0, 3.0}, 0.0, 2.0);
    std::unique_ptr<IFunction> clone(function.Clone());
    // x = 1 falls exactly on this sample, so a clone sharing the storage would give 100 instead of
    // 2.
    function.GetTable().GetValues()[1] = 100.0;
    function.GetTable().UpdateGuards();
    EXPECT_EQ(clone->Evaluate(1.0), 2.0);
}
