#pragma once

// Most stored data is read from XML documents: the harnesses take one from the rest of their
// input, and print and parse what they wrote to check that it reads back.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Velmor::Fuzz
{
/** Parses everything the reader has not taken into the document. */
inline bool ParseRest(CByteReader& reader, Serialization::CXmlDataObject& document)
{
    const std::string_view rest = reader.RestBytes();
    return document.Parse(rest.data(), static_cast<std::int64_t>(rest.size()));
}

/** The document printed, then parsed into a new one of that root and mode; a document that does
    not print or parse fails the harness. */
inline std::unique_ptr<Serialization::CXmlDataObject> Reparsed(const Serialization::CXmlDataObject& written,
                                                              const char* root, int mode, const char* harness)
{
    char* text = nullptr;
    if (!written.Print(text))
        Fail(harness, "a written document does not print");
    const std::unique_ptr<char[]> owned(text);
    auto readBack = std::make_unique<Serialization::CXmlDataObject>(root, mode);
    if (!readBack->Parse(text))
        Fail(harness, "a written document does not parse");
    return readBack;
}

/** A complete or partial flag, then the rest as the document "Root" read into memory values that
    carry the flag as their mode flag (the memory form carries it; the readers meet both). False
    when the rest does not parse or read. */
inline bool ReadMemDataInput(CByteReader& reader, Serialization::CMemDataObject& input)
{
    const bool partial = reader.Bool();
    Serialization::CXmlDataObject document("Root");
    if (!ParseRest(reader, document) || !input.DeSerializeFrom(document))
        return false;
    input.SetModeFlag(partial);
    return true;
}
} // namespace Velmor::Fuzz
