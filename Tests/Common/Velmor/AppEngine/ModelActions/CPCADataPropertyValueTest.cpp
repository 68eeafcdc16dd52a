/*
 * Tests a principal component analysis held as a property value, together with the two-dimensional
 * map built from it. Fill puts a table into the model and refreshes the value, after which the
 * tests read the explained variance, the projection and the map. On the map, Synthesize turns a
 * position into variable values and Project turns values into a position. The last tests store and
 * read the value, and check that a damaged record is refused without changing it.
 */
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{
namespace
{

// Needs at least one row, and rows of equal length: the first one sets the variable count, and
// AddValues gets a bare pointer without a size. Refresh comes after the last row so that the map
// the tests read covers the whole table.
void Fill(CPCADataPropertyValue& value, const std::vector<std::vector<double>>& rows)
{
    CPCAModel& model = value.GetModel();
    model.SetVariablesCount(static_cast<int>(rows.front().size()));
    model.Clear();
    for (const auto& row : rows)
        model.AddValues(row.data());
    value.Refresh();
}

// The fixed seed gives the same n rows of k values on each run, so a failure can be repeated.
std::vector<std::vector<double>> RandomRows(int n, int k, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(k));
    for (auto& row : rows)
        for (double& v : row)
            v = unit(random);
    return rows;
}

TEST(PCAModel, ExplainedVarianceAndProjectionOfSimpleTables)
{
    CPCADataPropertyValue value;
    // Two observations differing in one variable: one component carries everything.
    Fill(value, {{0.2, 0.5, 0.1}, {0.8, 0.5, 0.1}});
    EXPECT_NEAR(value.GetModel().GetExplainedVariance(2), 1.0, 1e-12);
    // The second component adds nothing here, so one component gives the same share as two.
    EXPECT_NEAR(value.GetModel().GetExplainedVariance(1), 1.0, 1e-12);
    const auto projection = value.GetModel().GetNormalizedProjection(); // column-major, 2 x 3
    ASSERT_EQ(projection.size(), 6u);
    // Elements 4 and 5 are the last of the three columns, which holds the strongest component. The
    // sign of a component is arbitrary, so either observation may end up at 0; the set leaves the
    // order open.
    EXPECT_EQ((std::set<double>{projection[4], projection[5]}), (std::set<double>{0.0, 1.0}));

    // Identical observations: no variance; the projection is left unscaled.
    Fill(value, {{0.3, 0.4, 0.5}, {0.3, 0.4, 0.5}});
    EXPECT_EQ(value.GetModel().GetExplainedVariance(2), 0.0);
    const auto unscaled = value.GetModel().GetNormalizedProjection();
    ASSERT_EQ(unscaled.size(), 6u);
    // Equal observations have equal scores. Elements 2 and 4 below belong to the first
    // observation, in the second and third column.
    EXPECT_EQ(unscaled[0], unscaled[1]);
    EXPECT_GT(std::fabs(unscaled[4]) + std::fabs(unscaled[2]), 0.0);
    // A model without any rows answers 0 as well.
    EXPECT_EQ(CPCADataPropertyValue().GetModel().GetExplainedVariance(2), 0.0);
}

TEST(PCAMap, SynthesizeAndProjectInvertEachOther)
{
    const int n = 12;
    const int k = 5;
    const auto rows = RandomRows(n, k, 3);
    CPCADataPropertyValue value;
    Fill(value, rows);
    const CPCAMap& map = value.GetMap();
    // The map holds the 12 observations and 4 corners, 16 points in all. Observations have the
    // indexes 0 to 11, corners start at 12.
    ASSERT_EQ(map.GetPointCount(), n + 4);
    ASSERT_GT(map.GetTriangleCount(), 0u);

    // At an observation's own point: its row and its index.
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        std::vector<double> values = rows[static_cast<std::size_t>(i)];
        // The start values lie outside the range, so a Project that wrote nothing would fail the
        // checks below.
        double x = -1, y = -1;
        map.Project(values.data(), x, y);
        EXPECT_GE(x, -1e-12);
        EXPECT_LE(x, 1 + 1e-12);
        std::vector<double> back(k, 0.0);
        // Synthesize returns the index of a map point, here that of the observation itself, and
        // writes the values to its first argument.
        EXPECT_EQ(map.Synthesize(back.data(), x, y), i);
        for (int j = 0; j < k; ++j)
            EXPECT_NEAR(back[static_cast<std::size_t>(j)],
                        rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], 1e-9);
    }
    // (0, 0) is the first corner.
    std::vector<double> corner(k, 0.0);
    EXPECT_EQ(map.Synthesize(corner.data(), 0, 0), n);
    // Anywhere inside: Project gives the position back.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The trip goes from position to values and back. The other way round would not hold for
    // arbitrary values, since five variables cannot be kept in two coordinates.
    for (int trial = 0; trial < 50; ++trial)
    {
        const double x = unit(random), y = unit(random);
        std::vector<double> values(k, 0.0);
        ASSERT_GE(map.Synthesize(values.data(), x, y), 0);
        double px = -1, py = -1;
        map.Project(values.data(), px, py);
        EXPECT_NEAR(px, x, 1e-9);
        EXPECT_NEAR(py, y, 1e-9);
    }
    // Outside the box no triangle holds the point.
    std::vector<double> outside(k, 0.0);
    // 1.5 lies beyond the map's range of 0 to 1; -1 is the answer when no triangle is found.
    EXPECT_EQ(map.Synthesize(outside.data(), 1.5, 0.5), -1);
}

