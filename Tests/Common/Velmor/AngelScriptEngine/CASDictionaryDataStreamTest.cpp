/*
 * Writes values into a script dictionary through the write stream and reads them back through the
 * read stream, checking both against the dictionary itself where the stored form matters. Covered
 * are numbers and texts, binary data kept as Base64 text, malformed Base64, and nested objects.
 * The fixture supplies an engine, a dictionary and fresh streams over them, and SNode is the
 * object that is serialized. Output variables are preset to odd values so that a failed read shows
 * whether it changed them.
 */
#include "ScriptTestSupport.h"

#include "Velmor/AngelScriptEngine/CASDictionaryReadDataStream.h"
#include "Velmor/AngelScriptEngine/CASDictionaryWriteDataStream.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

#include <angelscript/scriptdictionary.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Velmor::AngelScriptEngine
{
namespace
{
// A fresh script dictionary of an initialized engine, released with the fixture.
struct SDictionary : Testing::SEngine
{
    // The engine comes from the base class, which is constructed before this member, so it is
    // ready for use here.
    SDictionary() : dictionary(AngelScript::CScriptDictionary::Create(engine.GetScriptEngine())) {}
    // Runs before the base class is destroyed, so the dictionary is released while its engine
    // still exists.
    ~SDictionary() { dictionary->Release(); }
    CASDictionaryWriteDataStream Writer() { return {*engine.GetScriptEngine(), *dictionary}; }
    CASDictionaryReadDataStream Reader() { return {*engine.GetScriptEngine(), *dictionary}; }
    // The preset text remains when the name is missing, which keeps that case apart from a stored
    // empty text.
    std::string Stored(const char* name)
    {
        std::string text = "<none>";
        dictionary->Get(name, &text, engine.GetScriptEngine()->GetTypeIdByDecl("string"));
        return text;
    }
    AngelScript::CScriptDictionary* dictionary;
};

// Two values and, when given, a nested object of its own kind.
struct SNode final : Serialization::ISerialize, Serialization::IDeSerialize
{
    SNode(int n = 0, std::string t = {}, SNode* c = nullptr, bool fail = false) : number(n), text(std::move(t)), child(c), failWrite(fail) {}
    int number = 0;
    std::string text;
    SNode* child = nullptr;
    bool failWrite = false;
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        stream.WriteInt("number", number);
        stream.WriteString("text", text.c_str());
        if (child != nullptr && !stream.WriteObject("child", *child))
            return false;
        // The failure is reported after number and text have been written, so it exercises an
        // object that is already partly filled.
        return !failWrite;
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        char* read = nullptr;
        if (!stream.ReadInt("number", number) || !stream.ReadString("text", read))
            return false;
        // ReadString hands over a new[] buffer; it is copied before being freed.
        text = read;
        delete[] read;
        // A nested object is read only if the caller attached a node to receive it.
        return child == nullptr || stream.ReadObject("child", *child);
    }
};
} // namespace

TEST(CASDictionaryDataStream, NumbersAndTextsReadBackAsWrittenAndMissingNamesChangeNothing)
{
    SDictionary d;
    auto writer = d.Writer();
    EXPECT_TRUE(writer.WriteInt("int", -1));
    EXPECT_TRUE(writer.WriteInt64("int64", INT64_MIN));
    EXPECT_TRUE(writer.WriteBool("bool", true));
    EXPECT_TRUE(writer.WriteFloat("float", 0.1f));
    EXPECT_TRUE(writer.WriteDouble("double", 0.1));
    EXPECT_TRUE(writer.WriteString("text", "caf\xC3\xA9"));
    EXPECT_TRUE(writer.WriteString("text", "again")); // replaces

    const auto reader = d.Reader();
    int i = 0;
    std::int64_t wide = 0;
    bool b = false;
    float f = 0;
    double x = 0;
    EXPECT_TRUE(reader.ReadInt("int", i) && i == -1);
    // A value written as an int can also be read as a double.
    EXPECT_TRUE(reader.ReadDouble("int", x) && x == -1.0);
    EXPECT_TRUE(reader.ReadInt64("int64", wide) && wide == INT64_MIN);
    EXPECT_TRUE(reader.ReadBool("bool", b) && b);
    // Exact comparison is fine even if the value is held as a double, since widening a float and
    // narrowing it back loses nothing.
    EXPECT_TRUE(reader.ReadFloat("float", f) && f == 0.1f);
    EXPECT_TRUE(reader.ReadDouble("double", x) && x == 0.1);
    char* text = nullptr;
    ASSERT_TRUE(reader.ReadString("text", text));
    EXPECT_STREQ(text, "again");
    delete[] text;

    // Values other than the initial ones, so a failed read that wrote a zero or false would be
    // noticed.
    b = true;
    i = 7;
    f = 2;
    text = nullptr;
    EXPECT_FALSE(reader.ReadBool("missing", b));
    EXPECT_FALSE(reader.ReadInt("missing", i));
    EXPECT_FALSE(reader.ReadFloat("missing", f));
    EXPECT_FALSE(reader.ReadString("missing", text));
    EXPECT_TRUE(b && i == 7 && f == 2 && text == nullptr);
}

