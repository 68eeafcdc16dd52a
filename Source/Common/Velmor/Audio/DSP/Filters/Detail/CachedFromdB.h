#pragma once

#include "Velmor/Math/FunctionsLibrary.h"

#include <bit>
#include <cstdint>

namespace Velmor::Audio::DSP::Filters::Detail
{

/** FunctionsLibrary::FromdB keyed on the bits of its argument. A straight automation ramp hands
    a module the same per-sample increment block after block; the same bits give the same power
    again, so the power is taken only when they change. */
class CCachedFromdB
{
public:
    double operator()(double dB) noexcept
    {
        const auto bits = std::bit_cast<std::uint64_t>(dB);
        if (!mValid || bits != mKey)
        {
            mValue = Math::FunctionsLibrary::FromdB(dB);
            mKey = bits;
            mValid = true;
        }
        return mValue;
    }

private:
    std::uint64_t mKey = 0;
    double mValue = 1.0;
    bool mValid = false;
};

} // namespace Velmor::Audio::DSP::Filters::Detail
