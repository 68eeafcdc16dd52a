#pragma once

#include <bit>

#include "Platform/VST3/VST3Types.h"

// Speaker arrangements: one bit per speaker; a bus's channels are its set bits in ascending order.
namespace Velmor::Platform::VST3::SpeakerArr
{

inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = 1ull << 19;
inline constexpr SpeakerArrangement kStereo = 0x3;
inline constexpr SpeakerArrangement k30Cine = 0x7;     // L R C
inline constexpr SpeakerArrangement k40Music = 0x33;   // L R Ls Rs (quadro)
inline constexpr SpeakerArrangement k50 = 0x37;        // L R C Ls Rs
inline constexpr SpeakerArrangement k51 = 0x3F;        // L R C Lfe Ls Rs
inline constexpr SpeakerArrangement k70Music = 0x637;  // L R C Ls Rs Sl Sr
inline constexpr SpeakerArrangement k71Music = 0x63F;  // L R C Lfe Ls Rs Sl Sr
inline constexpr SpeakerArrangement k90 = 0x2D037;     // 5.0.4
inline constexpr SpeakerArrangement k91 = 0x2D03F;     // 5.1.4
inline constexpr SpeakerArrangement k70_4 = 0x2D637;   // 7.0.4
inline constexpr SpeakerArrangement k71_4 = 0x2D63F;   // 7.1.4
inline constexpr SpeakerArrangement k130 = 0x2FE37;    // 13.0
inline constexpr SpeakerArrangement k131 = 0x2FE3F;    // 13.1
inline constexpr SpeakerArrangement k222 = 0x7307FFFF; // 22.2

constexpr int32 GetChannelCount(SpeakerArrangement arrangement) noexcept
{
    return std::popcount(arrangement);
}

/** The arrangement a bus of n channels announces: the common layout of each count from 3 to 14
    and 24 (cinema and music beds, with height for 9 to 14), otherwise the lowest n speaker bits;
    empty for 0 or fewer, the whole mask beyond 64. */
constexpr SpeakerArrangement GetSpeakerArrangementFromChannelCount(int32 channels) noexcept
{
    switch (channels)
    {
    case 1: return kMono;
    case 2: return kStereo;
    case 3: return k30Cine;
    case 4: return k40Music;
    case 5: return k50;
    case 6: return k51;
    case 7: return k70Music;
    case 8: return k71Music;
    case 9: return k90;
    case 10: return k91;
    case 11: return k70_4;
    case 12: return k71_4;
    case 13: return k130;
    case 14: return k131;
    case 24: return k222;
    default: break;
    }
    if (channels <= 0)
        return kEmpty;
    if (channels >= 64)
        return ~SpeakerArrangement{0};
    return (SpeakerArrangement{1} << channels) - 1;
}

} // namespace Velmor::Platform::VST3::SpeakerArr
