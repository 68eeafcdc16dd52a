#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::Audio::VSTHost
{

/** One .fxp program or .fxb bank as read or to be written: either parameter values per program
    or one opaque chunk. Big-endian on disk. */
struct SFXPreset
{
    struct SProgram
    {
        std::string name;
        std::vector<float> params;
    };

    bool bank = false;
    bool opaque = false;
    std::int32_t version = 1;
    std::int32_t fxID = 0;
    std::int32_t fxVersion = 0;
    std::int32_t currentProgram = 0;
    std::int32_t numPrograms = 0;
    std::vector<SProgram> programs; // regular kinds: one for a program file, numPrograms for a bank
    std::string programName;        // opaque program
    std::vector<char> chunk;        // opaque kinds
};

std::vector<char> WriteFXPreset(const SFXPreset& preset);
/** False for anything not a whole, consistent file of the four kinds: every count and size is
    checked against the bytes left before anything is allocated for it. */
bool ReadFXPreset(const char* bytes, std::size_t size, SFXPreset& preset);

} // namespace Velmor::Audio::VSTHost
