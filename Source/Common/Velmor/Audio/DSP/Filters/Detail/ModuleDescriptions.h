#pragma once

// Pieces that the processing modules share to describe themselves: their maker, the number
// converters of their parameters and the frequency axes of their response curves.

#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include <bit>
#include <cstdint>

namespace Velmor::Audio::DSP::Filters::Detail
{

inline constexpr const char* kVendor = "Tarnwick Audio";
inline constexpr const char* kRightsNotice = "Copyright (c) Tarnwick Audio. All rights reserved.";

/** A printf converter inside "{value}", without SI prefixes. */
DataModel::Objects::CParamValueToText* MakeNumberText(const char* format);
/** "%.2f" with SI prefixes, three significant digits, no trailing zeros and a space after the
    number: the frequency display of the filters. */
DataModel::Objects::CParamValueToText* MakeFrequencyText();

/** A curve over "Frequency" (Hz, real, 20 … 22000, default 20) with the given y axis. */
DataModel::Objects::CCurveInfo MakeFrequencyCurve(const char* name, const char* yName, const char* yUnit, double yMin,
                                                  double yMax, double yDefault);

/** A value whose biased exponent is 0 or 1 (below 2^-1021 in magnitude, zeros and denormals
    included) becomes +0, so recursions never run on denormals. */
inline double FlushTiny(double value) noexcept
{
    return ((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7FF) <= 1 ? 0.0 : value;
}

} // namespace Velmor::Audio::DSP::Filters::Detail
