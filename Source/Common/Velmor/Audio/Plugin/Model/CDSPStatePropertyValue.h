#pragma once

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <memory>

namespace Velmor::Audio::Plugin
{

/** A custom property value holding one XML document with the root "Root": a captured DSP
    internal state. Its document is reached as a write stream (non-const) or a read stream
    (const) through the two private type names below. Model thread. */
class CDSPStatePropertyValue final : public DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}";
    /** The document as an IWriteDataStream, asked on the non-const value. */
    static constexpr const char* WriteStreamId = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";
    /** The document as an IReadDataStream, asked on the const value. */
    static constexpr const char* ReadStreamId = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";

    CDSPStatePropertyValue();
    CDSPStatePropertyValue(const CDSPStatePropertyValue& other);
    CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;
    ~CDSPStatePropertyValue() override;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override;
    /** Never equal, so every assignment counts as a change. */
    bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
    const char* GetTypeId() const override { return ClassId; }
    /** "data": the document's text ("" when it cannot be printed). */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A missing "data" empties the document and fails; text that does not parse fails and
        keeps the document. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    Serialization::CXmlDataObject& GetDocument() noexcept { return *mDocument; }
    const Serialization::CXmlDataObject& GetDocument() const noexcept { return *mDocument; }

private:
    std::unique_ptr<Serialization::CXmlDataObject> mDocument;
};

} // namespace Velmor::Audio::Plugin
