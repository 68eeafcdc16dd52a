#pragma once

// Pieces that the processing modules share to describe themselves: their maker, the number
// converters of their parameters and the frequency axes of their response curves.

#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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

/** Description tables of modules built alike, each made on its first use and kept for the
    process's life: every instance built with the same key refers to the same one instead of
    holding copies. Looked up under a lock, since modules are made on any thread; a table never
    changes once made. */
template <class Key, class Table>
class TSharedTables
{
public:
    template <class Make>
    const Table& Get(const Key& key, Make&& make)
    {
        const std::lock_guard<std::mutex> guard(mLock);
        auto found = mTables.find(key);
        if (found == mTables.end())
            found = mTables.emplace(key, std::make_unique<const Table>(make())).first;
        return *found->second;
    }

private:
    std::mutex mLock;
    std::map<Key, std::unique_ptr<const Table>> mTables;
};

/** A value whose biased exponent is 0 or 1 (below 2^-1021 in magnitude, zeros and denormals
    included) becomes +0, so recursions never run on denormals. */
inline double FlushTiny(double value) noexcept
{
    return ((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7FF) <= 1 ? 0.0 : value;
}

} // namespace Velmor::Audio::DSP::Filters::Detail
