/*
 * Reduces a walk over several values to one number. The extremes share Fold and the five relations
 * share Compare; both restart the iterator with First, and Compare may stop before the end once a
 * pair has settled the answer. ParseMuxFunction turns a text into one of these functions.
 */
#include "Velmor/DataModel/Objects/MuxFunctions.h"

#include <cstring>

namespace Velmor::DataModel::Objects
{
namespace
{
// A null entry counts as 0 and still takes part, so it can be the largest of negative values or
// pull a mean down.
double Current(const MuxValues& values)
{
    const Core::TIConstValue<double>* value = values.GetValue();
    return value != nullptr ? value->GetValue() : 0.0;
}

// The first value seeds the result, not 0, so that -3, -1, -2 has the maximum -1. A NaN met later
// loses the comparison and is skipped, but a NaN in first place stays, as nothing compares as
// larger or smaller.
template <class Keep>
double Fold(MuxValues& values, Keep keep)
{
    values.First();
    if (values.IsDone())
        return 0.0;
    double result = Current(values);
    for (values.Next(); !values.IsDone(); values.Next())
    {
        const double value = Current(values);
        if (keep(value, result))
            result = value;
    }
    return result;
}

// Fails is the ordered comparison that breaks the relation, Holds the relation itself.
template <class Fails, class Holds>
double Compare(MuxValues& values, Fails fails, Holds holds)
{
    values.First();
    if (values.IsDone())
        return 0.0;
    double previous = Current(values);
    values.Next();
    while (!values.IsDone())
    {
        // The value is read before Next, which ends its validity. Next comes before the test so
        // that IsDone can tell whether this pair is the last. For "<", the values 1, 2, 2 pass the
        // first pair and fail at 2 >= 2.
        const double current = Current(values);
        values.Next();
        if (fails(previous, current))
            return 0.0;
        if (values.IsDone())
            return holds(previous, current) ? 1.0 : 0.0;
        previous = current;
    }
    // Reached with a single value only: longer walks return inside the loop, at a failing pair or
    // at the last one.
    return 1.0;
}
} // namespace

double MuxMax(MuxValues& values)
{
    return Fold(values, [](double value, double result) { return value > result; });
}

double MuxMin(MuxValues& values)
{
    return Fold(values, [](double value, double result) { return value < result; });
}

double MuxMean(MuxValues& values)
{
    double sum = 0.0;
    int count = 0;
    for (values.First(); !values.IsDone(); values.Next())
    {
        sum += Current(values);
        ++count;
    }
    return count != 0 ? sum / count : 0.0;
}

double MuxNegMax(MuxValues& values)
{
    return -MuxMax(values);
}

double MuxNegMin(MuxValues& values)
{
    return -MuxMin(values);
}

double MuxNegMean(MuxValues& values)
{
    return -MuxMean(values);
}

double MuxIncreasing(MuxValues& values)
{
    return Compare(
        values, [](double a, double b) { return a >= b; }, [](double a, double b) { return a < b; });
}

double MuxNonDecreasing(MuxValues& values)
{
    return Compare(
        values, [](double a, double b) { return a > b; }, [](double a, double b) { return a <= b; });
}

double MuxDecreasing(MuxValues& values)
{
    return Compare(
        values, [](double a, double b) { return a <= b; }, [](double a, double b) { return a > b; });
}

double MuxNonIncreasing(MuxValues& values)
{
    return Compare(
        values, [](double a, double b) { return a < b; }, [](double a, double b) { return a >= b; });
}

double MuxAllEqual(MuxValues& values)
{
    // Written as two ordered comparisons because a != b would be true for a NaN and so break the
    // relation at any pair.
    return Compare(
        values, [](double a, double b) { return a < b || a > b; }, [](double a, double b) { return a == b; });
}

MuxFunction ParseMuxFunction(const char* name) noexcept
{
    static const struct
    {
        const char* name;
        MuxFunction function;
    } functions[] = {
        {"max", &MuxMax},      {"min", &MuxMin},          {"mean", &MuxMean},    {"-max", &MuxNegMax},
        {"-min", &MuxNegMin},  {"-mean", &MuxNegMean},    {"<", &MuxIncreasing}, {"<=", &MuxNonDecreasing},
        {">", &MuxDecreasing}, {">=", &MuxNonIncreasing}, {"=", &MuxAllEqual},
    };
    if (name != nullptr)
    {
        for (const auto& entry : functions)
        {
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
        }
    }
    return &MuxMean;
}

} // namespace Velmor::DataModel::Objects
