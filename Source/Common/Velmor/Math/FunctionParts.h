#pragma once

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

namespace Velmor::Math
{
/** Reads the typed record name into part (never null), a part of a function object whose parts
    are all owned or all borrowed (owned). An owned part is read in place when the stored class is
    its own. A part that cannot be read gets makeDefault() unless the stream's mode flag keeps
    it; a null record keeps it. Afterwards the part is owned whatever the result: a kept borrowed
    part becomes a copy. True when the record was read. */
template <class I, class MakeDefault>
[[nodiscard]] bool ReadOwnedPart(const Serialization::IReadDataStream& stream, const char* name, I*& part, bool owned,
                                 MakeDefault makeDefault)
{
    Serialization::TRuntimeDeSerializer<I> reader;
    if (owned)
        reader.Set(part);
    const bool read = stream.ReadObject(name, reader);
    if (!read && !stream.GetModeFlag())
        reader.Set(makeDefault());
    I* slot = reader.Get();
    if (slot == nullptr)
    {
        if (!owned)
            part = part->Clone();
        return read;
    }
    if (owned && slot != part)
        delete part;
    part = slot;
    return read;
}
} // namespace Velmor::Math
