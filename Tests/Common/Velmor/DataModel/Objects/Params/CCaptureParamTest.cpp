/*
 * Pins down how a single CCaptureParam stores values and announces them. SetValue clamps into the
 * info's range and raises value-set on every write tested, but value-changed only if the stored
 * value differs. UpdateValue stores without clamping and without value-set. CParamEvents turns
 * both notifications into a string, so a test can compare their number and order in one step.
 */
#include "Support/AllocationCounter.h"

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Velmor::Core::TCommand;
using Velmor::DataModel::Objects::CCaptureParam;

namespace
{

/** Records value-changed as 'c' and value-set as 's'. */
class CParamEvents
{
public:
    // The log's space is reserved up front so that recording does not allocate inside the test
    // that counts allocations; that test logs 25 characters, well under 64.
    explicit CParamEvents(CCaptureParam& param)
    {
        param.GetValueChangedEventProvider()->AddListener(&mChanged);
        param.GetValueSetEvent().AddListener(&mSet);
        log.reserve(64);
    }
    std::string log;

private:
    void Changed() { log += 'c'; }
    void Set() { log += 's'; }
    TCommand<CParamEvents> mChanged{this, &CParamEvents::Changed};
    TCommand<CParamEvents> mSet{this, &CParamEvents::Set};
};

// Sets the limits only. The stored value stays where it was until the next write, even if it now
// lies outside them.
void SetRange(CCaptureParam& param, double minimum, double maximum)
{
    param.GetInfoObject().SetMinValue(minimum);
    param.GetInfoObject().SetMaxValue(maximum);
}

} // namespace

TEST(CCaptureParam, StartsAtTheDefaultOfAnUnconfiguredInfo)
{
    CCaptureParam param;
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(param.GetInfo().GetMinValue(), 0.0);
    EXPECT_EQ(param.GetInfo().GetMaxValue(), 0.0);
    EXPECT_FALSE(param.IsCapturing());
}

TEST(CCaptureParam, ClampsWritesIntoTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // Each case starts from the default value 0. That is why "below" logs no change: -3 is
        // clamped to the 0 already stored. With the limits crossed the maximum wins: for 2 and 1,
        // a 0 is raised to 2 and then cut to 1.
        const char* name;
        double minimum;
        double maximum;
        double value;
        double stored;
        const char* events;
    } cases[] = {
        {"inside", 0, 1, 0.5, 0.5, "cs"},
        {"above", 0, 1, 1.5, 1, "cs"},
        {"below", 0, 1, -3, 0, "s"},
        {"plus infinity", 0, 1, inf, 1, "cs"},
        {"minus infinity", -2, 1, -inf, -2, "cs"},
        {"minimum above maximum", 2, 1, 0, 1, "cs"},
        {"minimum above maximum, high", 2, 1, 5, 1, "cs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCaptureParam param;
        SetRange(param, c.minimum, c.maximum);
        CParamEvents events(param);
        param.SetValue(c.value);
        EXPECT_EQ(param.GetValue(), c.stored);
        EXPECT_EQ(events.log, c.events);
    }
}

TEST(CCaptureParam, RepeatedClampedWriteNotifiesValueSetOnly)
{
    CCaptureParam param;
    SetRange(param, 0, 1);
    CParamEvents events(param);
    param.SetValue(1.5);
    // Clamped to the 1 already stored, so it adds an "s" but no "c".
    param.SetValue(1.5);
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(events.log, "css");
}

TEST(CCaptureParam, NaNLeavesTheValueUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CCaptureParam param;
    // The range and the value -6 are chosen so that a NaN turned into 0 or into either limit would
    // show.
    SetRange(param, -60, 12);
    param.SetValue(-6);
    CParamEvents events(param);
    param.SetValue(nan);
    param.SetValue(-nan);
    EXPECT_EQ(param.GetValue(), -6.0);
    // Both NaN writes still count as value-set, though neither changes the value.
    EXPECT_EQ(events.log, "ss");

    param.UpdateValue(nan);
    EXPECT_EQ(param.GetValue(), -6.0);
}

TEST(CCaptureParam, RangeChangesWaitForTheNextWrite)
{
    CCaptureParam param;
    SetRange(param, 0, 10);
    param.SetValue(8);
    CParamEvents events(param);
    param.GetInfoObject().SetMaxValue(5);
    // 8 is now above the maximum, and neither the value nor the listeners are touched until the
    // next write.
    EXPECT_EQ(param.GetValue(), 8.0);
    EXPECT_EQ(events.log, "");
    param.SetValue(9);
    EXPECT_EQ(param.GetValue(), 5.0);
    EXPECT_EQ(events.log, "cs");
}

TEST(CCaptureParam, UpdateValueStoresUnclampedWithoutValueSet)
{
    CCaptureParam param;
    SetRange(param, 0, 1);
    CParamEvents events(param);
    param.UpdateValue(5);
    EXPECT_EQ(param.GetValue(), 5.0);
    EXPECT_EQ(events.log, "c");
}

TEST(CCaptureParam, WritesAndGesturesAllocateNothing)
{
    CCaptureParam param;
    SetRange(param, 0, 1);
    CParamEvents events(param);
    // Created after the parameter and the recorder, so that their own setup is not counted.
    Velmor::Testing::CAllocationCounter allocations;
    param.BeginCapture();
    // Runs from 0 to 1.875, so the loop covers both changing writes and, from i = 9 on, repeated
    // clamped ones.
    for (int i = 0; i < 16; ++i)
        param.SetValue(i / 8.0);
    param.SetValue(std::numeric_limits<double>::quiet_NaN());
    param.EndCapture();
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(param.GetValue(), 1.0);
}
