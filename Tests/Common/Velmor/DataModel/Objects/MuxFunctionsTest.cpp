/*
 * Runs the functions that ParseMuxFunction picks by name over short lists of numbers and checks
 * the one number each gives back. A table row becomes a CNumbers iterator over CNumber cells,
 * since the functions read value objects and not plain doubles. Comparison names answer 1.0 or
 * 0.0, and an empty list gives 0.0 for "max" and "mean".
 */
#include "Velmor/DataModel/Objects/MuxFunctions.h"

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/TIConstValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

namespace
{
/** A fixed number, NaN included (a value cell refuses to store one). */
class CNumber final : public Core::TIConstValue<double>
{
public:
    explicit CNumber(double value) : mValue(value) {}
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mChanged; }
    double GetValue() const override { return mValue; }

private:
    double mValue;
    Core::CEventProvider mChanged;
};

class CNumbers final : public MuxValues
{
public:
    explicit CNumbers(std::vector<double> numbers)
    {
        for (double number : numbers)
            mCells.emplace_back(number);
    }
    bool IsDone() const override { return mIndex >= mCells.size(); }
    void Close() override { mIndex = mCells.size(); }
    void First() override { mIndex = 0; }
    void Next() override { ++mIndex; }
    // Has no bounds check, so IsDone must be false before a call. The pointer stays good only
    // while this iterator lives.
    const Core::TIConstValue<double>* GetValue() const override { return &mCells[mIndex]; }

private:
    // A deque builds its cells in place and does not move them as it grows at the end.
    std::deque<CNumber> mCells;
    size_t mIndex = 0;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(MuxFunctions, CombineValuesAsNamed)
{
    // Comparisons look at neighbours: {1, 3, 2} fails "<" because 3 < 2 is false, while {5} has no
    // pair that could fail and gives 1.
    const struct
    {
        const char* name;
        std::vector<double> values;
        double expected;
    } cases[] = {
        {"max", {0.2, 0.8, 0.5}, 0.8},
        {"max", {}, 0.0},
        {"min", {0.2, 0.8, -1.0}, -1.0},
        {"mean", {0.2, 0.8}, 0.5},
        {"mean", {}, 0.0},
        {"-max", {0.2, 0.8}, -0.8},
        {"-min", {0.2, 0.8}, -0.2},
        {"-mean", {1.0, 3.0}, -2.0},
        {"<", {1.0, 2.0, 3.0}, 1.0},
        {"<", {1.0, 3.0, 2.0}, 0.0},
        {"<", {1.0, 1.0}, 0.0},
        {"<", {5.0}, 1.0},
        {"<=", {1.0, 1.0, 2.0}, 1.0},
        {"<=", {2.0, 1.0}, 0.0},
        {">", {3.0, 2.0, 1.0}, 1.0},
        {">", {3.0, 3.0}, 0.0},
        {">=", {3.0, 3.0, 1.0}, 1.0},
        {">=", {1.0, 3.0}, 0.0},
        {"=", {2.0, 2.0, 2.0}, 1.0},
        {"=", {2.0, 2.0, 3.0}, 0.0},
        {"<", {1.0, NaN, 3.0}, 0.0}, // the last pair holds a NaN
        {"<", {NaN, 1.0, 2.0}, 1.0}, // a NaN before the last pair decides nothing
        {"<", {3.0, NaN, 1.0, 2.0}, 1.0},
        {"nonsense", {1.0, 3.0}, 2.0}, // any other name is the mean
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNumbers values(c.values);
        EXPECT_EQ(ParseMuxFunction(c.name)(values), c.expected);
    }
    // A null name gives the mean function itself, compared here by address.
    EXPECT_EQ(ParseMuxFunction(nullptr), &MuxMean);
}
