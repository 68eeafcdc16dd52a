/*
 * Holds the response functions of single sections, a comb and a cascade to values that can be
 * worked out by hand. The gain and phase functions of a section share a coefficient base, so a
 * test fills one object and copies that base into the other. Later tests store a cascade in a
 * memory document, read it into an object made by the type registry, and check what a failed read
 * leaves behind.
 */
#include "Velmor/Audio/DSP/Functions/FrequencyResponses.h"
#include "Velmor/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Velmor::Audio::DSP::Functions
{
namespace
{

constexpr double kRate = 48000.0;

TEST(FrequencyResponses, DefaultsAndLimits)
{
    // Defaults differ by type: b0 starts at 1 in the biquad, which then passes the signal
    // unchanged, but at 0 in the mono quad, whose gain is then 0. A cascade without sections is an
    // empty product, so 1.
    const CBiquadGain gain;
    const CBiquadPhaseShift phase;
    const CMonoQuadGain monoGain;
    const CFilterCascadeGainResponse cascade;
    for (double f : {0.0, 100.0, 20000.0})
    {
        EXPECT_DOUBLE_EQ(gain.Evaluate(f), 1.0);
        EXPECT_DOUBLE_EQ(phase.Evaluate(f), 0.0);
        EXPECT_DOUBLE_EQ(monoGain.Evaluate(f), 0.0);
        EXPECT_DOUBLE_EQ(cascade.Evaluate(f), 1.0);
    }

    CBiquadGain lowPass;
    lowPass.b0 = 0.2;
    lowPass.b1 = 0.4;
    lowPass.b2 = 0.2;
    lowPass.a1 = 0.3;
    lowPass.a2 = -0.1;
    lowPass.invSampleRate = 1.0 / kRate;
    CBiquadPhaseShift lowPassPhase;
    // Assigning through the base reference copies just the coefficients and the rate, which both
    // functions share.
    static_cast<CBiquadFrequencyResponse&>(lowPassPhase) = lowPass;
    // 30000 Hz lies above half the rate, 24000 Hz, and has to give the value at that limit.
    // Unlimited, it would fold back to 18000 Hz, where the gain is not the same.
    EXPECT_DOUBLE_EQ(lowPass.Evaluate(30000.0), lowPass.Evaluate(kRate / 2));
    EXPECT_DOUBLE_EQ(lowPassPhase.Evaluate(30000.0), 0.0);
}

TEST(FrequencyResponses, KnownSections)
{
    // y = x − 0.5·y[n−1] at a quarter of the rate: 1 / (1 − 0.5j).
    CBiquadGain biquadGain;
    // Feedback is added, so a1 = −0.5 gives the denominator 1 + 0.5·z⁻¹, and z⁻¹ is −j at a
    // quarter of the rate.
    biquadGain.a1 = -0.5;
    biquadGain.invSampleRate = 1.0 / kRate;
    CBiquadPhaseShift biquadPhase;
    static_cast<CBiquadFrequencyResponse&>(biquadPhase) = biquadGain;
    CMonoQuadGain monoGain;
    monoGain.b0 = 1.0;
    monoGain.a1 = -0.5;
    monoGain.invSampleRate = 1.0 / kRate;
    CMonoQuadPhaseShift monoPhase;
    static_cast<CMonoQuadFrequencyResponse&>(monoPhase) = monoGain;
    const double quarter = kRate / 4;
    EXPECT_NEAR(biquadGain.Evaluate(quarter), 1.0 / std::sqrt(1.25), 1e-12);
    EXPECT_NEAR(monoGain.Evaluate(quarter), 1.0 / std::sqrt(1.25), 1e-12);
    // Phase is in turns with a lag counted as positive. This section leads by atan(0.5), about
    // 0.074 turns, hence the minus sign.
    EXPECT_NEAR(biquadPhase.Evaluate(quarter), -std::atan(0.5) / (2 * M_PI), 1e-12);
    EXPECT_NEAR(monoPhase.Evaluate(quarter), -std::atan(0.5) / (2 * M_PI), 1e-12);

    // A one-sample delay lags by x turns.
    CBiquadPhaseShift delay;
    // b0 defaults to 1 and must be cleared, or the undelayed signal would be mixed in.
    delay.b0 = 0.0;
    delay.b1 = 1.0;
    delay.invSampleRate = 1.0 / kRate;
    for (double x : {0.05, 0.2, 0.45})
        EXPECT_NEAR(delay.Evaluate(x * kRate), x, 1e-12) << x;

    CCombFilterGain comb;
    comb.wet = 1.0;
    comb.delay = 10.0;
    comb.invSampleRate = 1.0 / kRate;
    EXPECT_DOUBLE_EQ(comb.Evaluate(0.0), 2.0);
    // Ten samples are half a turn at 2400 Hz, so the delayed signal cancels the direct one; at 0
    // Hz the two add up to 2.
    EXPECT_NEAR(comb.Evaluate(kRate / 20), 0.0, 1e-7);
}

TEST(FrequencyResponses, CascadeMultipliesItsSectionsAndStoresThem)
{
    CFilterCascadeGainResponse cascade;
    ASSERT_TRUE(cascade.biquads.SetSize(3, true));
    for (int i = 0; i < 3; ++i)
    {
        // Each section gets its own coefficients, so leaving one out or using one twice would
        // change the product.
        cascade.biquads[i].b0 = 0.5 + 0.1 * i;
        cascade.biquads[i].b1 = 0.2;
        cascade.biquads[i].a1 = 0.1 * i;
    }
    cascade.useOddStage = true;
    cascade.oddFilter.b0 = 0.7;
    cascade.oddFilter.b1 = 0.3;
    cascade.oddFilter.a1 = -0.2;
    cascade.SetSampleRate(kRate);
    const double f = 3000.0;
    double expected = cascade.oddFilter.Evaluate(f);
    for (int i = 0; i < 3; ++i)
        expected *= cascade.biquads[i].Evaluate(f);
    EXPECT_DOUBLE_EQ(cascade.Evaluate(f), expected);

    Serialization::CMemDataObject stored;
    ASSERT_TRUE(cascade.SerializeTo(stored));
    std::unique_ptr<Math::IFunction> read(
        Runtime::CreateTypedObject<Math::IFunction>(CFilterCascadeGainResponse::ClassId));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->DeSerializeFrom(stored));
    // Values above 0 Hz match only if the sample rate was stored along with the coefficients.
    for (double frequency : {0.0, 500.0, 3000.0, 15000.0})
        EXPECT_DOUBLE_EQ(read->Evaluate(frequency), cascade.Evaluate(frequency));

    // Without its sections and stage the read fails and keeps them; the stage is switched off.
    Serialization::CMemDataObject empty;
    CFilterCascadeGainResponse kept(cascade);
    EXPECT_FALSE(kept.DeSerializeFrom(empty));
    EXPECT_EQ(kept.biquads.GetCount(), 3);
    EXPECT_FALSE(kept.useOddStage);
}

TEST(FrequencyResponses, RegistryAndMissingValues)
{
    const char* ids[] = {CBiquadGain::ClassId,         CBiquadPhaseShift::ClassId,          CMonoQuadGain::ClassId,
                         CMonoQuadPhaseShift::ClassId, CFilterCascadeGainResponse::ClassId, CCombFilterGain::ClassId};
    for (const char* id : ids)
    {
        SCOPED_TRACE(id);
        std::unique_ptr<Math::IFunction> made(Runtime::CreateTypedObject<Math::IFunction>(id));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), id);
    }

    CBiquadGain biquad;
    biquad.b0 = 3.0;
    CMonoQuadGain mono;
    mono.b0 = 3.0;
    Serialization::CMemDataObject partial;
    ASSERT_TRUE(partial.WriteDouble("inputCoeff1", 0.5));
    EXPECT_FALSE(biquad.DeSerializeFrom(partial));
    EXPECT_FALSE(mono.DeSerializeFrom(partial));
    // The read fails, yet it changes the object: the missing b0 goes to the type's default, not
    // back to 3, and the value that was present is still taken into b1.
    EXPECT_DOUBLE_EQ(biquad.b0, 1.0);
    EXPECT_DOUBLE_EQ(mono.b0, 0.0);
    EXPECT_DOUBLE_EQ(biquad.b1, 0.5);
}

} // namespace
} // namespace Velmor::Audio::DSP::Functions
