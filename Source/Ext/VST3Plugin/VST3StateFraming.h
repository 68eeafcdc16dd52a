#pragma once

#include "Platform/VST3/VST3Types.h"

// The plug-in state in the host's byte stream: a signed 32-bit length n in the machine's byte
// order, then n bytes of XML text ending with a zero byte. Host's main thread.

namespace Velmor::Audio::Plugin
{
class IPluginStateSerializer;
}

namespace Velmor::Platform::VST3
{
class IBStream;
}

namespace VelmorExt::VST3Plugin
{

/** The largest text length n (zero byte included) written or accepted. */
inline constexpr Velmor::Platform::VST3::int32 kMaxStateBytes = 64 * 1024 * 1024;

/** Writes the state document (root "Preset"). kInvalidArgument for a null stream; kResultFalse
    when the state cannot be written or printed, is too long, or the stream takes fewer bytes
    than given; the stream's own result when it refuses a write. */
[[nodiscard]] Velmor::Platform::VST3::tresult WriteVST3State(Velmor::Platform::VST3::IBStream* stream,
                                                             Velmor::Audio::Plugin::IPluginStateSerializer& state);

/** Reads a block written by WriteVST3State and hands its document to the state. kInvalidArgument,
    the state untouched, for a null stream, a length outside 1 ... kMaxStateBytes, fewer bytes than
    the length, text that is not XML or a root other than "Preset"; kInvalidArgument too when the
    state refuses the document (what it read stays). */
[[nodiscard]] Velmor::Platform::VST3::tresult ReadVST3State(Velmor::Platform::VST3::IBStream* stream,
                                                            Velmor::Audio::Plugin::IPluginStateSerializer& state);

} // namespace VelmorExt::VST3Plugin
