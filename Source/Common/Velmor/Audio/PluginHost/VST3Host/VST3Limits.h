#pragma once

#include <cstdint>

namespace Velmor::Audio::VST3Host
{

// What a hosted VST3 plug-in may report, far above what real plug-ins report: the host loops
// over or allocates for each of these counts, so a plug-in reporting more is refused when it is
// created (and the counts are held to these bounds wherever they are read again later).

/** Classes of one factory. */
inline constexpr int kMaxClasses = 1 << 14;
/** Parameters of the controller. */
inline constexpr int kMaxParameters = 1 << 20;
/** Units, program lists, and programs of one list. */
inline constexpr int kMaxUnits = 1 << 16;
inline constexpr int kMaxProgramLists = 1 << 16;
inline constexpr int kMaxPrograms = 1 << 20;
/** Buses of one media type and direction, and channels of one audio bus. */
inline constexpr int kMaxBuses = 1024;
inline constexpr int kMaxBusChannels = 1024;
/** Latency in samples (87 s at 48 kHz). */
inline constexpr std::uint32_t kMaxLatencySamples = std::uint32_t{1} << 22;

} // namespace Velmor::Audio::VST3Host
