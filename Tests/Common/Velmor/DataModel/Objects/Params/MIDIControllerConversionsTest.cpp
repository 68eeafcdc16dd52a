/*
 * Checks the conversions between a parameter's value and the normalized 0..1 number of a
 * controller setting, which holds a curve and a sub-range in parameter values. Towards the
 * parameter, the number is limited, bent by the curve, scaled between the positions of the
 * sub-range's ends and mapped to a value; the other way undoes this with the inverse curve. The
 * first two tests use the free functions. The last compares CSettingConversions, built once for a
 * parameter and a setting, with the same steps written out through the interfaces.
 */
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

namespace
{

class CSetting final : public Audio::Plugin::IMIDICCSetting
{
public:
    CSetting(EParamValueCurve curve, double min, double max) : mCurve(curve), mMin(min), mMax(max) {}
    EParamValueCurve GetCurve() const override { return mCurve; }
    double GetMin() const override { return mMin; }
    double GetMax() const override { return mMax; }
    // The conversions read only the three above.
    void SetMIDIEnabled(bool) override {}
    bool IsMIDIEnabled() const override { return false; }
    int GetType() const override { return 0; }
    void SetType(int) override {}
    int GetChannel() const override { return 0; }
    void SetChannel(int) override {}
    int GetNumber() const override { return 0; }
    void SetNumber(int) override {}
    void SetAutomationEnabled(bool) override {}
    bool IsAutomationEnabled() const override { return false; }
    void SetCurve(EParamValueCurve) override {}
    void SetMin(double) override {}
    void SetMax(double) override {}
    Core::IEventProvider& GetChangedEvent() override { return mChanged; }

private:
    EParamValueCurve mCurve;
    double mMin;
    double mMax;
    Core::CEventProvider mChanged;
};

} // namespace

TEST(MIDIControllerConversions, SubRangeAndCurveWorkOnPositions)
{
    const CParamInfo linear(EParamType::Real, "Level", "", "", nullptr, 0, 100, 0);
    const CSetting subRange(EParamValueCurve::Linear, 0, 10);
    // Values are held to the sub-range: 50 lies above 0..10 and gives 1, 5 gives 5 / 10 = 0.5, and
    // -5 gives 0.
    EXPECT_DOUBLE_EQ(ParamValueToNormalized(linear, subRange, 50), 1);
    EXPECT_DOUBLE_EQ(ParamValueToNormalized(linear, subRange, 5), 0.5);
    EXPECT_DOUBLE_EQ(ParamValueToNormalized(linear, subRange, -5), 0);
    EXPECT_DOUBLE_EQ(NormalizedToParamValue(linear, subRange, 0.5), 5);
    EXPECT_EQ(ParamValueToNormalized(linear, subRange, std::numeric_limits<double>::quiet_NaN()), 0);

    // An empty sub-range does not divide.
    const CSetting empty(EParamValueCurve::Linear, 20, 20);
    // Both ends sit at position 0.2, so the distance is left undivided: 0.3 - 0.2 = 0.1. For 10 it
    // is -0.1, which is raised to 0.
    EXPECT_DOUBLE_EQ(ParamValueToNormalized(linear, empty, 30), 0.1);
    EXPECT_DOUBLE_EQ(ParamValueToNormalized(linear, empty, 10), 0);

    const CSetting exp(EParamValueCurve::Exp, 0, 100);
    for (double x : {0.0, 0.3, 0.5, 1.0})
    {
        SCOPED_TRACE(x);
        const double value = NormalizedToParamValue(linear, exp, x);
        EXPECT_NEAR(value, 100 * Math::FunctionsLibrary::NormExp(x), 1e-9);
        EXPECT_NEAR(ParamValueToNormalized(linear, exp, value), x, 1e-9);
    }

    // On a logarithmic parameter the sub-range covers positions.
    const CParamInfo frequency(EParamType::Real, "Freq", "Hz", "", nullptr, 10, 10000, 1000,
                               new CLogPositionMapper(EParamType::Real, 10, 10000));
    // 100 and 1000 are at positions 1/3 and 2/3 of 10..10000. Halfway between them lies the
    // geometric mean, about 316.2, where averaging the values would give 550.
    const CSetting decade(EParamValueCurve::Linear, 100, 1000);
    EXPECT_NEAR(NormalizedToParamValue(frequency, decade, 0.5), std::sqrt(100.0 * 1000.0), 1e-6);
}