TEST(CASDictionaryDataStream, BinaryDataIsStandardBase64AndReadsBackInEveryForm)
{
    // The bits of FB FF 01 split into the six-bit groups 62, 63, 60 and 1, which encode as +/8B.
    // The first two use the characters in which standard Base64 differs from the URL-safe
    // alphabet.
    const std::uint8_t bytes[] = {0xFB, 0xFF, 0x01};
    const char* const encoded[] = {"", "+w==", "+/8=", "+/8B"};
    // Lengths 1, 2 and 3 cover two padding characters, one and none; length 0 must still read back
    // as present data.
    for (std::uint64_t count = 0; count <= 3; ++count)
    {
        SCOPED_TRACE(count);
        SDictionary d;
        auto writer = d.Writer();
        EXPECT_TRUE(writer.WriteBinary("data", bytes, count));
        EXPECT_EQ(d.Stored("data"), encoded[count]);

        const auto reader = d.Reader();
        void* data = nullptr;
        std::uint64_t size = 99;
        ASSERT_TRUE(reader.ReadBinary("data", data, size));
        ASSERT_EQ(size, count);
        EXPECT_EQ(std::memcmp(data, bytes, count), 0);
        delete[] static_cast<std::uint8_t*>(data);
        int narrowSize = 99;
        ASSERT_TRUE(reader.ReadBinary("data", data, narrowSize));
        EXPECT_EQ(narrowSize, static_cast<int>(count));
        delete[] static_cast<std::uint8_t*>(data);

        std::uint64_t needed = 0;
        // A null buffer asks only for the size needed.
        EXPECT_TRUE(reader.ReadBinaryInto("data", nullptr, needed));
        EXPECT_EQ(needed, count);
        std::uint8_t into[3] = {};
        // The size goes in as the buffer's capacity and comes out as the number of bytes written.
        std::uint64_t intoSize = sizeof into;
        EXPECT_TRUE(reader.ReadBinaryInto("data", into, intoSize));
        EXPECT_EQ(intoSize, count);
        EXPECT_EQ(std::memcmp(into, bytes, count), 0);
    }

    SDictionary d;
    EXPECT_TRUE(d.Writer().WriteBinary("data", bytes, 3));
    std::uint8_t small[2] = {7, 7};
    std::uint64_t size = sizeof small;
    // Three bytes do not fit into two: the call fails, reports the 3 it needs and leaves the first
    // byte alone.
    EXPECT_FALSE(d.Reader().ReadBinaryInto("data", small, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(small[0], 7);
}

TEST(CASDictionaryDataStream, TextThatIsNotBase64ReadsAsNoDataWithSizeZero)
{
    // In turn: a length that is not a multiple of four, a character outside the alphabet, padding
    // in the middle, and an embedded NUL. The last needs the explicit length 4, as the string
    // would otherwise end after "ab".
    for (const std::string text : {std::string("abc"), std::string("ab!="), std::string("a=bc"), std::string("ab\0=", 4)})
    {
        SCOPED_TRACE(text);
        SDictionary d;
        std::string stored = text;
        // Stored directly as a string, because WriteBinary would produce valid Base64.
        d.dictionary->Set("data", &stored, d.engine.GetScriptEngine()->GetTypeIdByDecl("string"));
        const auto reader = d.Reader();
        // A non-null start value proves that the failed read itself sets the pointer to null.
        void* data = reinterpret_cast<void*>(0x1);
        std::uint64_t size = 77;
        EXPECT_FALSE(reader.ReadBinary("data", data, size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        int narrowSize = 77;
        data = reinterpret_cast<void*>(0x1);
        EXPECT_FALSE(reader.ReadBinary("data", data, narrowSize));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(narrowSize, 0);
        std::uint8_t buffer[8];
        size = sizeof buffer;
        EXPECT_FALSE(reader.ReadBinaryInto("data", buffer, size));
        EXPECT_EQ(size, 0u);
    }
}

TEST(CASDictionaryDataStream, ObjectsNestAsDictionariesAndAFailedObjectLeavesNoValue)
{
    SDictionary d;
    SNode inner(2, "inner");
    SNode outer(1, "outer", &inner);
    EXPECT_TRUE(d.Writer().WriteObject("node", outer));
    // The nested object must be a real dictionary handle, so that scripts can cast it.
    EXPECT_EQ(d.dictionary->GetTypeId("node"), d.engine.GetScriptEngine()->GetTypeIdByDecl("dictionary@"));

    SNode readInner;
    // The receiving nodes are linked like the written ones; without readInner the child would be
    // skipped.
    SNode readOuter(0, {}, &readInner);
    EXPECT_TRUE(d.Reader().ReadObject("node", readOuter));
    EXPECT_EQ(readOuter.number, 1);
    EXPECT_EQ(readOuter.text, "outer");
    EXPECT_EQ(readInner.number, 2);
    EXPECT_EQ(readInner.text, "inner");
    EXPECT_FALSE(d.Reader().ReadObject("missing", readOuter));

    // This node writes its values and then returns false, and the name must still be absent
    // afterwards.
    SNode failing(0, {}, nullptr, true);
    EXPECT_FALSE(d.Writer().WriteObject("failed", failing));
    EXPECT_FALSE(d.dictionary->Exists("failed"));

    // A script reads what the stream wrote.
    EXPECT_TRUE(d.engine.GetScriptEngine()->RegisterGlobalProperty("dictionary@ saved", &d.dictionary) >= 0);
    // The script casts the stored handle and joins the text "outer" with the number 1.
    EXPECT_EQ(d.Text(R"(dictionary@ node = cast<dictionary>(saved["node"]); return string(node["text"]) + formatInt(int64(node["number"]));)"),
              "outer1")
        << d.log.All();
}
} // namespace Velmor::AngelScriptEngine
