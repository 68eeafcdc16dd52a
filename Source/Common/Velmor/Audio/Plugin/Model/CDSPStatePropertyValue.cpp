/*
 * Keeps a captured state as an XML document and stores it as one text entry. Callers fill or read
 * the document through the streams QueryInterface returns, while SerializeTo prints it to text and
 * DeSerializeFrom parses it back. The document pointer is never null: both constructors make one
 * and loading only swaps in another.
 */
#include "Velmor/Audio/Plugin/Model/CDSPStatePropertyValue.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>

namespace Velmor::Audio::Plugin
{

namespace
{
constexpr const char* kRootName = "Root";
constexpr const char* kDataKey = "data";

bool IsId(const char* id, const char* expected) noexcept
{
    // Compares the characters, not the pointers, so an equal id stored elsewhere matches.
    return id != nullptr && std::strcmp(id, expected) == 0;
}
} // namespace

CDSPStatePropertyValue::CDSPStatePropertyValue() : mDocument(std::make_unique<Serialization::CXmlDataObject>(kRootName))
{
}

// Copies the document itself, so a clone does not change when a later capture writes into the
// original.
CDSPStatePropertyValue::CDSPStatePropertyValue(const CDSPStatePropertyValue& other)
    : mDocument(std::make_unique<Serialization::CXmlDataObject>(*other.mDocument))
{
}

CDSPStatePropertyValue::~CDSPStatePropertyValue() = default;

void* CDSPStatePropertyValue::QueryInterface(const char* interfaceId)
{
    // Casts to the stream interface before the void conversion, because callers cast the void
    // pointer straight back to that type and a base may sit at another address.
    if (IsId(interfaceId, WriteStreamId))
        return static_cast<Serialization::IWriteDataStream*>(mDocument.get());
    return nullptr;
}

const void* CDSPStatePropertyValue::QueryInterface(const char* interfaceId) const
{
    if (IsId(interfaceId, ReadStreamId))
        return static_cast<const Serialization::IReadDataStream*>(mDocument.get());
    return nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CDSPStatePropertyValue::Clone() const
{
    return new CDSPStatePropertyValue(*this);
}

bool CDSPStatePropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    char* text = nullptr;
    if (!mDocument->Print(text))
        return stream.WriteString(kDataKey, "");
    // The printed text is a new[] buffer owned here, so it is freed before the write's result is
    // returned.
    const bool written = stream.WriteString(kDataKey, text);
    delete[] text;
    return written;
}

bool CDSPStatePropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    if (!stream.ReadString(kDataKey, text))
    {
        mDocument->RemoveAll();
        return false;
    }
    // Parse into a new document so that text that does not parse keeps the current one.
    auto parsed = std::make_unique<Serialization::CXmlDataObject>(kRootName);
    const bool ok = parsed->Parse(text);
    delete[] text;
    if (!ok)
        return false;
    // Frees the old document, so stream pointers obtained earlier from QueryInterface are no
    // longer valid.
    mDocument = std::move(parsed);
    return true;
}

namespace
{
[[maybe_unused]] const bool kRegistered =
    Runtime::RegisterClass<CDSPStatePropertyValue, DataModel::Objects::IDynamicPropertyValue>();
} // namespace

} // namespace Velmor::Audio::Plugin
