#pragma once

#include "Velmor/Audio/DSP/Functions/CAsymWaveShapingFunction.h"
#include "Velmor/Math/IFunction.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace PluginsFilters
{

namespace Detail
{

/** The tables of CTransferFunction::PowMoving: for each of the 256 intervals of a mantissa in
    [0.7, 1.4) the reciprocal of its middle and that reciprocal's base-2 logarithm, negated; and
    2^(j / 256) as bits, less j in the exponent's place, for the power's fraction. */
constexpr int kLogTableBits = 8;
constexpr int kExpTableBits = 8;
constexpr std::uint64_t kLogIntervalStart = 0x3fe6955500000000ull;

struct SPowTables
{
    std::array<double, 1 << kLogTableBits> reciprocal{}, logarithm{};
    std::array<std::uint64_t, 1 << kExpTableBits> scale{};
};

extern const SPowTables kPowTables;

} // namespace Detail

/** The distortion's static transfer curve: an asymmetric knee curve, then rectification of its
    negative half, quantization to a bit depth, and a geometric blend between input and shaped
    value by the effective shape mix. The core owns one, rewrites it on the audio thread and
    publishes a copy of it as a curve. Stored and re-created by its own class identifier. */
class CTransferFunction : public Velmor::Math::IFunction
{
public:
    static constexpr const char* ClassId = "{97DFF935-BDCD-4e40-AE60-1457A78D9611}";
    static constexpr const char* InterfaceId = ClassId;
    static constexpr const char* InterfaceName = "PluginsFilters::CTransferFunction";
    /** The quantizer scale that means "no quantization" (1 << 31 as a 32-bit integer). */
    static constexpr double kNoQuantization = -2147483648.0;

    CTransferFunction() = default;
    CTransferFunction(const CTransferFunction& other) = default;
    CTransferFunction& operator=(const CTransferFunction& other) = default;

    /** Writes "responseCurve", "rectify" and "maxValue"; true when all three were written. */
    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const noexcept override;
    /** Evaluate while the core's parameters move: the blend's two powers become one, the same
        value but for a few units in the last place. The curve the editor draws stays Evaluate. */
    double EvaluateMoving(double x) const noexcept;
    /** base^exponent through small tables and short polynomials: half the instructions of pow
        and a shorter chain of them (what a feedback loop waits for), the same to about 2e-14
        relative; bases that are 0, below the normal range or not finite, and powers beyond
        2^±1000, go to pow. */
    static double PowMoving(double base, double exponent) noexcept;
    Velmor::Math::IFunction* Clone() const override { return new CTransferFunction(*this); }
    /** A missing value keeps its member; answers whether "maxValue" was read. The effective shape
        mix is not stored. */
    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override;

    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& GetCurve() noexcept { return mCurve; }
    const Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& GetCurve() const noexcept { return mCurve; }
    double GetRectifyFactor() const noexcept { return mRectify; }
    void SetRectifyFactor(double factor) noexcept { mRectify = factor; }
    double GetQuantizerScale() const noexcept { return mQuantizerScale; }
    void SetQuantizerScale(double scale) noexcept { mQuantizerScale = scale; }
    double GetShapeMix() const noexcept { return mShapeMix; }
    void SetShapeMix(double mix) noexcept { mShapeMix = mix; }

private:
    /** The curve, the rectification and the quantizer, before the blend. */
    double Shaped(double x) const noexcept;

    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction mCurve;
    double mRectify = 1.0;
    double mQuantizerScale = kNoQuantization;
    double mShapeMix = 1.0;
};

inline double CTransferFunction::PowMoving(double base, double exponent) noexcept
{
    if (!(base >= std::numeric_limits<double>::min() && base <= std::numeric_limits<double>::max()))
        return std::pow(base, exponent);
    // log2(base) = k + log2(z) with z in [0.7, 1.4); z = m / c with c the middle of its table
    // interval, so log2(z) = log2(m) + log2(1 + r) for a small r. The polynomials are grouped in
    // pairs (Estrin): the envelope's feedback waits for every step of this, so its depth counts.
    const Detail::SPowTables& t = Detail::kPowTables;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(base);
    const std::uint64_t offset = bits - Detail::kLogIntervalStart;
    const auto i =
        static_cast<std::size_t>((offset >> (52 - Detail::kLogTableBits)) & ((1u << Detail::kLogTableBits) - 1));
    const auto k = static_cast<double>(static_cast<std::int64_t>(offset) >> 52);
    const double z = std::bit_cast<double>(bits - (offset & (std::uint64_t{0xfff} << 52)));
    const double r = z * t.reciprocal[i] - 1.0;
    const double r2 = r * r;
    // log(1 + r) = r - r^2 (1/2 - r/3) - r^4 (1/4 - r/5), |r| < 2^-9
    const double logOnePlusR = r - r2 * ((0.5 - r * (1.0 / 3.0)) + r2 * (0.25 - r * 0.2));
    constexpr double kInverseLn2 = 1.4426950408889634074;
    const double y = exponent * ((k + t.logarithm[i]) + logOnePlusR * kInverseLn2);
    if (!(std::fabs(y) < 1000.0))
        return std::pow(base, exponent);
    // 2^y = 2^(n / 256) 2^f: n rounded into the low bits of a shifted sum, |f| <= 1/512.
    constexpr double kShift = 0x1.8p52 / (1 << Detail::kExpTableBits);
    const double shifted = y + kShift;
    const std::uint64_t n = std::bit_cast<std::uint64_t>(shifted);
    constexpr double kLn2 = 0.69314718055994530942;
    const double x = (y - (shifted - kShift)) * kLn2;
    const double x2 = x * x;
    // e^x = (1 + x) + x^2 (1/2 + x/6) + x^4 (1/24 + x/120)
    const double ex = (1.0 + x) + x2 * ((0.5 + x * (1.0 / 6.0)) + x2 * (1.0 / 24.0 + x * (1.0 / 120.0)));
    const std::uint64_t scale = t.scale[n & ((1u << Detail::kExpTableBits) - 1)] + (n << (52 - Detail::kExpTableBits));
    return std::bit_cast<double>(scale) * ex;
}

} // namespace PluginsFilters
