#include "Plugins/Kordrax/CTransferFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

using PluginsFilters::CTransferFunction;
using namespace Velmor;

CTransferFunction Make(double rectify, double scale, double mix)
{
    CTransferFunction f;
    f.SetRectifyFactor(rectify);
    f.SetQuantizerScale(scale);
    f.SetShapeMix(mix);
    return f;
}

TEST(CTransferFunction, RectifiesQuantizesAndBlends)
{
    const double none = CTransferFunction::kNoQuantization;
    const struct
    {
        double rectify, scale, mix, x, expected;
    } cases[] = {
        {1.0, none, 1.0, -0.7, -0.7},                    // defaults: the identity
        {1.0, none, 1.0, 0.3, 0.3},                      //
        {-1.0, none, 1.0, -0.5, 0.5},                    // full-wave rectification
        {0.0, none, 1.0, -0.5, 0.0},                     // half-wave
        {0.0, none, 1.0, -1e-9, 0.0},                    //
        {1.0, 1.0, 1.0, 0.4, 0.0},                       // one bit: nearest whole number, halves away from zero
        {1.0, 1.0, 1.0, 0.5, 1.0},                       //
        {1.0, 1.0, 1.0, -0.5, -1.0},                     //
        {1.0, 1.0, 1.0, 1.2, 1.0},                       //
        {1.0, 128.0, 1.0, 0.1, 13.0 / 128.0},            //
        {-1.0, none, 0.5, -0.25, 0.0},                   // signs differ: the blended sign is 0
        {1.0, none, 0.0, -0.8, -0.8},                    // mix 0 gives the input
        {0.5, none, 0.5, -0.64, -0.64 * std::sqrt(0.5)}, // geometric blend of |x| and |y|
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rectify << " " << c.scale << " " << c.mix << " " << c.x);
        EXPECT_NEAR(Make(c.rectify, c.scale, c.mix).Evaluate(c.x), c.expected, 1e-12);
    }
}

TEST(CTransferFunction, QuantizerSaturatesBeyondTheIntegerRange)
{
    // 31 bits: steps of 2^-30, so |y| of 2 or more no longer fits 32 bits.
    const double scale = 1073741824.0;
    const CTransferFunction f = Make(1.0, scale, 1.0);
    EXPECT_NEAR(f.Evaluate(1.5), 1.5, 1e-9);
    EXPECT_NEAR(f.Evaluate(3.0), 2147483647.0 / scale, 1e-9);
    EXPECT_NEAR(f.Evaluate(1e12), 2147483647.0 / scale, 1e-9);
    EXPECT_NEAR(f.Evaluate(-1e12), -2.0, 1e-9);
    EXPECT_TRUE(std::isnan(f.Evaluate(std::nan(""))));
}

TEST(CTransferFunction, ShapesTheKneeCurveWithDrive)
{
    CTransferFunction f;
    f.GetCurve().GetPositiveFunction().SetShape(0.25, 0.5, 0.5, 0.75, 0.0, 1.0, 1.0);
    const struct
    {
        double x, expected;
    } undriven[] = {{0.1, 0.2}, {0.4, 0.65}, {0.75, 0.875}, {-0.4, -0.4}};
    for (const auto& c : undriven)
        EXPECT_NEAR(f.Evaluate(c.x), c.expected, 1e-12) << c.x;

    // Half the drive gain moves both off-diagonal knees to half their x.
    f.GetCurve().GetPositiveFunction().SetShape(0.25, 0.5, 0.5, 0.75, 0.0, 0.5, 1.0);
    EXPECT_NEAR(f.Evaluate(0.1), 0.4, 1e-12);   // slope 4 below the lower knee at 0.125
    EXPECT_NEAR(f.Evaluate(0.2), 0.65, 1e-12);  // slope 2 between the knees
    EXPECT_NEAR(f.Evaluate(0.25), 0.75, 1e-12); // the upper knee
}

