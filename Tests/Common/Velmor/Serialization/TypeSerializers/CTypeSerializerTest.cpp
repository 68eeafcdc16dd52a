/*
 * Checks what CTypeSerializer writes for an object, for no object and for one without a class
 * identifier, and how it reacts to failed writes. A recording stream turns each write into a text
 * line, so content and order can be compared.
 */
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"

#include "Support/CRecordingWriteStream.h"
#include "Velmor/Serialization/ITypeSerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

using namespace Velmor::Serialization;
using Velmor::Testing::CRecordingWriteStream;

namespace
{

class CTypedValue final : public ITypeSerializable
{
public:
    // Keeps the pointer without copying the text, and takes null or an empty text for the test of
    // missing identifiers.
    explicit CTypedValue(const char* typeId) : mTypeId(typeId) {}
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("value", 7); }
    bool DeSerializeFrom(const IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return mTypeId; }

private:
    const char* mTypeId;
};

const char* const ClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";

} // namespace

TEST(CTypeSerializer, WritesOnlyIsNullForNoObject)
{
    std::vector<std::string> lines;
    CRecordingWriteStream stream(lines);
    EXPECT_TRUE(CTypeSerializer(nullptr).SerializeTo(stream));
    EXPECT_EQ(lines, std::vector<std::string>{"isNull=true"});
}

TEST(CTypeSerializer, WritesTypeAndContentUnderTheEncodedName)
{
    const std::string contentName = CTypeSerializer::GetContentName(ClassId);
    // The encoding turns three bytes into four characters: "content" (7) and the identifier (38)
    // make 45 bytes, so 15 groups and 60 characters without padding.
    EXPECT_EQ(contentName.size(), 60u);
    EXPECT_EQ(contentName.rfind("Y29udGVudH", 0), 0u); // "content" then '{'
    EXPECT_EQ(contentName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._"),
              std::string::npos);

    CTypedValue value(ClassId);
    std::vector<std::string> lines;
    CRecordingWriteStream stream(lines);
    EXPECT_TRUE(CTypeSerializer(&value).SerializeTo(stream));
    // The line ending in "{}" marks the nested object itself; its value follows under the object's
    // name as a path.
    const std::vector<std::string> expected{"isNull=false", std::string("type=") + ClassId, contentName + "{}",
                                            contentName + "/value=7"};
    EXPECT_EQ(lines, expected);
}

TEST(CTypeSerializer, AnswersFalseForAnObjectWithoutClassIdentifier)
{
    // such a record could never be re-created, so it must not pass for a success
    for (const char* typeId : {static_cast<const char*>(nullptr), ""})
    {
        CTypedValue value(typeId);
        std::vector<std::string> lines;
        CRecordingWriteStream stream(lines);
        EXPECT_FALSE(CTypeSerializer(&value).SerializeTo(stream));
        // The null mark is written before the identifier is looked at, so it stays behind.
        EXPECT_EQ(lines, std::vector<std::string>{"isNull=false"});
    }
}

TEST(CTypeSerializer, StopsAtTheFirstFailedWrite)
{
    CTypedValue value(ClassId);
    // Must outlive the table below, which keeps a pointer to its characters.
    const std::string contentName = CTypeSerializer::GetContentName(ClassId);
    const struct
    {
        const char* failing;
        // Includes the failing write, which is recorded too. A failing content object gives 4, not
        // 3, because its value is still written inside it.
        size_t written;
    } cases[] = {{"isNull", 1}, {"type", 2}, {contentName.c_str(), 4}, {"value", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failing);
        std::vector<std::string> lines;
        CRecordingWriteStream stream(lines, {}, c.failing);
        EXPECT_FALSE(CTypeSerializer(&value).SerializeTo(stream));
        EXPECT_EQ(lines.size(), c.written); // what was written before stays
    }
}