// A setting read from a state, a preset or "global.pref" may hold any range: conversions stay
// inside the parameter's own, so a host's point never becomes a value the parameter cannot hold.
TEST(MIDIControllerConversions, SettingRangesAndResultsStayInsideTheParameterRange)
{
    const CParamInfo gain(EParamType::Real, "Gain", "dB", "", nullptr, -40, 40, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A bound beyond -40..40 is pulled in: 1e300 becomes 40, so 0.5 gives -40 + 0.5 * 80 = 0.
    // Infinite and NaN bounds end up as the full range, so 0.25 gives -20 and 0.75 gives 20. The
    // sub-range -20..20 is kept and has its middle at 0.
    const struct
    {
        const char* name;
        double min, max, normalized, expected;
    } cases[] = {
        {"maximum far above", -40, 1e300, 0.5, 0},
        {"maximum far above, full scale", -40, 1e300, 1, 40},
        {"minimum far below", -1e300, 40, 0, -40},
        {"infinite range", -inf, inf, 0.25, -20},
        {"NaN range is the parameter's", nan, nan, 0.75, 20},
        {"sub-range kept", -20, 20, 0.5, 0},
        {"normalized above 1", -40, 40, 5, 40},
        {"normalized below 0", -40, 40, -1, -40},
        {"normalized NaN gives a value in range", -40, 40, nan, -40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSetting setting(EParamValueCurve::Linear, c.min, c.max);
        const double value = NormalizedToParamValue(gain, setting, c.normalized);
        EXPECT_NEAR(value, c.expected, 1e-9);
        const double back = ParamValueToNormalized(gain, setting, value);
        // A NaN fails both comparisons, so this also rejects a result that is not a number.
        EXPECT_TRUE(back >= 0 && back <= 1) << back;
    }
}

// The kept conversions call the linear and logarithmic mappers by name, skip the identity curve
// and a real value's quantization, and keep the sub-range's span: each result must be the very
// double the mapper and the curve give through their interfaces, for every type the mappers
// quantize, at the ends of the range and outside it, over a sub-range that is the whole range,
// a part, reversed or a single value.
TEST(MIDIControllerConversions, KeptConversionsGiveWhatTheInterfacesGiveBitForBit)
{
    // Returned straight into the array without a copy, so an info built with a null mapper keeps
    // its embedded linear one instead of a clone.
    const auto info = [](EParamType type, double min, double max, double def, IParamPositionMapper* mapper) {
        return CParamInfo(type, "P", "", "", nullptr, min, max, def, mapper);
    };
    // Besides the three types on linear mappers there are logarithmic ones, one of them with a
    // range starting at 0, and a mapper built from square and square root, which is neither linear
    // nor logarithmic and so is not covered by the calls by name.
    const CParamInfo infos[] = {
        info(EParamType::Real, -40, 40, 0, nullptr),
        info(EParamType::Integer, 0, 12, 3, nullptr),
        info(EParamType::Boolean, 0, 1, 0, nullptr),
        info(EParamType::Real, 20, 20000, 1000, new CLogPositionMapper(EParamType::Real, 20, 20000)),
        info(EParamType::Integer, 1, 64, 8, new CLogPositionMapper(EParamType::Integer, 1, 64)),
        info(EParamType::Real, 0, 10, 1, new CLogPositionMapper(EParamType::Real, 0, 10)),
        info(EParamType::Real, 0, 1, 0.5,
             new CFunctionPositionMapper(
                 EParamType::Real, Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance()->Clone(),
                 Math::TFunction<&Math::FunctionsLibrary::SquareRoot>::GetInstance()->Clone(), 0, 1)),
    };
    const EParamValueCurve curves[] = {EParamValueCurve::Linear, EParamValueCurve::Exp2, EParamValueCurve::Log3};
    // 1.0 - 1e-16 rounds to the largest double below 1, and 1e-300 sits just above 0; -0.5 and 2.0
    // test the limiting.
    const double fractions[] = {-0.5, 0.0, 1e-300, 0.1, 1.0 / 3.0, 0.5, 0.77, 1.0 - 1e-16, 1.0, 2.0};
    // Comparing bit patterns tells 0.0 from -0.0, which == treats as equal, and lets identical
    // NaNs match.
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (const CParamInfo& p : infos)
        for (const EParamValueCurve curve : curves)
            for (const auto& [subMin, subMax] :
                 {std::pair{p.GetMinValue(), p.GetMaxValue()},
                  std::pair{(p.GetMinValue() * 3 + p.GetMaxValue()) / 4, p.GetMaxValue()},
                  std::pair{p.GetMaxValue(), p.GetMinValue()}, std::pair{p.GetDefaultValue(), p.GetDefaultValue()}})
            {
                SCOPED_TRACE(testing::Message() << p.GetMinValue() << " ... " << p.GetMaxValue() << ", curve "
                                                << static_cast<int>(curve) << ", from " << subMin << " to " << subMax);
                // For the -40..40 parameter the four sub-ranges are -40 to 40, -20 to 40, 40 to
                // -40 and the single value 0.
                const CSetting setting(curve, subMin, subMax);
                const CSettingConversions kept(p, setting);
                // What the conversions computed through the interfaces.
                const IParamPositionMapper& mapper = *p.GetPositionMapper();
                const Math::IFunction* function = nullptr;
                const Math::IFunction* inverse = nullptr;
                GetParamValueCurveFunctions(curve, function, inverse);
                // Limited before mapping, so lo and hi are positions of values inside the
                // parameter's range. A reversed sub-range gives lo > hi, a single value gives lo
                // equal to hi.
                const double lo = mapper.ValueToPosition(LimitToParamRange(p, subMin, p.GetMinValue()));
                const double hi = mapper.ValueToPosition(LimitToParamRange(p, subMax, p.GetMaxValue()));
                for (const double t : fractions)
                {
                    SCOPED_TRACE(t);
                    const double limited = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
                    // With the whole range -40..40, a linear curve and t = 0.1 this maps position
                    // 0.1 to -32. The limiting of the value comes last, after the mapper.
                    const double value = LimitToParamRange(
                        p, mapper.PositionToValue(lo + (hi - lo) * function->Evaluate(limited)), p.GetDefaultValue());
                    EXPECT_EQ(bits(kept.ToParamValue(t)), bits(value));
                    EXPECT_EQ(bits(kept.ToParamValueOfFraction(limited)), bits(value));
                    const double span = p.GetMaxValue() - p.GetMinValue();
                    for (const double x : {value, p.GetMinValue() - span, p.GetMaxValue() + span})
                    {
                        double fraction = mapper.ValueToPosition(x) - lo;
                        // Equal ends skip the division by zero. Testing both directions keeps a
                        // reversed sub-range, where the negative difference cancels the negative
                        // sign of the distance.
                        if (lo < hi || lo > hi)
                            fraction /= hi - lo;
                        // std::clamp would pass a NaN through, as its comparisons are false, so
                        // NaN is turned into 0 beforehand.
                        fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
                        EXPECT_EQ(bits(kept.ToNormalized(x)), bits(inverse->Evaluate(fraction))) << x;
                    }
                }
            }
}
