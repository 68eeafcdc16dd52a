/*
 * Tests a buffer that holds one value of one kind and gives it back as that kind only. Two helpers
 * carry much of the work: one writes a sample of a chosen kind, and the other tries the typed
 * reads and returns a bit mask of those that succeeded. Other tests cover nested objects, writing
 * the value into a stream under a name, and a stored form with the entries "type" and "value".
 * Text and byte reads hand over arrays that the caller frees with delete[].
 */
#include "Velmor/Serialization/Buffers/CDataBuffer.h"

#include "Support/CRecordingWriteStream.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace Velmor::Serialization;
using Velmor::Testing::CRecordingWriteStream;

namespace
{

// Writes one chosen kind into a buffer.
void WriteKind(CDataBuffer& buffer, int kind)
{
    // A kind without a sample, such as kDataNone, writes nothing and leaves the buffer as it was;
    // the round-trip test uses this to get an empty one.
    switch (kind)
    {
    case kDataBool: buffer.WriteBool(true); break;
    case kDataInt32: buffer.WriteInt(-7); break;
    case kDataFloat32: buffer.WriteFloat(1.5f); break;
    case kDataFloat64: buffer.WriteDouble(2.25); break;
    case kDataString: buffer.WriteString("text"); break;
    case kDataBytes: buffer.WriteBinary("\x01\x02\x03", 3); break;
    case kDataInt64: buffer.WriteInt64(std::int64_t(1) << 40); break;
    default: break;
    }
}

// Which of the reads succeed on a buffer, as one bit per kind.
int ReadableKinds(const CDataBuffer& buffer)
{
    // Bit number and kind are the same, so a buffer holding an Int32 must give exactly 1 <<
    // kDataInt32. Nested objects have no bit here.
    int kinds = 0;
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::int64_t l = 0;
    char* text = nullptr;
    void* data = nullptr;
    std::uint64_t size = 0;
    if (buffer.ReadBool(b))
        kinds |= 1 << kDataBool;
    if (buffer.ReadInt(i))
        kinds |= 1 << kDataInt32;
    if (buffer.ReadFloat(f))
        kinds |= 1 << kDataFloat32;
    if (buffer.ReadDouble(d))
        kinds |= 1 << kDataFloat64;
    if (buffer.ReadInt64(l))
        kinds |= 1 << kDataInt64;
    if (buffer.ReadString(text))
        kinds |= 1 << kDataString;
    // The pointer is still null when the read failed, and delete[] accepts null, so no check is
    // needed.
    delete[] text;
    if (buffer.ReadBinary(data, size))
        kinds |= 1 << kDataBytes;
    delete[] static_cast<std::uint8_t*>(data);
    return kinds;
}

// Writes one entry and then reports failure, so a test can see what a source that fails part way
// leaves behind.
class CFailingSource final : public ISerialize
{
public:
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        stream.WriteInt("written", 1);
        return false;
    }
};

class CIntSource final : public ISerialize
{
public:
    // Keeps the pointer and not the text, so the name must outlive the object; the tests pass
    // literals.
    CIntSource(const char* name, int value) : mName(name), mValue(value) {}
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt(mName, mValue); }

private:
    const char* mName;
    int mValue;
};

} // namespace

TEST(CDataBuffer, ReadsAValueOnlyAsTheKindItWasWrittenAs)
{
    for (int kind : {kDataBool, kDataInt32, kDataFloat32, kDataFloat64, kDataString, kDataBytes, kDataInt64})
    {
        SCOPED_TRACE(GetDataTypeName(kind));
        CDataBuffer buffer;
        WriteKind(buffer, kind);
        EXPECT_EQ(buffer.GetType(), kind);
        // Comparing the whole mask also shows that nothing is converted: a stored Int32 does not
        // read as Int64 or Float64.
        EXPECT_EQ(ReadableKinds(buffer), 1 << kind);
        // and over any other kind, the last write wins
        WriteKind(buffer, kind == kDataInt32 ? kDataFloat64 : kDataInt32);
        EXPECT_EQ(ReadableKinds(buffer), 1 << (kind == kDataInt32 ? kDataFloat64 : kDataInt32));
    }
    CDataBuffer empty;
    EXPECT_EQ(ReadableKinds(empty), 0);
    // A size given to the constructor does not give the buffer a kind.
    EXPECT_EQ(CDataBuffer(16).GetType(), kDataNone);
}