TEST(CTransferFunction, StoresAndComesBackByItsClassIdentifier)
{
    CTransferFunction source = Make(-0.4, 64.0, 0.3);
    source.GetCurve().GetPositiveFunction().SetShape(0.1, 0.3, 0.6, 0.8, 0.2, 0.7, 0.9);
    source.GetCurve().GetNegativeFunction().SetShape(0.2, 0.1, 0.7, 0.6, 0.0, 0.7, 1.0);
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(source.SerializeTo(stored));

    for (const char* interfaceId : {CTransferFunction::ClassId, Math::IFunction::InterfaceId})
    {
        SCOPED_TRACE(interfaceId);
        std::unique_ptr<Math::IFunction> made(
            static_cast<Math::IFunction*>(Runtime::CreateObject(source.GetTypeId(), interfaceId)));
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->DeSerializeFrom(stored));
        auto& restored = static_cast<CTransferFunction&>(*made);
        EXPECT_EQ(restored.GetRectifyFactor(), -0.4);
        EXPECT_EQ(restored.GetQuantizerScale(), 64.0);
        EXPECT_EQ(restored.GetShapeMix(), 1.0); // not stored
        restored.SetShapeMix(0.3);
        for (double x : {-0.9, -0.45, -0.12, 0.0, 0.22, 0.41, 0.58, 0.95})
            EXPECT_DOUBLE_EQ(restored.Evaluate(x), source.Evaluate(x)) << x;
    }
}

TEST(CTransferFunction, MissingOrUnfiniteValuesKeepTheMembers)
{
    CTransferFunction f = Make(0.5, 8.0, 1.0);
    Serialization::CMemDataObject onlyRectify;
    ASSERT_TRUE(onlyRectify.WriteDouble("rectify", -1.0));
    EXPECT_FALSE(f.DeSerializeFrom(onlyRectify)); // "maxValue" missing
    EXPECT_EQ(f.GetRectifyFactor(), -1.0);
    EXPECT_EQ(f.GetQuantizerScale(), 8.0);

    Serialization::CMemDataObject unfinite;
    ASSERT_TRUE(unfinite.WriteDouble("rectify", std::nan("")));
    ASSERT_TRUE(unfinite.WriteDouble("maxValue", INFINITY));
    (void)f.DeSerializeFrom(unfinite);
    EXPECT_EQ(f.GetRectifyFactor(), -1.0);
    EXPECT_EQ(f.GetQuantizerScale(), 8.0);
}

} // namespace

// The core's samples blend with one power instead of two: the same curve to a few units in the
// last place, on both sides of zero, with a side at zero, rectified and quantized, and with a
// quotient out of the normal range.
TEST(CTransferFunction, SampleEvaluationMatchesTheCurve)
{
    const double none = CTransferFunction::kNoQuantization;
    const struct
    {
        double rectify, scale, mix;
    } settings[] = {{1.0, none, 0.3}, {-1.0, none, 0.7}, {0.0, none, 0.5}, {1.0, 8.0, 0.25}, {1.0, none, 1.0},
                    {1.0, none, 0.0}};
    const double inputs[] = {-1.5, -0.7, -0.2, -1e-12, -1e-300, 0.0, 1e-300, 1e-12, 0.05, 0.3, 0.9, 2.0};
    for (const auto& s : settings)
    {
        CTransferFunction f = Make(s.rectify, s.scale, s.mix);
        f.GetCurve().GetPositiveFunction().SetShape(0.1, 0.3, 0.6, 0.8, 0.2, 0.7, 0.9);
        f.GetCurve().GetNegativeFunction().SetShape(0.2, 0.1, 0.7, 0.6, 0.0, 0.7, 1.0);
        for (const double x : inputs)
        {
            SCOPED_TRACE(testing::Message() << s.rectify << " " << s.scale << " " << s.mix << " x " << x);
            const double exact = f.Evaluate(x);
            const double moving = f.EvaluateSample(x);
            ASSERT_TRUE(std::isfinite(moving));
            EXPECT_NEAR(moving, exact, 1e-13 * std::max(std::fabs(exact), 1e-300));
        }
    }
}
