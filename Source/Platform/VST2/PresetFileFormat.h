#pragma once

#include "Platform/VST2/AEffect.h"

// The .fxp (program) and .fxb (bank) records: 32-bit big-endian integers and floats, names in fixed
// zero-terminated fields, every kind behind one 28-byte header.
namespace Velmor::Platform::VST2::PresetFile
{

inline constexpr VstInt32 kChunkMagic = MakeFourCC('C', 'c', 'n', 'K');
inline constexpr VstInt32 kFxProgramMagic = MakeFourCC('F', 'x', 'C', 'k');
inline constexpr VstInt32 kFxChunkProgramMagic = MakeFourCC('F', 'P', 'C', 'h');
inline constexpr VstInt32 kFxBankMagic = MakeFourCC('F', 'x', 'B', 'k');
inline constexpr VstInt32 kFxChunkBankMagic = MakeFourCC('F', 'B', 'C', 'h');

// Header, all kinds.
inline constexpr int kChunkMagicOffset = 0;
inline constexpr int kByteSizeOffset = 4;
inline constexpr int kFxMagicOffset = 8;
inline constexpr int kVersionOffset = 12;
inline constexpr int kFxIDOffset = 16;
inline constexpr int kFxVersionOffset = 20;
inline constexpr int kCountOffset = 24; // parameters of a program, programs of a bank
inline constexpr int kHeaderSize = 28;

// Programs: the name, then either the parameters or the chunk size and bytes.
inline constexpr int kProgramNameOffset = 28;
inline constexpr int kProgramNameSize = 28;
inline constexpr int kProgramParamsOffset = 56;
inline constexpr int kProgramChunkSizeOffset = 56;
inline constexpr int kProgramChunkOffset = 60;

// Banks: the current program (version 2), 124 reserved bytes, then programs or the chunk.
inline constexpr int kBankCurrentProgramOffset = 28;
inline constexpr int kBankReservedSize = 124;
inline constexpr int kBankProgramsOffset = 156;
inline constexpr int kBankChunkSizeOffset = 156;
inline constexpr int kBankChunkOffset = 160;

static_assert(kProgramNameOffset + kProgramNameSize == kProgramParamsOffset);
static_assert(kBankCurrentProgramOffset + 4 + kBankReservedSize == kBankProgramsOffset);

/** Size of one regular program record, header included. */
constexpr long long ProgramRecordSize(long long numParams)
{
    return kProgramParamsOffset + 4 * numParams;
}

} // namespace Velmor::Platform::VST2::PresetFile