TEST(CDataBuffer, KeepsTextsBytesAndNullTexts)
{
    CDataBuffer buffer;
    EXPECT_TRUE(buffer.WriteString(nullptr));
    // Starts as a non-null dummy so that the null below must come from the read. It must not be
    // freed or followed.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(buffer.ReadString(text));
    EXPECT_EQ(text, nullptr);
    // Null text and empty text are different values: the buffer equals the first and not the
    // second.
    EXPECT_TRUE(buffer.Equals(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(buffer.Equals(""));

    buffer.WriteString("");
    ASSERT_TRUE(buffer.ReadString(text));
    EXPECT_STREQ(text, "");
    delete[] text;
    // The terminating zero is counted, so even empty text takes one byte.
    EXPECT_EQ(buffer.GetSize(), 1u);

    // The zeros at the start and the end would cut the data short if it were treated as text.
    const unsigned char bytes[] = {0, 255, 7, 0};
    buffer.WriteBinary(bytes, sizeof bytes);
    EXPECT_TRUE(buffer.Equals(bytes, sizeof bytes));
    EXPECT_FALSE(buffer.Equals(bytes, 3));
    std::uint64_t size = 0;
    // A null target asks for the size only. The size argument works both ways: it brings in the
    // room available and takes out the bytes needed.
    EXPECT_TRUE(buffer.ReadBinaryInto(nullptr, size));
    EXPECT_EQ(size, 4u);
    unsigned char small[2] = {9, 9};
    size = sizeof small;
    // Two bytes of room cannot hold four: the read fails, yet it still reports 4, so a caller
    // could allocate and try again.
    EXPECT_FALSE(buffer.ReadBinaryInto(small, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 9); // nothing written
    unsigned char large[8] = {};
    size = sizeof large;
    EXPECT_TRUE(buffer.ReadBinaryInto(large, size));
    // On success the size drops from the room given, 8, to the bytes copied, 4.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(large, bytes, 4), 0);
}

TEST(CDataBuffer, ComparesFloatsSoThatNaNEqualsEverything)
{
    CDataBuffer buffer;
    buffer.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    // This is the reverse of the language's ==, and it holds whether the NaN is the stored value
    // or the one asked about.
    EXPECT_TRUE(buffer.Equals(1.0f));
    EXPECT_TRUE(buffer.Equals(-INFINITY));
    buffer.WriteFloat(1.0f);
    EXPECT_TRUE(buffer.Equals(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(buffer.Equals(2.0f));
    EXPECT_FALSE(buffer.Equals(1.0)); // a double is another kind
    buffer.WriteInt(3);
    EXPECT_TRUE(buffer.Equals(3));
    // The argument's type selects the kind to compare with, so an Int64 of 3 does not equal a
    // stored Int32 of 3.
    EXPECT_FALSE(buffer.Equals(std::int64_t(3)));
}

TEST(CDataBuffer, NestedObjectsAreReusedAndPassOnTheSourcesResult)
{
    CDataBuffer buffer;
    // The source is a temporary. The buffer does not keep it but lets it write into a nested
    // object of the buffer's own.
    EXPECT_TRUE(buffer.WriteObject(CIntSource("a", 1)));
    CMemDataObject* nested = buffer.GetObject();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(buffer.WriteObject(CIntSource("b", 2)));
    EXPECT_EQ(buffer.GetObject(), nested); // written over, not emptied
    EXPECT_TRUE(nested->HasValue("a"));
    EXPECT_TRUE(nested->HasValue("b"));

    EXPECT_FALSE(buffer.WriteObject(CFailingSource()));
    // A failing source is not rolled back: what it wrote before it failed stays in the nested
    // object.
    EXPECT_TRUE(nested->HasValue("written"));
}

TEST(CDataBuffer, WritesItsValueIntoAnotherStream)
{
    const struct
    {
        int kind;
        const char* line;
    } cases[] = {{kDataInt32, "x=-7"}, {kDataString, "x=text"}, {kDataBytes, "x=bytes:3"}, {kDataBool, "x=true"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        CDataBuffer buffer;
        WriteKind(buffer, c.kind);
        std::vector<std::string> lines;
        CRecordingWriteStream stream(lines);
        EXPECT_TRUE(buffer.WriteTo(stream, "x"));
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    std::vector<std::string> lines;
    CRecordingWriteStream stream(lines);
    CDataBuffer none;
    // A buffer without a kind and one with null text both refuse and write no line. Zero bytes are
    // still a value, so the last case writes "x=bytes:0".
    EXPECT_FALSE(none.WriteTo(stream, "x"));
    CDataBuffer nullText;
    nullText.WriteString(nullptr);
    EXPECT_FALSE(nullText.WriteTo(stream, "x"));
    EXPECT_TRUE(lines.empty());
    CDataBuffer emptyBytes;
    emptyBytes.WriteBinary(nullptr, 0);
    EXPECT_TRUE(emptyBytes.WriteTo(stream, "x"));
    EXPECT_EQ(lines, std::vector<std::string>{"x=bytes:0"});
}

TEST(CDataBuffer, StoredFormRoundTripsEveryKind)
{
    for (int kind : {kDataNone, kDataBool, kDataInt32, kDataFloat32, kDataFloat64, kDataString, kDataBytes, kDataInt64})
    {
        SCOPED_TRACE(GetDataTypeName(kind));
        CDataBuffer original;
        WriteKind(original, kind);
        CMemDataObject stored;
        EXPECT_TRUE(original.SerializeTo(stored));
        char* typeName = nullptr;
        ASSERT_TRUE(stored.ReadString("type", typeName));
        EXPECT_STREQ(typeName, GetDataTypeName(kind));
        delete[] typeName;
        // An empty buffer stores the name of its kind but no value entry.
        EXPECT_EQ(stored.HasValue("value"), kind != kDataNone);

        CDataBuffer copy;
        // The copy starts with a value of its own, so anything left over would show. For kDataNone
        // in particular, reading has to clear the 99.
        copy.WriteInt(99);
        EXPECT_TRUE(copy.DeSerializeFrom(stored));
        EXPECT_EQ(copy.GetType(), kind);
        EXPECT_EQ(ReadableKinds(copy), kind == kDataNone ? 0 : 1 << kind);
        EXPECT_EQ(copy.GetSize(), original.GetSize());
    }
    // Objects are tested apart from the loop because neither helper deals with them.
    CDataBuffer object;
    object.WriteObject(CIntSource("n", 5));
    CMemDataObject stored;
    EXPECT_TRUE(object.SerializeTo(stored));
    CDataBuffer copy;
    EXPECT_TRUE(copy.DeSerializeFrom(stored));
    int n = 0;
    ASSERT_NE(copy.GetObject(), nullptr);
    EXPECT_TRUE(copy.GetObject()->ReadInt("n", n));
    EXPECT_EQ(n, 5);
}

TEST(CDataBuffer, ReadingABadStoredFormFails)
{
    // an unknown or absent kind name changes nothing
    for (const char* typeName : {"Text", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(typeName ? typeName : "(absent)");
        CMemDataObject stored;
        if (typeName)
            stored.WriteString("type", typeName);
        stored.WriteInt("value", 1);
        CDataBuffer buffer;
        buffer.WriteDouble(4.0);
        EXPECT_FALSE(buffer.DeSerializeFrom(stored));
        EXPECT_TRUE(buffer.Equals(4.0));
    }
    // a known kind whose value does not read empties the buffer
    CMemDataObject stored;
    // The kind name is valid but the value was stored as a double, so reading it as Int32 fails.
    // Unlike above, the old 4.0 is lost.
    stored.WriteString("type", "Int32");
    stored.WriteDouble("value", 1.0);
    CDataBuffer buffer;
    buffer.WriteDouble(4.0);
    EXPECT_FALSE(buffer.DeSerializeFrom(stored));
    EXPECT_EQ(buffer.GetType(), kDataNone);
}

TEST(CDataBuffer, APartialStreamKeepsWhatItDoesNotHold)
{
    CMemDataObject partial;
    // With this flag set, a missing entry means "keep what you have". Without it, a missing kind
    // name is an error, as the test above shows.
    partial.SetModeFlag(true);
    CDataBuffer buffer;
    buffer.WriteInt(3);
    EXPECT_TRUE(buffer.DeSerializeFrom(partial)); // neither kind nor value
    EXPECT_TRUE(buffer.Equals(3));
    // The stream has no kind name, so the value is read as the Int32 the buffer already holds, and
    // 3 becomes 8.
    partial.WriteInt("value", 8);
    EXPECT_TRUE(buffer.DeSerializeFrom(partial)); // the kind is kept, the value read
    EXPECT_TRUE(buffer.Equals(8));
    partial.RemoveAll();
    partial.WriteString("type", "Float64");
    // The 8 held so far is an Int32 and cannot serve as a Float64, so the read fails and empties
    // the buffer.
    EXPECT_FALSE(buffer.DeSerializeFrom(partial)); // another kind without its value
    EXPECT_EQ(buffer.GetType(), kDataNone);
}

TEST(CDataBuffer, IsCreatedByTheRegistryUnderItsOwnIdentifier)
{
    // Class and interface share this identifier. Lookup is case-sensitive, so the mixed case has
    // to stay exactly as written.
    const char* id = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    std::unique_ptr<CDataBuffer> buffer(static_cast<CDataBuffer*>(Velmor::Runtime::CreateObject(id, id)));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetType(), kDataNone);
    EXPECT_EQ(buffer->GetContext(), nullptr);
    EXPECT_STREQ(buffer->GetClassId(), id);
    EXPECT_EQ(Velmor::Runtime::CreateObject(id, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"), nullptr);
}
