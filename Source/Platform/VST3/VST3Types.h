#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Scalar types, result codes and interface identifiers of the VST3 binary interface on Linux
// x86-64. The names follow the format's own so that code reads like what hosts document.
namespace Velmor::Platform::VST3
{

using int8 = char;
using uint8 = unsigned char;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using CString = const char8*;
using TUID = char[16];
using String128 = TChar[128];

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using ParamID = uint32;
using ParamValue = double;
using CtrlNumber = int16;
using TQuarterNotes = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;

// Result codes as Linux and macOS define them (not the COM values of Windows).
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

/** The 16 bytes of an interface or class identifier, kept as an array so that it can be a
    compile-time constant; data() is what the interface methods take. */
using InterfaceId = std::array<char, 16>;

/** On Linux the four 32-bit words of an identifier are stored most significant byte first, so
    the bytes read like the 32 hex digits of the words in order. */
constexpr InterfaceId MakeInterfaceId(uint32 l1, uint32 l2, uint32 l3, uint32 l4) noexcept
{
    InterfaceId id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id[static_cast<std::size_t>(w * 4 + b)] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFFu);
    return id;
}

/** Identifiers are compared as all 16 bytes. */
inline bool IsSameId(const char* a, const char* b) noexcept
{
    return a != nullptr && b != nullptr && std::memcmp(a, b, 16) == 0;
}

inline bool IsSameId(const char* a, const InterfaceId& b) noexcept
{
    return IsSameId(a, b.data());
}

} // namespace Velmor::Platform::VST3
