#pragma once

#include "Velmor/Serialization/IReadWriteDataStream.h"

#include <cstdint>

namespace tinyxml2
{
class XMLElement;
}

namespace Velmor::Serialization
{

/** A data stream over one element of an XML document. Values are stored by the layout mode:
    attributes of the element (EMode::Attributes, what every stored document uses), child
    elements holding the text (Elements), or child elements named after the value kind with a
    "name" attribute (TypedElements). Nested objects are child elements.
    Numbers are written in the classic locale (booleans 1 and 0, floats with 11 and doubles with
    20 significant digits). A present value whose text does not parse reads as 0 and still counts
    as found; empty text leaves the target as it was.
    The element is borrowed from its document; a null element fails every read and write.
    A write that would nest elements deeper than kMaxElementDepth, or give an element more than
    kMaxAttributesPerElement attributes, fails and adds nothing, so that every document written
    reads back. */
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    enum EMode : int
    {
        Attributes = 0,
        Elements = 1,
        TypedElements = 2,
    };

    /** The deepest nesting of elements, the root counting as 1, that the parser reads back. */
    static constexpr int kMaxElementDepth = 98;
    /** The most attributes one element holds, written or read (CXmlDataObject refuses a document
        with more): the parser checks each new attribute against all before it, so the work of
        one element grows with the square of its attributes. */
    static constexpr int kMaxAttributesPerElement = 4096;

    CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode, const void* context, bool modeFlag);

    bool GetModeFlag() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    /** Binary values are Base64 text; text that is not valid Base64 fails the read. */
    bool ReadBinary(const char* name, void*& data, int& size) const override;
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override;
    bool ReadObject(const char* name, IDeSerialize& target) const override;
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override;
    const void* GetContext() const override;

    /** A value or a nested object of that name exists. */
    virtual bool HasValue(const char* name) const;

    bool WriteBool(const char* name, bool value) override;
    bool WriteInt(const char* name, int value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override;
    bool WriteObject(const char* name, const ISerialize& source) override;

    /** Removes the value and the first nested object of that name. */
    virtual bool RemoveValue(const char* name);
    virtual void RemoveAll();

    void SetContext(const void* context) { mContext = context; }
    int GetMode() const { return mMode; }

protected:
    tinyxml2::XMLElement* mElement;
    int mMode;
    const void* mContext;
    bool mModeFlag;

private:
    tinyxml2::XMLElement* FindChild(const char* name) const;
    bool CanNestChild() const;
    bool CanAddAttribute(const char* name) const;
    // The text of a value: found tells whether the value exists, text is null when it has none.
    bool FindText(const char* name, const char*& text) const;
    bool WriteText(const char* name, const char* kind, const char* text);
};

} // namespace Velmor::Serialization
