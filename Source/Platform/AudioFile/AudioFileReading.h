#pragma once

#include "Platform/AudioFile/SInterleavedAudio.h"

namespace Velmor::Platform::AudioFile
{

/** Reads a whole WAV file (RIFF, RF64 or Wave64) as 32-bit floats. False, with out left empty,
    when the file cannot be opened, is no WAV file, is shorter than its header says, or has no
    sample rate or channel. Integer samples are scaled to [-1, 1). */
[[nodiscard]] bool ReadWavFile(const char* path, SInterleavedAudio& out);

/** Reads a whole FLAC file as 32-bit floats; the same failures as ReadWavFile, and false when
    fewer samples decode than the stream announces. */
[[nodiscard]] bool ReadFlacFile(const char* path, SInterleavedAudio& out);

/** The same from an open descriptor of a regular file, read from its start; it stays open. */
[[nodiscard]] bool ReadWavFile(int fd, SInterleavedAudio& out);
[[nodiscard]] bool ReadFlacFile(int fd, SInterleavedAudio& out);

} // namespace Velmor::Platform::AudioFile
