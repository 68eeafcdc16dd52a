#pragma once

#include <cstddef>
#include <vector>

namespace Velmor::Serialization
{
class IReadDataStream;
}

namespace Velmor::Audio::PluginHost
{

/** Hosted states (chunks, presets, pending states) are bounded like the product's own. */
inline constexpr std::size_t kMaxHostedStateBytes = std::size_t{64} << 20;

/** A stored binary value; found but above the bound, it is found and left empty (nothing is
    allocated for it). */
bool ReadBoundedBinary(const Serialization::IReadDataStream& stream, const char* name, std::vector<char>& bytes);

/** The whole regular file, when it holds at most maxBytes; false otherwise. */
bool ReadFileBytes(const char* path, std::size_t maxBytes, std::vector<char>& bytes);
/** Writes a temporary file in the target's folder and renames it over the target only when every
    byte reached the disk, so a failed save leaves the old file as it was. */
bool WriteFileReplacing(const char* path, const char* bytes, std::size_t size);

} // namespace Velmor::Audio::PluginHost
