#pragma once

namespace Velmor::Audio
{

class CAudioData;

/** Decodes any audio file the system's decoder opens into separate 32-bit float channels, at
    sampleRate when it is above 0 (converted), else at the file's rate. A new object the caller
    owns, or null when the file cannot be decoded or has no frames. */
[[nodiscard]] CAudioData* ReadAudioFileWithPlatformDecoder(const char* path, double sampleRate);

} // namespace Velmor::Audio