TEST(PCAMap, TooFewVariablesGiveAnEmptyMap)
{
    CPCADataPropertyValue value;
    // A single variable cannot span a plane. Synthesize then reports -1, and Project leaves its
    // outputs alone, which the 7s below show.
    Fill(value, {{0.1}, {0.9}});
    std::vector<double> values{0.5};
    EXPECT_EQ(value.GetMap().Synthesize(values.data(), 0.5, 0.5), -1);
    double x = 7, y = 7;
    value.GetMap().Project(values.data(), x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

TEST(PCADataPropertyValue, StoredTablesRoundTrip)
{
    CPCADataPropertyValue value;
    Fill(value, RandomRows(7, 4, 5));
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(value.SerializeTo(stored));
    // The object is made from its class id alone and read through the interface, so the test also
    // needs the class to be registered with the factory.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> created(
        Runtime::CreateTypedObject<DataModel::Objects::IDynamicPropertyValue>(CPCADataPropertyValue::ClassId));
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->DeSerializeFrom(stored));
    EXPECT_TRUE(created->IsEqual(value));
    const auto* read =
        static_cast<const CPCADataPropertyValue*>(created->QueryInterface(CPCADataPropertyValue::ClassId));
    EXPECT_NEAR(read->GetModel().GetExplainedVariance(2), value.GetModel().GetExplainedVariance(2), 1e-12);
    // Reading rebuilds the map without a call of Refresh from here: 7 observations and 4 corners.
    EXPECT_EQ(read->GetMap().GetPointCount(), 7 + 4);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
    EXPECT_TRUE(copy->IsEqual(value));
    EXPECT_FALSE(CPCADataPropertyValue().IsEqual(value));

    // Counts of 0 store an empty table.
    Serialization::CMemDataObject empty;
    ASSERT_TRUE(empty.WriteInt64("variables_count", 3));
    ASSERT_TRUE(empty.WriteInt64("values_count", 0));
    // The object still holds the seven rows, so this also shows that an empty record replaces old
    // content. The stored variable count of 3 does not matter without values.
    ASSERT_TRUE(created->DeSerializeFrom(empty));
    EXPECT_TRUE(created->IsEqual(CPCADataPropertyValue()));
}

TEST(PCADataPropertyValue, DamagedRecordsLeaveTheValueAsItWas)
{
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const struct
    {
        // Each row breaks one rule. A table of 2 variables and 3 values needs 2 * 3 * 8 = 48
        // bytes, so 40 and 49 are both refused. With 5000 variables the data has the matching
        // size, which leaves the variable count as the only reason. Half the largest int64 times 4
        // does not fit in 64 bits, so the product cannot be trusted before the factors are
        // checked.
        const char* what;
        std::int64_t variables;
        std::int64_t values;
        std::int64_t bytes; // -1: no binary data
    } cases[] = {
        {"negative variables", -1, 2, 0},          {"negative values", 2, -3, 0},
        {"product overflows", huge / 2, 4, 0},     {"beyond the cell bound", 1000, 100000, 0},
        {"too many variables", 5000, 1, 5000 * 8}, {"data too short", 2, 3, 2 * 3 * 8 - 8},
        {"data too long", 2, 3, 2 * 3 * 8 + 1},    {"no data", 2, 3, -1},
    };
    CPCADataPropertyValue value;
    const auto rows = RandomRows(5, 3, 9);
    Fill(value, rows);
    // Built separately from the same rows, so it cannot change along with the value under test.
    CPCADataPropertyValue reference;
    Fill(reference, rows);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Serialization::CMemDataObject stored;
        ASSERT_TRUE(stored.WriteInt64("variables_count", c.variables));
        ASSERT_TRUE(stored.WriteInt64("values_count", c.values));
        // A size of 0 writes an entry without bytes, while -1 leaves the entry out.
        if (c.bytes >= 0)
        {
            const std::vector<char> data(static_cast<std::size_t>(c.bytes), 0);
            ASSERT_TRUE(stored.WriteBinary("binary_data", data.data(), data.size()));
        }
        EXPECT_FALSE(value.DeSerializeFrom(stored));
        EXPECT_TRUE(value.IsEqual(reference));
        // The map must survive too, not just the table: 5 observations and 4 corners.
        EXPECT_EQ(value.GetMap().GetPointCount(), 5 + 4);
    }
}

} // namespace
} // namespace Velmor::AppEngine::ModelActions
