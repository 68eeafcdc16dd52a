#pragma once

#include "Platform/VST2/AEffect.h"

#include <string>

namespace Velmor::Audio::VSTHost
{

/** What a hosted VST 2 plug-in may report, far above any real plug-in: a plug-in past one of them
    is refused when it is created, before anything is allocated or looped over for it. */
inline constexpr int kMaxVSTParams = 65536;
inline constexpr int kMaxVSTPrograms = 65536;
/** Inputs and outputs each. */
inline constexpr int kMaxVSTChannels = 256;
/** Latency in samples (initialDelay): about 22 s at 48 kHz. */
inline constexpr int kMaxVSTLatency = 1 << 20;

/** Empty when every count of the plug-in is inside its bound, else a message naming the count. */
std::string CheckVSTCounts(const Platform::VST2::AEffect& effect);

/** The plug-in's counts as the host uses them: negative as 0, beyond the bound as the bound. */
int BoundedParamsCount(const Platform::VST2::AEffect& effect) noexcept;
int BoundedProgramsCount(const Platform::VST2::AEffect& effect) noexcept;
int BoundedInputsCount(const Platform::VST2::AEffect& effect) noexcept;
int BoundedOutputsCount(const Platform::VST2::AEffect& effect) noexcept;
int BoundedLatency(const Platform::VST2::AEffect& effect) noexcept;

} // namespace Velmor::Audio::VSTHost
