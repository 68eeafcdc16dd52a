#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace PluginsFilters::Detail
{

/** The tables of the envelope's power, built once for the process: for each of 256 pieces of a
    mantissa its centre's reciprocal and that reciprocal's −log2, and 2^(i/256) less i in its low
    exponent bits. */
struct SEnvelopePowerTables
{
    static constexpr int kBits = 8;
    static constexpr int kSize = 1 << kBits;
    double inverse[kSize];
    double logOfInverse[kSize];
    std::uint64_t power[kSize];
};

SEnvelopePowerTables BuildEnvelopePowerTables() noexcept;
/** Made when the library loads, before any block: the audio thread only reads it. */
inline const SEnvelopePowerTables kEnvelopePowerTables = BuildEnvelopePowerTables();

// The halves of a bent envelope step's power, base^e = EnvelopeExp2(e · EnvelopeLog2(base)),
// within 3e-14 of pow for bases from 2^-60 to 2^60. The power sits on the envelope's feedback
// loop, each sample's waiting for the last one's: written out in line, each half a table read
// and a short polynomial, they take half the library's instructions and none of its calls or
// checks.

/** log2 of a normal positive finite base, to 1e-14. */
inline double EnvelopeLog2(double base) noexcept
{
    constexpr int kBits = SEnvelopePowerTables::kBits;
    constexpr int kSize = SEnvelopePowerTables::kSize;
    const SEnvelopePowerTables& tables = kEnvelopePowerTables;
    // base = 2^k · z, z in [0.6875, 1.375), and z · the inverse of its piece = 1 + r, |r| < 2^-9.
    constexpr std::uint64_t kOffset = 0x3fe6000000000000ull;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(base);
    const std::uint64_t shifted = bits - kOffset;
    const int piece = static_cast<int>((shifted >> (52 - kBits)) % kSize);
    const double k = static_cast<double>(static_cast<std::int64_t>(shifted) >> 52);
    const double z = std::bit_cast<double>(bits - (shifted & (0xfffull << 52)));
    const double r = z * tables.inverse[piece] - 1.0;
    // log2(1 + r) to r^4; the next term is below 1e-14.
    constexpr double kA1 = 1.4426950408889634;   // 1 / ln 2
    constexpr double kA2 = -0.7213475204444817;  // −1 / (2 ln 2)
    constexpr double kA3 = 0.48089834696298783;  // 1 / (3 ln 2)
    constexpr double kA4 = -0.36067376022224085; // −1 / (4 ln 2)
    const double r2 = r * r;
    const double low = r * kA2 + kA1;
    const double high = r * kA4 + kA3;
    return r * (r2 * high + low) + (k + tables.logOfInverse[piece]);
}

/** 2^y to 1e-15 relative; beyond ±1000, where a result may leave the normal range, the library's. */
inline double EnvelopeExp2(double y) noexcept
{
    constexpr int kBits = SEnvelopePowerTables::kBits;
    constexpr int kSize = SEnvelopePowerTables::kSize;
    if (!(std::fabs(y) < 1000.0))
        return std::exp2(y);
    // y = n/256 + s, |s| <= 1/512: the shift leaves n in the low bits of the sum.
    constexpr double kShift = 0x1.8p52 / kSize;
    const double shifted = y + kShift;
    const std::uint64_t n = std::bit_cast<std::uint64_t>(shifted);
    const double s = y - (shifted - kShift);
    const double scale = std::bit_cast<double>(kEnvelopePowerTables.power[n % kSize] + (n << (52 - kBits)));
    // 2^s − 1 to s^4.
    constexpr double kB1 = 0.6931471805599453;   // ln 2
    constexpr double kB2 = 0.2402265069591007;   // ln² 2 / 2
    constexpr double kB3 = 0.05550410866482158;  // ln³ 2 / 6
    constexpr double kB4 = 0.009618129107628477; // ln⁴ 2 / 24
    const double s2 = s * s;
    const double tail = s2 * kB4 + (s * kB3 + kB2);
    return scale * (s2 * tail + s * kB1) + scale;
}

} // namespace PluginsFilters::Detail
