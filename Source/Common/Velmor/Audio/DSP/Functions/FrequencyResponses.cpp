/*
 * Computes the gain or phase lag that second-order, first-order and comb sections give a
 * frequency, and stores and reads their coefficients. Evaluate turns Hz into a fraction of the
 * sample rate through invSampleRate and works out the section's transfer function at that point; a
 * cascade multiplies the gains of its sections. While invSampleRate is 0, every frequency is
 * evaluated as 0 Hz, so the rate has to be set first. One table of keys, members and defaults per
 * section class drives both writing and reading, which keeps the two directions in step.
 */
#include "Velmor/Audio/DSP/Functions/FrequencyResponses.h"
#include "Velmor/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Velmor/Math/StoredValues.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace Velmor::Audio::DSP::Functions
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;

struct SField
{
    const char* key;
    double* value;
    double fallback;
};

bool WriteFields(Serialization::IWriteDataStream& stream, std::span<const SField> fields)
{
    bool result = true;
    // The write stands before "&& result" so that a failed field does not stop the later ones from
    // being written.
    for (const SField& field : fields)
        result = stream.WriteDouble(field.key, *field.value) && result;
    return result;
}

bool ReadFields(const Serialization::IReadDataStream& stream, std::span<const SField> fields)
{
    bool result = true;
    // Every field is tried even after a failure, so each member ends up with its own stored value
    // or fallback.
    for (const SField& field : fields)
        result = Math::ReadDoubleOrFallBack(stream, field.key, *field.value, field.fallback) && result;
    return result;
}

// Each class's stored fields with their defaults, in stored order. Writing only reads through
// the pointers.
std::array<SField, 6> Fields(CBiquadFrequencyResponse& r)
{
    return {{{"inputCoeff0", &r.b0, 1.0},
             {"inputCoeff1", &r.b1, 0.0},
             {"inputCoeff2", &r.b2, 0.0},
             {"outputCoeff1", &r.a1, 0.0},
             {"outputCoeff2", &r.a2, 0.0},
             {"invSampleRate", &r.invSampleRate, 0.0}}};
}

std::array<SField, 4> Fields(CMonoQuadFrequencyResponse& r)
{
    // Unlike the second-order table, the fallback of inputCoeff0 is 0 here, matching the member's
    // default: a section read from an empty record has gain 0 rather than 1.
    return {{{"inputCoeff0", &r.b0, 0.0},
             {"inputCoeff1", &r.b1, 0.0},
             {"outputCoeff1", &r.a1, 0.0},
             {"invSampleRate", &r.invSampleRate, 0.0}}};
}

std::array<SField, 4> Fields(CCombFilterFrequencyResponse& r)
{
    return {{{"dry", &r.dry, 1.0},
             {"wet", &r.wet, 0.0},
             {"delay", &r.delay, 0.0},
             {"invSampleRate", &r.invSampleRate, 0.0}}};
}

/** The angle of (re, im) in turns, in [0, 1). */
double AngleInTurns(double re, double im) noexcept
{
    const double length = std::sqrt(re * re + im * im);
    // A zero vector has no angle, and the division below would give NaN.
    if (length == 0.0)
        return 0.0;
    // acos covers only the upper half plane, 0 to 0.5 turns; a negative im mirrors the result into
    // the other half. For (0, -1), acos gives 0.25 and the answer is 0.75.
    const double turns = std::acos(re / length) * kInvTwoPi;
    return im < 0.0 ? 1.0 - turns : turns;
}
} // namespace

bool CBiquadFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // The table holds non-const pointers because reading stores through it. The array is a
    // temporary that lives until WriteFields returns, so its span must not be kept longer.
    return WriteFields(stream, Fields(const_cast<CBiquadFrequencyResponse&>(*this)));
}

bool CBiquadFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    return ReadFields(stream, Fields(*this));
}

bool CMonoQuadFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return WriteFields(stream, Fields(const_cast<CMonoQuadFrequencyResponse&>(*this)));
}

bool CMonoQuadFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    return ReadFields(stream, Fields(*this));
}

bool CCombFilterFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return WriteFields(stream, Fields(const_cast<CCombFilterFrequencyResponse&>(*this)));
}

bool CCombFilterFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    return ReadFields(stream, Fields(*this));
}

double CBiquadGain::Evaluate(double frequency) const noexcept
{
    // At 48000 Hz, a frequency of 30000 gives 0.625 and is held at 0.5, the point for 24000 Hz.
    const double x = std::min(frequency * invSampleRate, 0.5);
    const double w = kTwoPi * x;
    const double s1 = std::sin(w);
    const double s2 = std::sin(2.0 * w);
    const double c1 = std::cos(w);
    const double c2 = std::cos(2.0 * w);
    // Numerator and denominator are the sums over z^-1 and z^-2 on the unit circle. The
    // numerator's imaginary part has its sign flipped, which leaves the magnitude unchanged. The
    // minus signs in dRe follow from feedback coefficients that are added in the difference
    // equation.
    const double nRe = b0 + b1 * c1 + b2 * c2;
    const double nIm = b1 * s1 + b2 * s2;
    const double dRe = 1.0 - a1 * c1 - a2 * c2;
    const double dIm = a1 * s1 + a2 * s2;
    return std::sqrt(nRe * nRe + nIm * nIm) / std::sqrt(dRe * dRe + dIm * dIm);
}

