#pragma once

#include "Support/CMemoryDataStream.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <memory>

namespace Velmor::Math::Testing
{
/** Stores object as a typed record and re-creates it through the class registry. */
template <class I>
std::unique_ptr<I> RoundTrip(const I& object)
{
    ::Velmor::Testing::CMemoryDataStream stream;
    if (!stream.WriteObject("record", Serialization::CTypeSerializer(&object)))
        return nullptr;
    Serialization::TRuntimeDeSerializer<I> reader;
    if (!stream.ReadObject("record", reader))
        return nullptr;
    return std::unique_ptr<I>(reader.Get());
}

/** The same through an XML document, as presets store objects. */
template <class I>
std::unique_ptr<I> XmlRoundTrip(const I& object)
{
    Serialization::CXmlDataObject stream("Preset");
    if (!stream.WriteObject("record", Serialization::CTypeSerializer(&object)))
        return nullptr;
    Serialization::TRuntimeDeSerializer<I> reader;
    if (!stream.ReadObject("record", reader))
        return nullptr;
    return std::unique_ptr<I>(reader.Get());
}
} // namespace Velmor::Math::Testing
