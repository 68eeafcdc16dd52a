/*
 * Compares two in-memory data objects and turns the first mismatch into a readable text that
 * carries its path. ExpectSameData starts at the object overload of DescribeDifference, which
 * compares the name lists and then hands each pair of values to the buffer overload; that one
 * calls back for nested objects, so the two recurse down the tree together. An empty string means
 * equal at every level, and the first non-empty one returns up the chain until Fail aborts with
 * it.
 */
#pragma once

#include "Support/FuzzHarness.h"
#include "Velmor/Serialization/Buffers/CDataBuffer.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Buffers/DataBufferTypes.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Velmor::Fuzz
{
/** Floats are equal when both are NaN or their bits agree (so 0 and -0 differ). */
template <class F>
bool AreSameFloats(F a, F b) noexcept
{
    // Two NaNs are equal whatever their payload bits, which the byte comparison below would tell
    // apart.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof(F)) == 0;
}

// Declared ahead because the buffer overload calls it before its definition. The default path may
// stand only here, not again on the definition.
std::string DescribeDifference(const Serialization::CMemDataObject& a, const Serialization::CMemDataObject& b,
                               const std::string& path = "");

/** Empty when both buffers hold the same kind and value, else where and how they differ. */
inline std::string DescribeDifference(const Serialization::CDataBuffer& a, const Serialization::CDataBuffer& b,
                                      const std::string& path)
{
    using namespace Serialization;
    // The kinds must agree before the switch, which reads both buffers as a's kind. An Int32 5
    // that comes back as an Int64 5 is therefore a difference.
    if (a.GetType() != b.GetType())
        return path + ": kind " + std::to_string(a.GetType()) + " became " + std::to_string(b.GetType());
    bool same = true;
    switch (a.GetType())
    {
    case kDataObject:
        // Two null objects are equal, a null and a real one are not. The slash builds the path:
        // "first" inside "curve" is reported as "curve/first".
        if (a.GetObject() == nullptr || b.GetObject() == nullptr)
            same = a.GetObject() == b.GetObject();
        else
            return DescribeDifference(*a.GetObject(), *b.GetObject(), path + "/");
        break;
    case kDataBool:
    {
        bool x = false, y = false;
        // The read results are compared with each other, not required to be true. The starting
        // values keep x and y defined if a read fails without writing.
        same = a.ReadBool(x) == b.ReadBool(y) && x == y;
        break;
    }
    case kDataInt32:
    {
        int x = 0, y = 0;
        same = a.ReadInt(x) == b.ReadInt(y) && x == y;
        break;
    }
    case kDataInt64:
    {
        std::int64_t x = 0, y = 0;
        same = a.ReadInt64(x) == b.ReadInt64(y) && x == y;
        break;
    }
    case kDataFloat32:
    {
        float x = 0, y = 0;
        same = a.ReadFloat(x) == b.ReadFloat(y) && AreSameFloats(x, y);
        break;
    }
    case kDataFloat64:
    {
        double x = 0, y = 0;
        same = a.ReadDouble(x) == b.ReadDouble(y) && AreSameFloats(x, y);
        break;
    }
    case kDataString:
    {
        char* x = nullptr;
        char* y = nullptr;
        const bool readA = a.ReadString(x);
        const bool readB = b.ReadString(y);
        // The arrays read belong to the caller, so both get an owner before any return; x and y
        // stay usable for the message.
        const std::unique_ptr<char[]> ownX(x), ownY(y);
        // Null and empty text differ here. The middle test makes strcmp run on two real strings
        // only.
        same = readA == readB && (x == nullptr) == (y == nullptr) && (x == nullptr || std::strcmp(x, y) == 0);
        if (!same)
            return path + ": text \"" + (x ? x : "(null)") + "\" became \"" + (y ? y : "(null)") + "\"";
        break;
    }
    case kDataBytes:
    {
        void* x = nullptr;
        void* y = nullptr;
        std::uint64_t sizeX = 0, sizeY = 0;
        const bool readA = a.ReadBinary(x, sizeX);
        const bool readB = b.ReadBinary(y, sizeY);
        const std::unique_ptr<std::uint8_t[]> ownX(static_cast<std::uint8_t*>(x)), ownY(static_cast<std::uint8_t*>(y));
        // Equal sizes come first, so one length fits both blocks, and empty blocks never reach
        // memcmp with a null pointer.
        same = readA == readB && sizeX == sizeY && (sizeX == 0 || std::memcmp(x, y, sizeX) == 0);
        break;
    }
    default: break;
    }
    return same ? std::string() : path + ": value of kind " + std::to_string(a.GetType()) + " changed";
}

/** Empty when both objects hold the same names with the same values, nested objects included. */
inline std::string DescribeDifference(const Serialization::CMemDataObject& a, const Serialization::CMemDataObject& b,
                                      const std::string& path)
{
    const auto namesA = a.GetSortedNames();
    const auto namesB = b.GetSortedNames();
    // Passing this test means b holds every name in namesA, which the dereferenced GetBuffer
    // results below rely on.
    if (namesA != namesB)
    {
        std::string text = path + ": names {";
        for (const auto& name : namesA)
            text += " \"" + name + "\"";
        text += " } became {";
        for (const auto& name : namesB)
            text += " \"" + name + "\"";
        return text + " }";
    }
    for (const auto& name : namesA)
    {
        std::string difference =
            DescribeDifference(*a.GetBuffer(name.c_str()), *b.GetBuffer(name.c_str()), path + name);
        if (!difference.empty())
            return difference;
    }
    return {};
}

/** Ends the run of the harness when the two objects differ, naming what was compared. */
inline void ExpectSameData(const char* harness, const Serialization::CMemDataObject& expected,
                           const Serialization::CMemDataObject& actual, const char* what)
{
    const std::string difference = DescribeDifference(expected, actual);
    if (!difference.empty())
        Fail(harness, (std::string(what) + " " + difference).c_str());
}
} // namespace Velmor::Fuzz
