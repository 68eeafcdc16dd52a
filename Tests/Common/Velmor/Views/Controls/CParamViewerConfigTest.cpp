/*
 * Checks the configuration that maps parameter values to positions from 0 to 1 and back. The
 * mapping combines the range, direction, response curve, zoom and offset, and a count of positions
 * to snap to. The configuration listens to the parameter info it is connected to and keeps the
 * last range after a disconnection. The tests also cover the limits of the position counts and the
 * events raised by changes, refused values included.
 */
#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmor::DataModel::Controls
{
namespace
{

using Objects::EParamType;
using Objects::EParamValueCurve;
using Testing::MakeParam;

// One conversion with the settings it needs. The table below fills the fields by order, so a field
// moved or added here changes the meaning of its rows.
struct SMappingCase
{
    const char* name;
    EParamType type;
    double min;
    double max;
    bool reverse;
    int positionsCount;
    double zoom;
    double offset;
    bool toPosition; // ValueToPosition (clamped) of input, else PositionToValue
    double input;
    double expected;
};

class ViewerConfigMapping : public ::testing::TestWithParam<SMappingCase>
{
};

TEST_P(ViewerConfigMapping, MapsAsExpected)
{
    const SMappingCase& c = GetParam();
    auto param = MakeParam(c.type, c.min, c.max, c.min);
    CParamViewerConfig config(&param->GetInfo());
    config.SetReverse(c.reverse);
    // The rows pass -1, which means no snapping for a real parameter. Integer and two-state
    // parameters still snap with it, as their rows show.
    config.SetPositionsCount(c.positionsCount);
    config.SetZoom(c.zoom);
    config.SetOffset(c.offset);
    const double result = c.toPosition ? config.ValueToPosition(true, c.input) : config.PositionToValue(c.input);
    EXPECT_NEAR(result, c.expected, 1e-12);
}

const SMappingCase kMappingCases[] = {
    {"RealToPosition", EParamType::Real, 0, 10, false, -1, 1, 0, true, 2.5, 0.25},
    {"RealFromPosition", EParamType::Real, 0, 10, false, -1, 1, 0, false, 0.25, 2.5},
    {"ReversedToPosition", EParamType::Real, 0, 10, true, -1, 1, 0, true, 2.5, 0.75},
    {"FivePositionsSnap", EParamType::Real, 0, 10, false, 5, 1, 0, false, 0.3, 2.5},
    {"ZoomedMiddle", EParamType::Real, 0, 10, false, -1, 2, 0.5, true, 5.0, 0.5},
    {"ZoomedFirstQuarterClamps", EParamType::Real, 0, 10, false, -1, 2, 0.5, true, 1.0, 0.0},
    {"BooleanFromHalf", EParamType::Boolean, 0, 1, false, -1, 1, 0, false, 0.5, 1.0},
    {"BooleanBelowHalf", EParamType::Boolean, 0, 1, false, -1, 1, 0, false, 0.49, 0.0},
    // A two-state range that does not start at 0 snaps at its midpoint (2), not at half its span.
    {"TwoStateAboveHalfSpanStaysLow", EParamType::Boolean, 1, 3, false, -1, 1, 0, false, 0.3, 1.0},
    {"TwoStateAboveMidpointGoesHigh", EParamType::Trigger, 1, 3, false, -1, 1, 0, false, 0.6, 3.0},
    {"IntegerSnapsToItsValues", EParamType::Integer, -3, 0, false, -1, 1, 0, false, 0.2, -2.0},
};

// The row's name becomes part of the test name, so it must be unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerConfigMapping, ::testing::ValuesIn(kMappingCases),
                         [](const ::testing::TestParamInfo<SMappingCase>& info) { return info.param.name; });

TEST(ViewerConfig, PositionsCountFollowsTheParameterType)
{
    auto integer = MakeParam(EParamType::Integer, 0, 3, 0);
    CParamViewerConfig config;
    config.SetPositionsCount(2);
    config.Connect(integer->GetInfo());
    EXPECT_EQ(config.GetPositionsCount(), 4) << "the natural count replaces the one set before";
    // An integer from 0 to 3 has four values, and a larger count can't add more. A count of 0
    // below becomes 1.
    config.SetPositionsCount(10);
    EXPECT_EQ(config.GetPositionsCount(), 4);
    config.SetPositionsCount(0);
    EXPECT_EQ(config.GetPositionsCount(), 1);

    CParamViewerConfig alone;
    alone.SetPositionsCount(0);
    EXPECT_EQ(alone.GetPositionsCount(), 1);
    // A negative count becomes -1, the mark of a continuous range.
    alone.SetPositionsCount(-7);
    EXPECT_EQ(alone.GetPositionsCount(), -1);
    EXPECT_EQ(alone.PositionToValue(0.5), 0.0) << "no info";
}

TEST(ViewerConfig, WideIntegerRangesAndLargeZoomsSaturateTheCounts)
{
    constexpr int kLargest = std::numeric_limits<int>::max();
    // This range holds 6e9 + 1 integers, more than an int can count, so the natural count stops at
    // the largest int.
    auto wide = MakeParam(EParamType::Integer, -3e9, 3e9, 0);
    CParamViewerConfig config(&wide->GetInfo());
    EXPECT_EQ(CParamViewerConfig::NaturalPositionsCount(wide->GetInfo()), kLargest);
    EXPECT_EQ(config.GetPositionsCount(), kLargest);
    config.SetPositionsZoomEnabled(true);
    // Six times the steps would overflow an int, so the zoomed count has to stop at the same
    // limit.
    config.SetZoom(6.0);
    EXPECT_EQ(config.GetZoomedPositionsCount(), kLargest);

    CParamViewerConfig real;
    real.SetPositionsCount(kLargest);
    real.SetPositionsZoomEnabled(true);
    real.SetZoom(1e6);
    EXPECT_EQ(real.GetZoomedPositionsCount(), kLargest);
    // The value itself doesn't matter: with the count at its limit the conversion must still give
    // a number.
    const double position = real.ValueToPosition(true, 0.0);
    EXPECT_FALSE(std::isnan(position));
}

// One setting of the positions zoom, with the count expected at zoom 6.
struct SZoomCase
{
    int baseFactor;
    int maximum;
    int count;
    int zoomedCount;
};

TEST(ViewerConfig, PositionsZoomFactor)
{
    // The factor multiplies the steps: 2 positions have one step, times 6 plus 1 is 7. Base factor
    // 2 allows powers of two only, so 6 drops to 4 and gives 5. A maximum of 3 cuts 6 to 3, and 10
    // steps times 3 plus 1 is 31. A maximum of -1 sets no limit.
    const SZoomCase cases[] = {
        {1, -1, 2, 7},  // factor 6
        {2, -1, 2, 5},  // factor 2^floor(log2 6) = 4
        {1, 3, 11, 31}, // factor 3
    };
    for (const SZoomCase& c : cases)
    {
        CParamViewerConfig config;
        config.SetPositionsCount(c.count);
        config.SetZoom(6.0);
        config.SetPositionsZoomBaseFactor(c.baseFactor);
        config.SetMaxPositionsZoom(c.maximum);
        EXPECT_EQ(config.GetZoomedPositionsCount(), c.count) << "disabled: factor 1";
        config.SetPositionsZoomEnabled(true);
        EXPECT_EQ(config.GetZoomedPositionsCount(), c.zoomedCount) << c.baseFactor << " " << c.maximum;
    }
}

TEST(ViewerConfig, EveryResponseCurveRoundTripsThroughItsInverse)
{
    auto param = MakeParam(EParamType::Real, -5, 5, 0);
    CParamViewerConfig config(&param->GetInfo());
    // The bound is written out here, so a response curve numbered above 12 isn't tested until it
    // is raised.
    for (int curve = 0; curve <= 12; ++curve)
    {
        config.SetResponseCurve(static_cast<EParamValueCurve>(curve));
        for (double value : {-5.0, -4.0, -1.0, 0.0, 0.5, 2.5, 4.9, 5.0})
        {
            // Unclamped, so that a curve leaving the range from 0 to 1 isn't cut off before the
            // inverse sees it.
            const double position = config.ValueToPosition(false, value);
            EXPECT_NEAR(config.PositionToValue(position), value, 1e-9) << "curve " << curve << " value " << value;
        }
    }
}

TEST(ViewerConfig, ZoomBelowOneStillNotifiesAndValuesThatAreNotFiniteAreRefused)
{
    CParamViewerConfig config;
    Testing::CEventLog log;
    log.Listen(config.GetZoomChangedEventProvider(), "zoom");
    log.Listen(config.GetConfigChangedEventProvider(), "config");
    // 0.5 is raised to 1, and both events come all the same, so a listener showing the written
    // value can read back the one that holds.
    config.SetZoom(0.5);
    EXPECT_EQ(config.GetZoom(), 1.0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"zoom", "config"}));
    config.SetZoom(std::numeric_limits<double>::infinity());
    config.SetZoom(std::nan(""));
    config.SetOffset(std::nan(""));
    EXPECT_EQ(config.GetZoom(), 1.0);
    EXPECT_EQ(config.GetOffset(), 0.0);
    EXPECT_TRUE(log.Take().empty());
}

TEST(ViewerConfig, FollowsItsInfoUntilDisconnected)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 0);
    CParamViewerConfig config(&param->GetInfo());
    Testing::CEventLog log;
    log.Listen(config.GetConfigChangedEventProvider(), "config");
    log.Listen(config.GetParamInfoChangedEventProvider(), "info");
    // Editing the connected info raises the configuration event but not the info event. Value 5 in
    // the new range up to 20 is at 0.25.
    param->GetInfoObject().SetMaxValue(20);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"config"}));
    EXPECT_DOUBLE_EQ(config.ValueToPosition(true, 5.0), 0.25);

    config.Disconnect();
    param->GetInfoObject().SetMaxValue(40);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(config.GetParamInfo(), nullptr);
    // Had the last change been followed, 5 of 40 would be 0.125.
    EXPECT_DOUBLE_EQ(config.ValueToPosition(true, 5.0), 0.25) << "the cached range stays";
}

} // namespace
} // namespace Velmor::DataModel::Controls
