/*
 * Fills the tables in the order in which the inline log2 and exp2 index them by bit arithmetic.
 */
#include "Plugins/Kordrax/Detail/EnvelopePower.h"

namespace PluginsFilters::Detail
{

SEnvelopePowerTables BuildEnvelopePowerTables() noexcept
{
    constexpr int kSize = SEnvelopePowerTables::kSize;
    SEnvelopePowerTables tables{};
    for (int i = 0; i < kSize; ++i)
    {
        // The pieces of [0.6875, 1) are 1/512 wide, those of [1, 1.375) 1/256.
        const int top = 0x60 + i;
        // Entry 0 starts at 0.6875; entry 160 has top 256 and starts at 1.0.
        const double start = top < kSize ? 0.5 * (1.0 + top / 256.0) : 1.0 + (top - kSize) / 256.0;
        const double width = top < kSize ? 0.5 / 256.0 : 1.0 / 256.0;
        tables.inverse[i] = 1.0 / (start + 0.5 * width);
        // Taken from the rounded reciprocal, so its rounding cancels in EnvelopeLog2.
        tables.logOfInverse[i] = -std::log2(tables.inverse[i]);
        // EnvelopeExp2 adds all of n back: 259 restores i = 3 and raises the exponent by 1.
        tables.power[i] = std::bit_cast<std::uint64_t>(std::exp2(static_cast<double>(i) / kSize)) -
                          (static_cast<std::uint64_t>(i) << (52 - SEnvelopePowerTables::kBits));
    }
    return tables;
}

} // namespace PluginsFilters::Detail
