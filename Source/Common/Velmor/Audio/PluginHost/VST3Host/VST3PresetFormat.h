#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::Audio::VST3Host
{

/** The bytes of a ".vstpreset" file: little-endian, a 48-byte header with the class as 32 hex
    digits, the chunks back to back, then the chunk list. */
struct SVST3Preset
{
    std::string classId; // 32 hex digits
    std::vector<char> componentState;
    std::vector<char> controllerState;
    bool hasControllerState = false;
};

/** The 32 upper-case hex digits of a 16-byte class identifier, bytes in memory order. */
std::string ClassIdToString(const char* classId16);
/** Reads 32 hex digits of either case; false for anything else. */
bool ClassIdFromString(const std::string& text, char* classId16);

std::vector<char> WriteVST3Preset(const SVST3Preset& preset);
/** False for anything not a whole, consistent preset: every offset and size is checked against
    the bytes present, and at most 128 list entries are read. */
bool ReadVST3Preset(const char* bytes, std::size_t size, SVST3Preset& preset);

} // namespace Velmor::Audio::VST3Host