double CBiquadPhaseShift::Evaluate(double frequency) const noexcept
{
    const double x = frequency * invSampleRate;
    if (x > 0.5)
        return 0.0;
    const double w = kTwoPi * x;
    const double s1 = std::sin(w);
    const double s2 = std::sin(2.0 * w);
    const double c1 = std::cos(w);
    const double c2 = std::cos(2.0 * w);
    // Both angles are taken from the complex conjugates, which turns a phase lead into a lag;
    // numerator lag minus denominator lag is the lag of the section. The difference is not
    // wrapped, so the same phase can appear as 0.75 or as -0.25.
    const double g = AngleInTurns(b0 + b1 * c1 + b2 * c2, b1 * s1 + b2 * s2);
    const double h = AngleInTurns(1.0 - a1 * c1 - a2 * c2, -(a1 * s1 + a2 * s2));
    return g - h;
}

double CMonoQuadGain::Evaluate(double frequency) const noexcept
{
    const double x = std::min(frequency * invSampleRate, 0.5);
    const double w = kTwoPi * x;
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double nRe = b0 + b1 * c;
    const double nIm = b1 * s;
    const double dRe = 1.0 - a1 * c;
    const double dIm = a1 * s;
    return std::sqrt(nRe * nRe + nIm * nIm) / std::sqrt(dRe * dRe + dIm * dIm);
}

double CMonoQuadPhaseShift::Evaluate(double frequency) const noexcept
{
    const double x = frequency * invSampleRate;
    if (x > 0.5)
        return 0.0;
    const double w = kTwoPi * x;
    const double c = std::cos(w);
    const double s = std::sin(w);
    // A pure one-sample delay (b0 = 0, b1 = 1, a1 = 0) at a quarter of the sample rate gives the
    // angle of (0, 1) minus that of (1, 0), a lag of 0.25 turns.
    return AngleInTurns(b0 + b1 * c, b1 * s) - AngleInTurns(1.0 - a1 * c, -a1 * s);
}

double CCombFilterGain::Evaluate(double frequency) const noexcept
{
    const double c = std::cos(kTwoPi * frequency * invSampleRate * delay);
    // The squared magnitude of dry + wet·e^(-jθ), expanded so that one cosine is enough. With dry
    // 1 and wet 0.5 it swings between 1.5 where the cosine is 1 and 0.5 where it is -1.
    return std::sqrt(dry * dry + wet * (wet + 2.0 * dry * c));
}

double CFilterCascadeGainResponse::Evaluate(double frequency) const noexcept
{
    // The product starts at 1, so a cascade without sections and without the odd stage passes with
    // unit gain. A switched-on odd stage that still has its default zero coefficients makes the
    // whole product 0.
    double result = useOddStage ? oddFilter.Evaluate(frequency) : 1.0;
    for (int i = 0; i < biquads.GetCount(); ++i)
        result *= biquads[i].Evaluate(frequency);
    return result;
}

void CFilterCascadeGainResponse::SetSampleRate(double sampleRate) noexcept
{
    // Only the sections present now receive the rate; one added later keeps its own invSampleRate
    // until this is called again.
    const double inverse = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    oddFilter.invSampleRate = inverse;
    for (int i = 0; i < biquads.GetCount(); ++i)
        biquads[i].invSampleRate = inverse;
}

bool CFilterCascadeGainResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // The three results are combined only after all the writes, so a failure in one part does not
    // skip the others.
    const bool sections = stream.WriteObject("biquads", Serialization::TVectorSerializer<CBiquads>(biquads, "filter"));
    const bool odd = stream.WriteBool("useOddStage", useOddStage);
    const bool stage = stream.WriteObject("oddFilter", oddFilter);
    return sections && odd && stage;
}

bool CFilterCascadeGainResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    Serialization::TDynamicVectorDeSerializer<CBiquads> sectionsReader(biquads, "filter");
    const bool sections = stream.ReadObject("biquads", sectionsReader);
    bool odd = stream.ReadBool("useOddStage", useOddStage);
    if (!odd)
    {
        // With the stream's mode flag set, a missing "useOddStage" is accepted and does not fail
        // the read.
        if (stream.GetModeFlag())
            odd = true;
        else
            useOddStage = false;
    }
    const bool stage = stream.ReadObject("oddFilter", oddFilter);
    return sections && odd && stage;
}

namespace
{
// Initialising these constants carries out the registration at program start; their values are not
// read. The coefficient base classes are abstract and are left out.
[[maybe_unused]] const bool kBiquadGain = Runtime::RegisterClass<CBiquadGain, Math::IFunction>();
[[maybe_unused]] const bool kBiquadPhase = Runtime::RegisterClass<CBiquadPhaseShift, Math::IFunction>();
[[maybe_unused]] const bool kMonoQuadGain = Runtime::RegisterClass<CMonoQuadGain, Math::IFunction>();
[[maybe_unused]] const bool kMonoQuadPhase = Runtime::RegisterClass<CMonoQuadPhaseShift, Math::IFunction>();
[[maybe_unused]] const bool kCascade = Runtime::RegisterClass<CFilterCascadeGainResponse, Math::IFunction>();
[[maybe_unused]] const bool kComb = Runtime::RegisterClass<CCombFilterGain, Math::IFunction>();
} // namespace

} // namespace Velmor::Audio::DSP::Functions
