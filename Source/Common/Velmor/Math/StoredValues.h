#pragma once

#include "Velmor/Serialization/IReadDataStream.h"

namespace Velmor::Math
{
/** Reads a double the way every function object reads its values: a present value replaces the
    current one; an absent one keeps it when the stream's mode flag is set (true), and otherwise
    falls back to fallback (false). */
inline bool ReadDoubleOrFallBack(const Serialization::IReadDataStream& stream, const char* name, double& value,
                                 double fallback)
{
    if (stream.ReadDouble(name, value))
        return true;
    if (stream.GetModeFlag())
        return true;
    value = fallback;
    return false;
}

/** The same for an int. */
inline bool ReadIntOrFallBack(const Serialization::IReadDataStream& stream, const char* name, int& value, int fallback)
{
    if (stream.ReadInt(name, value))
        return true;
    if (stream.GetModeFlag())
        return true;
    value = fallback;
    return false;
}
} // namespace Velmor::Math
