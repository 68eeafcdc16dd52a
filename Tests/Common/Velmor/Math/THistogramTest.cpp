#include "Velmor/Math/THistogram.h"

#include "Support/AllocationCounter.h"
#include "Velmor/Math/LookupTableTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

using namespace Velmor::Math;

namespace
{

template <class Entry>
using THistogramOf = THistogram<CFloatNearestTable, Entry>;

/** bins bins over [0, bins − 1]: the value k falls in bin k. */
template <class Entry>
void Prepare(THistogramOf<Entry>& histogram, int bins, int window)
{
    ASSERT_TRUE(histogram.SetCount(bins));
    histogram.SetRange(0.0f, static_cast<float>(bins - 1));
    histogram.SetWindow(window);
}

std::vector<float> Counts(const std::deque<int>& window, int bins)
{
    std::vector<float> counts(static_cast<std::size_t>(bins), 0.0f);
    for (int bin : window)
        counts[static_cast<std::size_t>(bin)] += 1.0f;
    return counts;
}

template <class Entry>
std::vector<float> Bins(const THistogramOf<Entry>& histogram)
{
    const float* values = histogram.GetBins().GetTable().GetValues();
    return std::vector<float>(values, values + histogram.GetCount());
}

struct SWindowCase
{
    const char* name;
    int bins;
    int window;
    int values;
};

/** Each value's bin after every Add against the bins of the last window of counted values; out of
    range values land in the end bins, and a value that is not a number takes no entry. */
template <class Entry>
void ExpectTheLastWindowCounted(const SWindowCase& test)
{
    const std::string name = std::string(test.name) + " (" + std::to_string(sizeof(Entry) * 8) + "-bit entries)";
    THistogramOf<Entry> histogram;
    Prepare(histogram, test.bins, test.window);
    std::deque<int> window;
    unsigned seed = 12345;
    for (int i = 0; i < test.values; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int drawn = static_cast<int>((seed >> 8) % static_cast<unsigned>(test.bins + 6)) - 3;
        const bool nan = i % 13 == 5;
        histogram.Add(nan ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(drawn));
        if (!nan && test.window > 0)
        {
            window.push_back(std::clamp(drawn, 0, test.bins - 1));
            if (static_cast<int>(window.size()) > test.window)
                window.pop_front();
        }
        ASSERT_EQ(Bins(histogram), Counts(window, test.bins)) << name << ", value " << i;
    }
    // The top bin at the entry type's limit enters and leaves like any other.
    for (int i = 0; i < 2 * test.window + 1; ++i)
    {
        histogram.Add(static_cast<float>(test.bins - 1));
        window.push_back(test.bins - 1);
        if (static_cast<int>(window.size()) > test.window)
            window.pop_front();
    }
    if (test.window > 0)
    {
        EXPECT_EQ(Bins(histogram), Counts(window, test.bins)) << name << ", the top bin";
    }
}

TEST(THistogram, CountsTheLastWindowOfValues)
{
    const SWindowCase cases[] = {
        {"window of one", 10, 1, 40},
        {"never full", 10, 50, 30},
        {"wraps many times", 151, 37, 500},
        {"no window counts nothing", 10, 0, 20},
        {"a window as long as the values", 20, 64, 64},
        {"as many bins as a byte names", 255, 300, 1200},
    };
    for (const SWindowCase& test : cases)
    {
        ExpectTheLastWindowCounted<std::uint8_t>(test);
        ExpectTheLastWindowCounted<std::uint16_t>(test);
    }
}

TEST(THistogram, RefusesMoreBinsThanAnEntryNames)
{
    THistogramOf<std::uint8_t> bytes;
    EXPECT_TRUE(bytes.SetCount(255));
    EXPECT_FALSE(bytes.SetCount(256));
    EXPECT_EQ(bytes.GetCount(), 255) << "a refused count leaves the bins";

    THistogramOf<std::uint16_t> words;
    EXPECT_TRUE(words.SetCount(65535));
    EXPECT_FALSE(words.SetCount(65536));
    EXPECT_EQ(words.GetCount(), 65535);
}

TEST(THistogram, ANewWindowEmptiesTheRingOfItsOwnLengthAndKeepsTheBins)
{
    THistogramOf<std::uint8_t> histogram;
    Prepare(histogram, 10, 4);
    for (float v : {1.0f, 2.0f, 3.0f, 3.0f})
        histogram.Add(v);

    {
        // 0.2 s at 48 kHz: a byte per value, not a power of two of them.
        const Velmor::Testing::CAllocationCounter allocations;
        histogram.SetWindow(9600);
        EXPECT_LE(allocations.GetBytes(), 9600);
    }
    EXPECT_EQ(histogram.GetWindow(), 9600);
    for (int i = 0; i < 9600; ++i)
        histogram.Add(5.0f);
    const std::vector<float> expected = {0, 1, 1, 2, 0, 9600, 0, 0, 0, 0};
    EXPECT_EQ(Bins(histogram), expected) << "the values before the new window never leave";

    // Fewer bins: the entries that name a dropped bin leave nothing when they go.
    histogram.SetWindow(3);
    for (float v : {9.0f, 9.0f, 9.0f})
        histogram.Add(v);
    ASSERT_TRUE(histogram.SetCount(5));
    histogram.SetRange(0.0f, 4.0f);
    for (float v : {2.0f, 2.0f, 2.0f, 2.0f})
        histogram.Add(v);
    EXPECT_EQ(Bins(histogram), (std::vector<float>{0, 0, 3, 0, 0}));

    // A copy goes on from the same ring position.
    THistogramOf<std::uint8_t> copy(histogram);
    for (float v : {0.0f, 4.0f})
    {
        histogram.Add(v);
        copy.Add(v);
    }
    EXPECT_EQ(Bins(copy), Bins(histogram));
    EXPECT_EQ(Bins(copy), (std::vector<float>{1, 0, 1, 0, 1}));
}

} // namespace
