#pragma once

#include "Velmor/Serialization/IReadWriteDataStream.h"

#include <cstdint>
#include <string>

namespace Velmor::Serialization
{

class CIniDocument;

/** A data stream over one section of an INI document: every value is a key of the section,
    and a nested object named N is the section "<this section>/N". Section and key names are
    compared without regard to case. Text is stored XML-escaped so that it stays on one line.
    The stream carries no context and its mode flag is always false.
    The document is borrowed and must outlive the stream; neither is thread-safe. */
class CIniBaseDataObject : public virtual IReadWriteDataStream
{
public:
    /** A stream over the section parentSection + "/" + valueName, or valueName alone when
        parentSection is empty. Making the stream changes nothing in the document. */
    CIniBaseDataObject(const char* parentSection, const char* valueName, CIniDocument& document);
    ~CIniBaseDataObject() override;

    CIniBaseDataObject(const CIniBaseDataObject&) = delete;
    CIniBaseDataObject& operator=(const CIniBaseDataObject&) = delete;

    bool GetModeFlag() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    /** Sets value to null first; a present key gives a new[] copy of its text ("" for an
        empty value), an absent one false. */
    bool ReadString(const char* name, char*& value) const override;
    /** Binary values are Base64 text; text that is not valid Base64 fails the read. */
    bool ReadBinary(const char* name, void*& data, int& size) const override;
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override;
    /** False, with the target not called, unless the nested section exists. */
    bool ReadObject(const char* name, IDeSerialize& target) const override;
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override;
    const void* GetContext() const override;

    /** A key or a nested section of that name exists. */
    virtual bool HasValue(const char* name) const;

    bool WriteBool(const char* name, bool value) override;
    bool WriteInt(const char* name, int value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteDouble(const char* name, double value) override;
    /** An empty or null text is stored as an empty value and reads back as "". */
    bool WriteString(const char* name, const char* value) override;
    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override;
    /** Replaces whatever N held with a fresh section; a source that writes nothing leaves no
        section behind. */
    bool WriteObject(const char* name, const ISerialize& source) override;

    /** Removes the key N and the nested object N with everything nested below it. */
    virtual bool RemoveValue(const char* name);
    /** Removes this object's section, everything nested below it, and a key of this
        object's name in the parent section. */
    virtual void RemoveAll();

protected:
    const std::string& GetSection() const { return mSection; }
    CIniDocument& GetDocument() const { return mDocument; }

private:
    std::string NestedSection(const char* name) const;
    /** The raw text of key N of this section, or null. */
    const char* FindKey(const char* name) const;
    /** The unescaped text of key N (new[]; "" for an empty value), or null when absent. */
    char* ReadText(const char* name) const;
    bool SetKey(const char* name, const char* text);
    void RemoveSectionTree(const std::string& section);
    /** The section holds no key and has no section below it. */
    bool IsEmptySection(const std::string& section) const;

    std::string mValueName;
    std::string mParentSection;
    std::string mSection;
    CIniDocument& mDocument;
};

} // namespace Velmor::Serialization
