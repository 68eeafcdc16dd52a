/*
 * Serialises presets to .fxp and .fxb bytes and parses them back. Writing appends fields to one
 * growing buffer, leaves a zero where a record's size belongs and patches it once the record is
 * complete; a bank of regular programs nests complete program records, each with a size of its
 * own. Reading checks the magics and the version, then branches on the kind, and the helpers
 * compare a count or length with the bytes left before they resize anything. The stored size field
 * is not consulted on reading; record lengths follow from the counts.
 */
#include "Velmor/Audio/PluginHost/VSTHost/FXPresetFormat.h"

#include "Velmor/Audio/PluginHost/FileBytes.h"

#include "Platform/VST2/PresetFileFormat.h"

#include <cstring>

namespace Velmor::Audio::VSTHost
{

namespace Format = Platform::VST2::PresetFile;

namespace
{

// Appends the most significant byte first, whatever the machine's byte order: 0x01020304 goes out
// as 01 02 03 04.
void PutBE(std::vector<char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Overwrites four bytes that are already in the buffer; it doesn't grow it, so at + 4 must not
// exceed out.size().
void PatchBE(std::vector<char>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Declared ahead because IsMagic uses it before its definition.
std::int32_t GetBE(const char* bytes);

/** A magic in its usual order or with its four bytes reversed. */
bool IsMagic(const char* bytes, std::int32_t magic)
{
    const auto value = static_cast<std::uint32_t>(GetBE(bytes));
    const auto expected = static_cast<std::uint32_t>(magic);
    // The reversed order is accepted for magics only; the numbers in the same file are still read
    // as big-endian.
    return value == expected || value == __builtin_bswap32(expected);
}

// Returns a signed value, so a stored 0xFFFFFFFF comes back as -1; callers test counts and lengths
// for negatives before casting them to size_t. Four readable bytes are required.
std::int32_t GetBE(const char* bytes)
{
    std::uint32_t value = 0;
    // The cast to unsigned char matters where char is signed: a byte 0xFF would otherwise widen to
    // -1 and overwrite the bytes already gathered.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

// Writes the bit pattern of the float, not a converted number, so 1.0f becomes 3F 80 00 00 and
// GetFloat restores the identical value.
void PutFloat(std::vector<char>& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutBE(out, bits);
}

float GetFloat(const char* bytes)
{
    const auto bits = static_cast<std::uint32_t>(GetBE(bytes));
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Writes the whole fixed-size field whatever the name's length, because the offsets of the data
// behind it depend on that. Longer names are cut.
void PutName(std::vector<char>& out, const std::string& name)
{
    char field[Format::kProgramNameSize] = {};
    // Copying at most one byte less than the zeroed field keeps a terminating zero in it.
    std::memcpy(field, name.data(), std::min(name.size(), sizeof(field) - 1));
    out.insert(out.end(), field, field + sizeof(field));
}

// The length is bounded by the field, so a name that fills it without a terminating zero doesn't
// run into the data behind it.
std::string GetName(const char* bytes)
{
    return std::string(bytes, strnlen(bytes, Format::kProgramNameSize));
}

// The seven leading fields shared by the four kinds. The meaning of count depends on the kind:
// parameters for a regular program record, programs for a bank.
void PutHeader(std::vector<char>& out, std::int32_t fxMagic, const SFXPreset& preset, std::int32_t count)
{
    PutBE(out, static_cast<std::uint32_t>(Format::kChunkMagic));
    PutBE(out, 0); // patched with the size after this field
    PutBE(out, static_cast<std::uint32_t>(fxMagic));
    PutBE(out, static_cast<std::uint32_t>(preset.version));
    PutBE(out, static_cast<std::uint32_t>(preset.fxID));
    PutBE(out, static_cast<std::uint32_t>(preset.fxVersion));
    PutBE(out, static_cast<std::uint32_t>(count));
}

// Also used for the records inside a bank, so the size position is taken relative to where this
// record starts, not to the start of the buffer.
void PutProgram(std::vector<char>& out, const SFXPreset& preset, const SFXPreset::SProgram& program)
{
    const std::size_t start = out.size();
    PutHeader(out, Format::kFxProgramMagic, preset, static_cast<std::int32_t>(program.params.size()));
    PutName(out, program.name);
    for (float value : program.params)
        PutFloat(out, value);
    // The size leaves out the magic and the size field itself, 8 bytes together: a record of 60
    // bytes starting at 200 ends at 260 and stores 52.
    PatchBE(out, start + Format::kByteSizeOffset, static_cast<std::uint32_t>(out.size() - start - 8));
}

/** One regular program record at bytes[0 ... left). */
bool ReadProgram(const char* bytes, std::size_t left, SFXPreset::SProgram& program, std::size_t& used)
{
    // This comes first so that the fixed fields can be read and the subtraction from left below
    // can't wrap around.
    if (left < static_cast<std::size_t>(Format::kProgramParamsOffset) ||
        !IsMagic(bytes + Format::kChunkMagicOffset, Format::kChunkMagic) ||
        !IsMagic(bytes + Format::kFxMagicOffset, Format::kFxProgramMagic))
        return false;
    const std::int32_t count = GetBE(bytes + Format::kCountOffset);
    // Dividing the bytes left avoids overflow in count * 4. With 10 bytes behind the fixed part, a
    // count of 2 passes and 3 is refused.
    if (count < 0 || static_cast<std::size_t>(count) > (left - Format::kProgramParamsOffset) / 4)
        return false;
    program.name = GetName(bytes + Format::kProgramNameOffset);
    program.params.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        program.params[static_cast<std::size_t>(i)] = GetFloat(bytes + Format::kProgramParamsOffset + 4 * i);
    // Tells the bank loop where the next record begins; set only on success.
    used = static_cast<std::size_t>(Format::ProgramRecordSize(count));
    return true;
}

// Reads a four-byte length at sizeOffset and copies that many bytes from behind it. A length of 0
// gives an empty chunk, and bytes after the chunk are ignored.
bool ReadChunk(const char* bytes, std::size_t size, int sizeOffset, std::vector<char>& chunk)
{
    if (size < static_cast<std::size_t>(sizeOffset) + 4)
        return false;
    const std::int32_t length = GetBE(bytes + sizeOffset);
    const std::size_t left = size - static_cast<std::size_t>(sizeOffset) - 4;
    // The negative test must precede the casts, which would turn -1 into a huge size. The last
    // test caps the copy even when the file really holds that many bytes.
    if (length < 0 || static_cast<std::size_t>(length) > left ||
        static_cast<std::size_t>(length) > PluginHost::kMaxHostedStateBytes)
        return false;
    chunk.assign(bytes + sizeOffset + 4, bytes + sizeOffset + 4 + length);
    return true;
}

} // namespace

// Returns an empty buffer for a regular program preset without programs. Of several programs only
// the first is written unless bank is set.
std::vector<char> WriteFXPreset(const SFXPreset& preset)
{
    std::vector<char> out;
    if (!preset.bank)
    {
        if (preset.opaque)
        {
            PutHeader(out, Format::kFxChunkProgramMagic, preset, preset.numPrograms);
            PutName(out, preset.programName);
            PutBE(out, static_cast<std::uint32_t>(preset.chunk.size()));
            out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
            PatchBE(out, Format::kByteSizeOffset, static_cast<std::uint32_t>(out.size() - 8));
        }
        else if (!preset.programs.empty())
        {
            // PutProgram patches the size of its own record, which here is the whole file, so no
            // further patch is needed.
            PutProgram(out, preset, preset.programs.front());
        }
        return out;
    }
    // A regular bank takes its count from the records really written, so the header agrees with
    // them even if numPrograms differs; an opaque bank has only numPrograms to go by.
    const std::int32_t programs = preset.opaque ? preset.numPrograms : static_cast<std::int32_t>(preset.programs.size());
    PutHeader(out, preset.opaque ? Format::kFxChunkBankMagic : Format::kFxBankMagic, preset, programs);
    PutBE(out, static_cast<std::uint32_t>(preset.currentProgram));
    out.insert(out.end(), Format::kBankReservedSize, '\0');
    if (preset.opaque)
    {
        PutBE(out, static_cast<std::uint32_t>(preset.chunk.size()));
        out.insert(out.end(), preset.chunk.begin(), preset.chunk.end());
    }
    else
    {
        for (const SFXPreset::SProgram& program : preset.programs)
            PutProgram(out, preset, program);
    }
    // Comes last so that the size covers the chunk or all nested records.
    PatchBE(out, Format::kByteSizeOffset, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

// Fills the preset as it goes, so after false it may hold part of a file and must not be used.
bool ReadFXPreset(const char* bytes, std::size_t size, SFXPreset& preset)
{
    preset = SFXPreset{};
    if (bytes == nullptr || size < static_cast<std::size_t>(Format::kHeaderSize) ||
        !IsMagic(bytes + Format::kChunkMagicOffset, Format::kChunkMagic))
        return false;
    const char* magic = bytes + Format::kFxMagicOffset;
    preset.version = GetBE(bytes + Format::kVersionOffset);
    preset.fxID = GetBE(bytes + Format::kFxIDOffset);
    preset.fxVersion = GetBE(bytes + Format::kFxVersionOffset);
    // Kept aside until the kind is known: in a regular program file it counts parameters, and
    // ReadProgram reads it again itself.
    const std::int32_t count = GetBE(bytes + Format::kCountOffset);
    if (preset.version > 1)
        return false;
    if (IsMagic(magic, Format::kFxProgramMagic))
    {
        preset.programs.resize(1);
        std::size_t used = 0;
        return ReadProgram(bytes, size, preset.programs.front(), used);
    }
    if (IsMagic(magic, Format::kFxChunkProgramMagic))
    {
        preset.opaque = true;
        preset.numPrograms = count;
        if (size < static_cast<std::size_t>(Format::kProgramChunkSizeOffset))
            return false;
        preset.programName = GetName(bytes + Format::kProgramNameOffset);
        return ReadChunk(bytes, size, Format::kProgramChunkSizeOffset, preset.chunk);
    }
    if (!IsMagic(magic, Format::kFxBankMagic) && !IsMagic(magic, Format::kFxChunkBankMagic))
        return false;
    preset.bank = true;
    preset.numPrograms = count;
    if (size < static_cast<std::size_t>(Format::kBankProgramsOffset) || count < 0)
        return false;
    if (IsMagic(magic, Format::kFxChunkBankMagic))
    {
        preset.opaque = true;
        return ReadChunk(bytes, size, Format::kBankChunkSizeOffset, preset.chunk);
    }
    // Each record is checked against what is left of the file, not sized by the first one.
    std::size_t offset = Format::kBankProgramsOffset;
    // A record takes at least its fixed part, so a count that could not fit is refused before
    // resize allocates for it. The size test above keeps the subtraction from wrapping.
    if (static_cast<std::size_t>(count) > (size - offset) / Format::kProgramParamsOffset)
        return false;
    preset.programs.resize(static_cast<std::size_t>(count));
    for (SFXPreset::SProgram& program : preset.programs)
    {
        std::size_t used = 0;
        if (!ReadProgram(bytes + offset, size - offset, program, used))
            return false;
        offset += used;
    }
    return true;
}

} // namespace Velmor::Audio::VSTHost
