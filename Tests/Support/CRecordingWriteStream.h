/*
 * Flattens a serialization into text lines in the order of the writes, and can simulate a failing
 * write. The write methods turn their value into text and pass it to Record, which appends the
 * line and decides the answer. A nested object gets a stream of its own with a longer prefix,
 * appending to the same caller-owned vector, which must outlive them.
 */
#pragma once

#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <string>
#include <vector>

namespace Velmor::Testing
{

/** A write stream that records each write as "path=value" (nested objects as "name/..." and a
    line "name{}" for the object itself), and answers false for writes of one chosen name. */
class CRecordingWriteStream final : public Serialization::IWriteDataStream
{
public:
    explicit CRecordingWriteStream(std::vector<std::string>& lines, std::string prefix = {},
                                   std::string failingName = {})
        : mLines(lines), mPrefix(std::move(prefix)), mFailingName(std::move(failingName))
    {
    }

    bool WriteBool(const char* name, bool value) override { return Record(name, value ? "true" : "false"); }
    bool WriteInt(const char* name, int value) override { return Record(name, std::to_string(value)); }
    bool WriteInt64(const char* name, std::int64_t value) override { return Record(name, std::to_string(value)); }
    // std::to_string gives six decimals, so 0.5 is recorded as "0.500000" and 1e-7 as "0.000000".
    bool WriteFloat(const char* name, float value) override { return Record(name, std::to_string(value)); }
    bool WriteDouble(const char* name, double value) override { return Record(name, std::to_string(value)); }
    bool WriteString(const char* name, const char* value) override { return Record(name, value ? value : "(null)"); }
    bool WriteBinary(const char* name, const void*, std::uint64_t size) override
    {
        // Only the size is recorded, so different contents of equal length look the same.
        return Record(name, "bytes:" + std::to_string(size));
    }
    bool WriteObject(const char* name, const Serialization::ISerialize& source) override
    {
        // Recorded first, so "osc{}" comes before "osc/gain=0.500000". The contents are still
        // written when this answers false.
        const bool recorded = Record(std::string(name) + "{}", "");
        CRecordingWriteStream nested(mLines, mPrefix + name + "/", mFailingName);
        return source.SerializeTo(nested) && recorded;
    }
    const void* GetContext() const override { return nullptr; }

private:
    bool Record(const std::string& name, const std::string& value)
    {
        mLines.push_back(mPrefix + name + (value.empty() ? "" : "=" + value));
        // The line stays recorded even when the answer is false. The name is compared without its
        // prefix, so "gain" also fails inside "osc/".
        return name != mFailingName && name != mFailingName + "{}";
    }

    std::vector<std::string>& mLines;
    std::string mPrefix;
    std::string mFailingName;
};

} // namespace Velmor::Testing
