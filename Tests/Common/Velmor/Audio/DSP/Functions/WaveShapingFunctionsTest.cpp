/*
 * Checks a shaping curve made of three straight segments that meet at two points, with optional
 * soft knees around those points, and a two-sided function that uses one such curve per sign.
 * MakeShape supplies the curve whose numbers most tests rely on. The last test sends both halves
 * through storage, the registry and Clone, and compares the results with the source by value.
 */
#include "Velmor/Audio/DSP/Functions/CAsymWaveShapingFunction.h"
#include "Velmor/Audio/DSP/Functions/CWaveShapingFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::Audio::DSP::Functions
{
namespace
{

CWaveShapingFunction MakeShape(double smoothing)
{
    CWaveShapingFunction f;
    // The arguments are the two points (0.25, 0.25) and (0.5, 0.375), the smoothing, and the end
    // point (1, 0.5).
    f.SetShape(0.25, 0.25, 0.5, 0.375, smoothing, 1.0, 0.5);
    return f;
}

double Slope(const Math::IBaseFunction& f, double x, double h)
{
    // Central difference: the result covers x − h to x + h, so a caller must keep that span clear
    // of any edge it wants to look at from one side.
    return (f.Evaluate(x + h) - f.Evaluate(x - h)) / (2 * h);
}

TEST(CWaveShapingFunction, DefaultIsTheIdentity)
{
    const CWaveShapingFunction f;
    // Inputs below 0 and above 1 are included because the default must not clip them.
    for (double x : {-2.0, -0.5, 0.0, 0.3, 1.0, 3.0})
        EXPECT_DOUBLE_EQ(f.Evaluate(x), x) << x;
}

TEST(CWaveShapingFunction, SegmentsFollowThePointsAndRatios)
{
    const CWaveShapingFunction f = MakeShape(0.0);
    // The ratios are segment slopes: 0.25 / 0.25 = 1, then 0.125 / 0.25 = 0.5, then 0.125 / 0.5 =
    // 0.25. At 0.75 that gives 0.375 + 0.25·0.25 = 0.4375.
    EXPECT_DOUBLE_EQ(f.GetLowerRatio(), 1.0);
    EXPECT_DOUBLE_EQ(f.GetMiddleRatio(), 0.5);
    EXPECT_DOUBLE_EQ(f.GetUpperRatio(), 0.25);
    EXPECT_DOUBLE_EQ(f.Evaluate(0.75), 0.4375);
    EXPECT_DOUBLE_EQ(f.Evaluate(0.1), 0.1);
    EXPECT_DOUBLE_EQ(f.Evaluate(0.25), 0.25);
    EXPECT_DOUBLE_EQ(f.Evaluate(1.0), 0.5);

    // Points given the other way round are swapped first.
    CWaveShapingFunction swapped;
    swapped.SetShape(0.5, 0.375, 0.25, 0.25, 0.0, 1.0, 0.5);
    for (double x : {0.1, 0.3, 0.75})
        EXPECT_DOUBLE_EQ(swapped.Evaluate(x), f.Evaluate(x)) << x;

    CWaveShapingFunction top;
    // The second point already sits at the end input 1, so the upper segment has no width to take
    // a slope from. It continues with the middle ratio, 0.375 / 0.75 = 0.5, and not towards the
    // output 2.
    top.SetShape(0.25, 0.25, 1.0, 0.625, 0.0, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(top.GetUpperRatio(), top.GetMiddleRatio());
}

TEST(CWaveShapingFunction, SoftKneesJoinSegmentsSmoothly)
{
    const CWaveShapingFunction f = MakeShape(0.2);
    // A knee reaches this far to either side of its point: 0.2·0.5 = 0.1 and 0.2·0.25 = 0.05. The
    // four inputs below are therefore the knee edges, 0.5 ± 0.1 and 0.25 ± 0.05.
    EXPECT_DOUBLE_EQ(f.GetUpperKnee(), 0.1);
    EXPECT_DOUBLE_EQ(f.GetLowerKnee(), 0.05);
    const double h = 1e-7;
    for (double x : {0.4, 0.6, 0.2, 0.3})
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(f.Evaluate(x - h), f.Evaluate(x + h), 1e-6);
        // Standing 10·h away keeps each slope wholly on one side of the edge.
        EXPECT_NEAR(Slope(f, x - 10 * h, h), Slope(f, x + 10 * h, h), 1e-4);
    }
}

TEST(CAsymWaveShapingFunction, NegativeHalfIsTheMirroredNegativeCurve)
{
    CAsymWaveShapingFunction f;
    f.GetPositiveFunction() = MakeShape(0.2);
    f.GetNegativeFunction().SetShape(0.1, 0.2, 0.6, 0.5, 0.1, 1.0, 0.7);
    for (double x : {0.05, 0.3, 0.8})
    {
        EXPECT_DOUBLE_EQ(f.Evaluate(x), f.GetPositiveFunction().Evaluate(x));
        // The negative curve is described with positive inputs: −0.3 is looked up as 0.3 and the
        // result is negated.
        EXPECT_DOUBLE_EQ(f.Evaluate(-x), -f.GetNegativeFunction().Evaluate(x));
    }
}

TEST(WaveShapingFunctions, RoundTripThroughStorageAndTheRegistry)
{
    CAsymWaveShapingFunction source;
    source.GetPositiveFunction() = MakeShape(0.2);
    source.GetNegativeFunction().SetShape(0.1, 0.2, 0.6, 0.5, 0.1, 1.0, 0.7);
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(source.SerializeTo(stored));

    for (const char* interfaceId : {CAsymWaveShapingFunction::ClassId, Math::IFunction::InterfaceId})
    {
        SCOPED_TRACE(interfaceId);
        std::unique_ptr<Math::IFunction> made(
            static_cast<Math::IFunction*>(Runtime::CreateObject(CAsymWaveShapingFunction::ClassId, interfaceId)));
        ASSERT_NE(made, nullptr);
        EXPECT_DOUBLE_EQ(made->Evaluate(-0.3), -0.3); // the default
        ASSERT_TRUE(made->DeSerializeFrom(stored));
        // The inputs cover both signs, and 0.22, 0.41 and 0.58 fall inside the knees of the
        // positive curve, so a lost smoothing value would show.
        for (double x : {-0.9, -0.45, -0.12, 0.0, 0.22, 0.41, 0.58, 0.95})
            EXPECT_DOUBLE_EQ(made->Evaluate(x), source.Evaluate(x)) << x;
        std::unique_ptr<Math::IFunction> clone(made->Clone());
        EXPECT_DOUBLE_EQ(clone->Evaluate(0.41), source.Evaluate(0.41));
    }
    std::unique_ptr<CWaveShapingFunction> single(static_cast<CWaveShapingFunction*>(
        Runtime::CreateObject(CWaveShapingFunction::ClassId, CWaveShapingFunction::ClassId)));
    EXPECT_NE(single, nullptr);

    // A missing value keeps the current one and fails the read.
    CWaveShapingFunction partial = MakeShape(0.2);
    Serialization::CMemDataObject one;
    ASSERT_TRUE(one.WriteDouble("xUp", 0.5));
    // This differs from the biquad responses, where a missing value goes back to its default.
    EXPECT_FALSE(partial.DeSerializeFrom(one));
    EXPECT_DOUBLE_EQ(partial.Evaluate(0.75), MakeShape(0.2).Evaluate(0.75));
}

} // namespace
} // namespace Velmor::Audio::DSP::Functions
