/*
 * Exercises an XML document used as a data stream: values and nested objects are written by name,
 * printed or saved, then parsed or loaded and read back. Three layouts are covered: values as
 * attributes, as child elements named after the value, and as elements named after the type with
 * the value's name in an attribute. The tests pin down exact output text, what a failed read
 * leaves behind, and the bounds on depth and attributes that writer and reader must agree on. Each
 * test builds its own objects, and those that need a file make a temporary one and remove it.
 */
#include "Common/Velmor/Serialization/CNestedRecord.h"
#include "Common/Velmor/Serialization/CTestRecord.h"

#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace Velmor::Serialization;

namespace
{

// Starts the printed text of a document built from scratch. A document parsed from text without a
// declaration prints without one, as the "<R/>" check below shows.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string Printed(const CXmlDataObject& object)
{
    // Print hands over a buffer that has to be released with delete[]. The null check keeps a
    // failed print from constructing a string from a null pointer.
    char* text = nullptr;
    EXPECT_TRUE(object.Print(text));
    std::string result(text != nullptr ? text : "<null>");
    delete[] text;
    return result;
}

std::string StringValue(const IReadDataStream& stream, const char* name)
{
    char* text = nullptr;
    // The marker keeps an absent value apart from one that is present but empty, which gives "".
    if (!stream.ReadString(name, text))
        return "<absent>";
    std::string result(text);
    delete[] text;
    return result;
}

CXmlDataObject Parsed(const std::string& xml)
{
    // The name "Root" does not survive parsing, since the parsed document brings its own root
    // element. EXPECT is used because the ASSERT macros need a function that returns void.
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    EXPECT_TRUE(object.Parse(xml.c_str())) << xml;
    return object;
}

// Writes a version, a name and a nested list, as the plug-in state does.
struct CPresetLike : ISerialize
{
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const std::list<double> params = {0.5, 1.0};
        bool ok = stream.WriteInt("version", 4);
        // The write stands to the left of && so that it runs even after an earlier one failed;
        // with ok first, a failure would skip the remaining writes.
        ok = stream.WriteString("name", "Lead") && ok;
        // The prefix "p" names the list's entries: two numbers become pCount="2", p0="0.5" and
        // p1="1".
        return stream.WriteObject("params", TStdContainerSerializer<std::list<double>>(params, "p")) && ok;
    }
};

} // namespace

TEST(CXmlDataObject, WritesValuesAsAttributesAndNestedObjectsAsChildren)
{
    CXmlDataObject preset("Preset", CXmlDataObject::Attributes);
    ASSERT_TRUE(CPresetLike().SerializeTo(preset));
    EXPECT_EQ(Printed(preset),
              std::string(kDeclaration) +
                  "<Preset version=\"4\" name=\"Lead\"><params pCount=\"2\" p0=\"0.5\" p1=\"1\"/></Preset>");

    CXmlDataObject empty("Root", CXmlDataObject::Attributes);
    EXPECT_EQ(Printed(empty), std::string(kDeclaration) + "<Root/>");
}

TEST(CXmlDataObject, NumbersUseTheClassicFormsWithFixedPrecision)
{
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    const struct
    {
        const char* name;
        // The closure runs in the loop below, not while the table is built, so each write happens
        // under its own trace.
        std::function<bool()> write;
        // Doubles print with up to 20 significant digits and floats with up to 11, without
        // trailing zeros: 0.1 shows its binary error as 0.10000000000000000555, while 0.5 is exact
        // and stays short. The reduced precision for floats avoids a longer tail that adds nothing
        // on reading back.
        const char* text;
    } cases[] = {
        {"d01", [&] { return object.WriteDouble("d01", 0.1); }, "0.10000000000000000555"},
        {"f01", [&] { return object.WriteFloat("f01", 0.1f); }, "0.10000000149"},
        {"dHalf", [&] { return object.WriteDouble("dHalf", 0.5); }, "0.5"},
        {"fHalf", [&] { return object.WriteFloat("fHalf", 0.5f); }, "0.5"},
        {"rate", [&] { return object.WriteDouble("rate", 44100); }, "44100"},
        {"tiny", [&] { return object.WriteDouble("tiny", 1e-7); }, "9.9999999999999995475e-08"},
        {"huge", [&] { return object.WriteDouble("huge", 1e21); }, "1e+21"},
        {"yes", [&] { return object.WriteBool("yes", true); }, "1"},
        {"no", [&] { return object.WriteBool("no", false); }, "0"},
        {"neg", [&] { return object.WriteInt("neg", -12); }, "-12"},
        {"big", [&] { return object.WriteInt64("big", INT64_MIN); }, "-9223372036854775808"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.write());
        EXPECT_EQ(StringValue(object, c.name), c.text);
    }
}

TEST(CXmlDataObject, NumbersReadBackUnchanged)
{
    // Besides common fractions the set holds a subnormal number (1e-310), both ends of the normal
    // range and negative zero, where lost digits or a lost sign would show.
    const double doubles[] = {0.1,
                              -1.0 / 3.0,
                              1e-310,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              123456789.123456789,
                              -0.0};
    const float floats[] = {0.1f, -1.0f / 3.0f, 1e-40f, std::numeric_limits<float>::max(), 3.14159274f};
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    for (double value : doubles)
    {
        SCOPED_TRACE(value);
        ASSERT_TRUE(object.WriteDouble("v", value));
        // The start value 7 is in neither table, so a read that reports success without storing
        // anything is caught.
        double read = 7;
        EXPECT_TRUE(object.ReadDouble("v", read));
        // Compares bytes because -0.0 == 0.0 is true, and a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0);
    }
    for (float value : floats)
    {
        SCOPED_TRACE(value);
        ASSERT_TRUE(object.WriteFloat("v", value));
        float read = 7;
        EXPECT_TRUE(object.ReadFloat("v", read));
        EXPECT_EQ(read, value);
    }
    // A double has 53 bits of precision and cannot hold this value exactly, so a 64-bit integer
    // must not pass through one on its way.
    ASSERT_TRUE(object.WriteInt64("v", INT64_MAX));
    std::int64_t wide = 0;
    EXPECT_TRUE(object.ReadInt64("v", wide));
    EXPECT_EQ(wide, INT64_MAX);
}

TEST(CXmlDataObject, TextThatDoesNotParseStillCountsAsFound)
{
    // A number is taken from the start of the text and the rest is ignored: "12px" gives 12, and
    // "1.5" read as an int gives 1. Text without a leading number gives 0, so even "true" reads as
    // false, and integers out of range stop at INT_MAX or INT_MIN.
    const struct
    {
        const char* text;
        int asInt;
        bool asBool;
        double asDouble;
    } cases[] = {
        {"12px", 12, true, 12.0},
        {"1.5", 1, true, 1.5},
        {"abc", 0, false, 0.0},
        {"true", 0, false, 0.0},
        {"2", 2, true, 2.0},
        {" 7", 7, true, 7.0},
        {"-0", 0, false, -0.0},
        {"99999999999", INT_MAX, true, 99999999999.0},
        {"-99999999999", INT_MIN, true, -99999999999.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CXmlDataObject object("Root", CXmlDataObject::Attributes);
        ASSERT_TRUE(object.WriteString("v", c.text));
        int i = -5;
        // Starts as the opposite of the expected result, so a read that stores nothing cannot
        // pass.
        bool b = !c.asBool;
        double d = -5;
        EXPECT_TRUE(object.ReadInt("v", i));
        EXPECT_TRUE(object.ReadBool("v", b));
        EXPECT_TRUE(object.ReadDouble("v", d));
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(b, c.asBool);
        EXPECT_EQ(d, c.asDouble);
    }

    // Blank text is a third outcome: the value counts as found, yet the target keeps its number,
    // where "abc" above would set it to 0.
    for (const char* blank : {"", "   "})
    {
        SCOPED_TRACE(std::string("'") + blank + "'");
        CXmlDataObject object("Root", CXmlDataObject::Attributes);
        ASSERT_TRUE(object.WriteString("v", blank));
        int i = 42;
        float f = 4.5f;
        EXPECT_TRUE(object.ReadInt("v", i));
        EXPECT_TRUE(object.ReadFloat("v", f));
        EXPECT_EQ(i, 42);
        EXPECT_EQ(f, 4.5f);
        EXPECT_EQ(StringValue(object, "v"), blank);
    }
}

TEST(CXmlDataObject, AbsentValuesLeaveTargetsAlone)
{
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    int i = 3;
    char* text = nullptr;
    void* data = nullptr;
    // The start values are there to be kept: a failed read may not touch the number, the pointers,
    // the size or the record.
    std::uint64_t size = 9;
    CTestRecord record(1.0, 2);
    EXPECT_FALSE(object.ReadInt("x", i));
    EXPECT_FALSE(object.ReadString("x", text));
    EXPECT_FALSE(object.ReadBinary("x", data, size));
    EXPECT_FALSE(object.ReadBinaryInto("x", nullptr, size));
    EXPECT_FALSE(object.ReadObject("x", record));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(record, CTestRecord(1.0, 2));
}

TEST(CXmlDataObject, WritingANameReplacesWhateverItHeld)
{
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    object.WriteInt("a", 1);
    object.WriteInt("n", 5);
    object.WriteInt("b", 2);
    // The replaced value moves to the end: n was written between a and b, and after the second
    // write the order is a, b, n.
    object.WriteString("n", "x");
    EXPECT_EQ(Printed(object), std::string(kDeclaration) + "<Root a=\"1\" b=\"2\" n=\"x\"/>");

    // Changing the kind of value must remove the old form too, or n would exist both as an
    // attribute and as a child. The WriteDouble further down checks the opposite direction.
    ASSERT_TRUE(object.WriteObject("n", CTestRecord(0.5, 1)));
    EXPECT_EQ(Printed(object), std::string(kDeclaration) + "<Root a=\"1\" b=\"2\"><n gain=\"0.5\" mode=\"1\"/></Root>");
    EXPECT_EQ(StringValue(object, "n"), "") << "a nested object reads as empty text";
    int number = 8;
    // Text and number reads differ here: the nested object gives an empty text, but a number read
    // reports failure, unlike the blank text in the test above.
    EXPECT_FALSE(object.ReadInt("n", number));

    object.WriteDouble("n", 2.5);
    EXPECT_EQ(Printed(object), std::string(kDeclaration) + "<Root a=\"1\" b=\"2\" n=\"2.5\"/>");
}

TEST(CXmlDataObject, NestedObjectsCarryContextAndModeFlag)
{
    struct CContextProbe : ISerializable
    {
        bool SerializeTo(IWriteDataStream& stream) const override
        {
            seenContext = stream.GetContext();
            // Success without any write must still leave an element behind, so that the later read
            // finds "empty" and calls the probe.
            return true; // writes nothing
        }
        bool DeSerializeFrom(const IReadDataStream& stream) override
        {
            seenContext = stream.GetContext();
            // Returns true only when the flag is off, so the result of ReadObject also tells which
            // flag the nested stream reported.
            return !stream.GetModeFlag();
        }
        // Mutable because SerializeTo is const but has to record what it saw.
        mutable const void* seenContext = nullptr;
    } probe;

    // Only the address matters, as the tests compare pointers and never read the value.
    const int context = 0;
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    object.SetContext(&context);
    ASSERT_TRUE(object.WriteObject("empty", probe));
    EXPECT_EQ(probe.seenContext, &context);
    EXPECT_EQ(Printed(object), std::string(kDeclaration) + "<Root><empty/></Root>");

    // Cleared so that the check after the read cannot pass on the pointer left by the write.
    probe.seenContext = nullptr;
    EXPECT_TRUE(object.ReadObject("empty", probe));
    EXPECT_EQ(probe.seenContext, &context);
}

TEST(CXmlDataObject, BinaryValuesAreBase64AndInvalidTextFailsTheRead)
{
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    const std::uint8_t bytes[] = {0, 1, 2, 250, 255};
    ASSERT_TRUE(object.WriteBinary("blob", bytes, sizeof bytes));
    // Three bytes make four characters: 0, 1, 2 become "AAEC", and the remaining 250, 255 become
    // "+v8=" with one sign of padding.
    EXPECT_EQ(StringValue(object, "blob"), "AAEC+v8=");

    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(object.ReadBinary("blob", data, size));
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(data, bytes, 5), 0);
    // The read allocated this block, and the caller releases it as the byte array it is.
    delete[] static_cast<std::uint8_t*>(data);

    std::uint8_t buffer[8] = {};
    std::uint64_t bufferSize = 0;
    // A null buffer asks for the size: the call succeeds and stores 5. With a buffer, the size
    // goes in as its capacity and comes out as the number of bytes needed, so 4 fails, reports 5
    // and copies nothing, while 8 succeeds and becomes 5.
    EXPECT_TRUE(object.ReadBinaryInto("blob", nullptr, bufferSize));
    EXPECT_EQ(bufferSize, 5u);
    bufferSize = 4;
    EXPECT_FALSE(object.ReadBinaryInto("blob", buffer, bufferSize));
    EXPECT_EQ(bufferSize, 5u);
    EXPECT_EQ(buffer[0], 0);
    bufferSize = sizeof buffer;
    EXPECT_TRUE(object.ReadBinaryInto("blob", buffer, bufferSize));
    EXPECT_EQ(bufferSize, 5u);
    EXPECT_EQ(buffer[3], 250);

    // In turn: a length that is not a multiple of four, a character outside the alphabet, too much
    // padding, and a space inside the text.
    for (const char* bad : {"AAE", "AA*=", "A===", "AAEC +v8="})
    {
        SCOPED_TRACE(bad);
        object.WriteString("bad", bad);
        void* out = nullptr;
        std::uint64_t outSize = 77;
        EXPECT_FALSE(object.ReadBinary("bad", out, outSize));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(outSize, 77u);
        // Asking for the size has to check the text as well, or a caller would allocate a buffer
        // for data that cannot be decoded.
        EXPECT_FALSE(object.ReadBinaryInto("bad", nullptr, outSize));
    }

    object.WriteBinary("none", nullptr, 0);
    std::uint64_t emptySize = 3;
    // The pointer still holds the block released above, so the read has to set it even for zero
    // bytes; otherwise the delete[] below would release that block twice.
    ASSERT_TRUE(object.ReadBinary("none", data, emptySize));
    EXPECT_EQ(emptySize, 0u);
    delete[] static_cast<std::uint8_t*>(data);

    // An empty block read back from a file is an element without text: it reads as 0 bytes.
    CXmlDataObject loaded("Root", CXmlDataObject::Elements);
    ASSERT_TRUE(loaded.Parse("<Root><none/></Root>"));
    std::uint64_t needed = 3;
    EXPECT_TRUE(loaded.ReadBinaryInto("none", nullptr, needed));
    EXPECT_EQ(needed, 0u);
    bufferSize = sizeof buffer;
    EXPECT_TRUE(loaded.ReadBinaryInto("none", buffer, bufferSize));
    EXPECT_EQ(bufferSize, 0u);
}

TEST(CXmlDataObject, ParseAcceptsAnyRootAndFailsCleanly)
{
    CXmlDataObject object("Root", CXmlDataObject::Attributes);
    ASSERT_TRUE(object.Parse("<Whatever gain=\"0.25\"><child x=\"1\"/></Whatever>"));
    double gain = 0;
    EXPECT_TRUE(object.ReadDouble("gain", gain));
    EXPECT_EQ(gain, 0.25);
    EXPECT_TRUE(object.HasValue("child"));

    const std::string text = "<A v=\"1\"/>garbage";
    // The length of 10 covers exactly <A v="1"/>, so the text after it is not looked at. Parsed as
    // a whole, it would be refused like the cases below.
    ASSERT_TRUE(object.Parse(text.c_str(), 10));
    EXPECT_TRUE(object.HasValue("v"));

    // Text beside the root element is not XML either, and would not print back into a document.
    for (const char* bad : {"", "<unclosed>", "<a><b></a>", "no xml at all", "<?xml version=\"1.0\"?>", "x<A v=\"1\"/>",
                            "<A v=\"1\"/>x", "<?xml version=\"1.0\"?>\n1<A v=\"1\"/>", "<A v=\"1\"/><![CDATA[x]]>"})
    {
        SCOPED_TRACE(bad);
        // A failed parse does not bring back the document held before: v was readable a moment
        // ago, and now reads, writes and removals all fail until a parse succeeds.
        EXPECT_FALSE(object.Parse(bad));
        int value = 4;
        EXPECT_FALSE(object.ReadInt("v", value));
        EXPECT_FALSE(object.WriteInt("v", 1));
        EXPECT_FALSE(object.WriteObject("o", CTestRecord()));
        EXPECT_FALSE(object.RemoveValue("v"));
        EXPECT_EQ(value, 4);
    }
    EXPECT_FALSE(object.Parse(nullptr));
}

TEST(CXmlDataObject, DuplicateChildrenOnlyTheFirstCounts)
{
    CXmlDataObject object = Parsed("<R><c gain=\"1\"/><c gain=\"2\"/></R>");
    CTestRecord record;
    EXPECT_TRUE(object.ReadObject("c", record));
    EXPECT_EQ(record.gain, 1.0);
    // Removes the first of the two elements, which makes the second one visible under the same
    // name.
    EXPECT_TRUE(object.RemoveValue("c"));
    EXPECT_TRUE(object.ReadObject("c", record));
    EXPECT_EQ(record.gain, 2.0);
    // Clears the contents but keeps the root element and its name, R.
    object.RemoveAll();
    EXPECT_EQ(Printed(object), "<R/>");
}

TEST(CXmlDataObject, ElementAndTypedElementLayouts)
{
    CXmlDataObject elements("Root", CXmlDataObject::Elements);
    elements.WriteInt("count", 3);
    elements.WriteString("name", "a<b");
    elements.WriteObject("rec", CTestRecord(0.5, 2));
    EXPECT_EQ(Printed(elements),
              std::string(kDeclaration) +
                  "<Root><count>3</count><name>a&lt;b</name><rec><gain>0.5</gain><mode>2</mode></rec></Root>");
    EXPECT_EQ(StringValue(elements, "name"), "a<b");
    CTestRecord record;
    EXPECT_TRUE(elements.ReadObject("rec", record));
    EXPECT_EQ(record, CTestRecord(0.5, 2));

    CXmlDataObject typed("Root", CXmlDataObject::TypedElements);
    typed.WriteInt("n", 7);
    typed.WriteBool("b", true);
    typed.WriteObject("rec", CTestRecord(1.5, 3));
    EXPECT_EQ(Printed(typed), std::string(kDeclaration) +
                                  "<Root><INTEGER name=\"n\">7</INTEGER><BOOL name=\"b\">1</BOOL>"
                                  "<OBJECT name=\"rec\"><DOUBLE name=\"gain\">1.5</DOUBLE><INTEGER "
                                  "name=\"mode\">3</INTEGER></OBJECT></Root>");
    double asDouble = 0;
    // The type in the element name does not limit reading: a value written as INTEGER can be read
    // as a double.
    EXPECT_TRUE(typed.ReadDouble("n", asDouble));
    EXPECT_EQ(asDouble, 7.0);
    EXPECT_TRUE(typed.ReadObject("rec", record));
    EXPECT_EQ(record, CTestRecord(1.5, 3));
    // The value is found by its name attribute, so a text replaces the integer although the
    // element names differ.
    typed.WriteString("n", "text");
    EXPECT_EQ(StringValue(typed, "n"), "text");
    // The name gain exists inside rec, and a lookup must not reach into nested objects.
    EXPECT_FALSE(typed.HasValue("gain"));
}

TEST(CXmlDataObject, CopyHoldsItsOwnDocumentWithTheSameModeAndContext)
{
    const int context = 0;
    CXmlDataObject original("Preset", CXmlDataObject::Elements);
    original.SetContext(&context);
    original.WriteString("name", "Lead & Rhythm");
    CXmlDataObject copy(original);
    EXPECT_EQ(copy.GetMode(), CXmlDataObject::Elements);
    // The copy refers to the same context object; the pointer is shared, unlike the document.
    EXPECT_EQ(copy.GetContext(), &context);
    EXPECT_EQ(Printed(copy), Printed(original));
    copy.WriteString("name", "changed");
    EXPECT_EQ(StringValue(original, "name"), "Lead & Rhythm");
}

TEST(CXmlDataObject, SavedFileLoadsBackIndentedOnePerLine)
{
    // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the
    // X characters.
    char path[] = "/tmp/VelmorXmlDataObjectXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    CXmlDataObject preset("Preset", CXmlDataObject::Attributes);
    ASSERT_TRUE(CPresetLike().SerializeTo(preset));
    ASSERT_TRUE(preset.SaveFile(path));
    std::ifstream file(path);
    std::stringstream saved;
    saved << file.rdbuf();
    // The file is indented by four spaces, while Print gives one line. Equal prints after loading
    // show that the indentation does not become part of the contents.
    EXPECT_NE(saved.str().find("\n    <params"), std::string::npos) << saved.str();

    CXmlDataObject loaded("Root", CXmlDataObject::Attributes);
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(Printed(loaded), Printed(preset));
    std::remove(path);

    // With the file removed the load fails, and the values loaded before are gone as well.
    EXPECT_FALSE(loaded.LoadFile(path));
    EXPECT_FALSE(loaded.HasValue("version"));
    EXPECT_FALSE(preset.SaveFile("/nonexistent-folder/x.xml"));
}

TEST(CXmlDataObject, ListWithACountTheDocumentCannotHoldFailsAndKeepsTheList)
{
    // One count is negative, one far too large, and 3 is just one more than the two entries
    // present. The reader must find this out before it replaces the list, so 9.0 stays.
    for (const char* count : {"-1", "1000000000", "3"})
    {
        SCOPED_TRACE(count);
        CXmlDataObject object = Parsed(std::string("<R><params pCount=\"") + count + "\" p0=\"1\" p1=\"2\"/></R>");
        std::list<double> params = {9.0};
        TStdContainerDeSerializer<std::list<double>> reader(params, "p");
        EXPECT_FALSE(object.ReadObject("params", reader));
        EXPECT_EQ(params, std::list<double>({9.0}));
    }
}

TEST(CXmlDataObject, TextAndSpecialNumbersSurviveAPrintAndParse)
{
    // Each text meets a rule that could alter it: markup characters need escaping, "&#x41;" must
    // not turn into "A", XML line-end handling would make "\r" and "\r\n" into "\n", blank text is
    // easily dropped as indentation, and "\f" and "\v" are not allowed as characters in XML 1.0.
    const char* texts[] = {"plain",
                           "",
                           "a<b>&c\"d'e",
                           "&#x41; literally",
                           "line\nbreak\tand tab",
                           "caf\xC3\xA9 \xE2\x82\xAC",
                           "  padded  ",
                           "\r",
                           "\r\n",
                           "\n\r",
                           "a\rb\r\nc\n\rd\r",
                           " ",
                           "\t",
                           "\n \t\r\n",
                           "\f",
                           "\v",
                           "\f\v \t"};
    for (int mode :
         {int(CXmlDataObject::Attributes), int(CXmlDataObject::Elements), int(CXmlDataObject::TypedElements)})
    {
        CXmlDataObject object("Root", mode);
        for (std::size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(object.WriteString(("t" + std::to_string(i)).c_str(), texts[i]));
        object.WriteDouble("inf", std::numeric_limits<double>::infinity());
        object.WriteFloat("ninf", -std::numeric_limits<float>::infinity());
        object.WriteDouble("nan", std::numeric_limits<double>::quiet_NaN());

        CXmlDataObject parsed("Root", mode);
        ASSERT_TRUE(parsed.Parse(Printed(object).c_str()));
        // Declared inside the loop because mkstemp needs the X characters again for each file.
        char path[] = "/tmp/VelmorXmlDataObjectXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        // Saving is tested beside printing because the indentation it adds must not end up in the
        // texts, above all those made of blanks.
        ASSERT_TRUE(object.SaveFile(path));
        CXmlDataObject loaded("Root", mode);
        EXPECT_TRUE(loaded.LoadFile(path));
        std::remove(path);
        for (std::size_t i = 0; i < std::size(texts); ++i)
        {
            SCOPED_TRACE(std::to_string(mode) + ": " + texts[i]);
            EXPECT_EQ(StringValue(parsed, ("t" + std::to_string(i)).c_str()), texts[i]);
            EXPECT_EQ(StringValue(loaded, ("t" + std::to_string(i)).c_str()), texts[i]);
        }
        double d = 0;
        float f = 0;
        EXPECT_TRUE(parsed.ReadDouble("inf", d));
        EXPECT_EQ(d, std::numeric_limits<double>::infinity());
        EXPECT_TRUE(parsed.ReadFloat("ninf", f));
        EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
        EXPECT_TRUE(parsed.ReadDouble("nan", d));
        // NaN is unequal to itself, so a comparison with == could not confirm it.
        EXPECT_TRUE(std::isnan(d));
    }
}

TEST(CXmlDataObject, NestingIsRefusedWhereTheDocumentCouldNoLongerBeRead)
{
    for (int mode :
         {int(CXmlDataObject::Attributes), int(CXmlDataObject::Elements), int(CXmlDataObject::TypedElements)})
    {
        SCOPED_TRACE(mode);
        // Below the root: the records, and in the element layouts the value of the innermost one.
        const int deepest = CXmlDataObject::kMaxElementDepth - (mode == CXmlDataObject::Attributes ? 2 : 3);
        // The root and "outer" take two levels, and the element layouts need one more for the
        // innermost value. With a bound of 100 the deepest record would be 98 for attributes and
        // 97 for elements.
        CXmlDataObject fits("Preset", mode);
        ASSERT_TRUE(fits.WriteObject("outer", CNestedRecord(deepest)));
        // Copying at the full depth shows that the copy is held to the same bound and not to a
        // lower one.
        CXmlDataObject copy(fits);
        CNestedRecord record;
        EXPECT_TRUE(copy.ReadObject("outer", record));
        EXPECT_EQ(record.depth, deepest);

        CXmlDataObject tooDeep("Preset", mode);
        EXPECT_TRUE(tooDeep.WriteInt("version", 4));
        // One level more than fits must fail in the write, since the finished document could no
        // longer be parsed.
        EXPECT_FALSE(tooDeep.WriteObject("outer", CNestedRecord(deepest + 1)));
        // What was written stays readable: the failed write cannot cost the rest of the state.
        CXmlDataObject reread("Root", mode);
        ASSERT_TRUE(reread.Parse(Printed(tooDeep).c_str()));
        int version = 0;
        EXPECT_TRUE(reread.ReadInt("version", version));
        EXPECT_EQ(version, 4);
    }
}

namespace
{
// An element of count attributes a0 ... a<count-1>, each of the value given, in that quote.
std::string ElementWithAttributes(const char* name, int count, const char* value = "1", char quote = '"')
{
    // A count of 2 with name c gives <c a0="1" a1="1"/>. The value goes in without escaping, so it
    // must not contain the quote chosen around it.
    std::string element = std::string("<") + name;
    for (int i = 0; i < count; ++i)
        element += " a" + std::to_string(i) + "=" + quote + value + quote;
    return element + "/>";
}
} // namespace

// The parser's work on one element grows with the square of its attributes: a document with an
// element past the bound is refused before it is parsed, wherever the element stands, and what
// only looks like attributes (quoted values, comments, sections) does not count.
TEST(CXmlDataObject, ElementsWithMoreAttributesThanTheBoundAreRefused)
{
    const int limit = CXmlDataObject::kMaxAttributesPerElement;
    // One '=' more than the bound allows attributes, so a check that merely counted these signs
    // would refuse the harmless cases below.
    const std::string many(static_cast<std::size_t>(limit) + 1, '=');
    const struct
    {
        const char* what;
        std::string xml;
        bool parses;
    } cases[] = {
        {"root at the bound", ElementWithAttributes("Root", limit), true},
        {"root past it", ElementWithAttributes("Root", limit + 1), false},
        {"child past it", "<Root x=\"1\"><c/>" + ElementWithAttributes("c", limit + 1) + "</Root>", false},
        {"single quotes past it", ElementWithAttributes("Root", limit + 1, "1", '\''), false},
        {"values holding '=' and '>'", ElementWithAttributes("Root", limit, "a=b>c='d'"), true},
        {"values holding the other quote", ElementWithAttributes("Root", limit, "\"=\"", '\''), true},
        {"a comment", "<Root><!--" + many + "--></Root>", true},
        {"a CDATA section", "<Root><![CDATA[<a " + many + ">]]></Root>", true},
        {"a processing instruction", "<?pi " + many + "?><Root/>", true},
        {"text", "<Root>" + many + "</Root>", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CXmlDataObject object("Root", CXmlDataObject::Attributes);
        EXPECT_EQ(object.Parse(c.xml.c_str()), c.parses);
        EXPECT_EQ(std::string(object.GetLoadError()).empty(), c.parses) << object.GetLoadError();
        // The message has to mention attributes, which shows that the bound caused the refusal and
        // not a syntax error.
        if (!c.parses)
            EXPECT_NE(std::string(object.GetLoadError()).find("attributes"), std::string::npos);
        int value = 0;
        // The value a0 can be read only if the document was accepted and its root carries the
        // attributes; text such as "a=b>c='d'" still counts as found.
        EXPECT_EQ(object.ReadInt("a0", value), c.parses && c.xml.starts_with("<Root a0="));
    }

    // Files the same: a preset holding such an element is refused.
    char path[] = "/tmp/xmlattrsXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_NE(fd, -1);
    close(fd);
    for (int count : {limit, limit + 1})
    {
        SCOPED_TRACE(count);
        // The temporary stream is destroyed at the end of this statement, so the file is written
        // out and closed before LoadFile opens it.
        std::ofstream(path) << kDeclaration << "\n<Preset>" << ElementWithAttributes("inputParams", count)
                            << "</Preset>\n";
        CXmlDataObject loaded("Root");
        EXPECT_EQ(loaded.LoadFile(path), count <= limit);
        EXPECT_EQ(std::string(loaded.GetLoadError()).empty(), count <= limit);
    }
    std::remove(path);
    // Only a regular file's bytes are read: a device gives no end of them.
    for (const char* unreadable : {"/nonexistent/preset.preset", "/dev/zero", "/tmp"})
    {
        // A missing file, an endless device and a folder all have to fail with a message, and the
        // load must return rather than wait for an end.
        SCOPED_TRACE(unreadable);
        CXmlDataObject missing("Root");
        EXPECT_FALSE(missing.LoadFile(unreadable));
        EXPECT_STRNE(missing.GetLoadError(), "");
    }
}

// A writer cannot make what the reader refuses: the attribute past the bound is not written, a
// value already there can still be replaced, and the document reads back.
TEST(CXmlDataObject, WritesStopAtTheBoundOnAttributes)
{
    const int limit = CXmlDataObject::kMaxAttributesPerElement;
    CXmlDataObject object("Preset", CXmlDataObject::Attributes);
    // Fills the element exactly to the bound, a0 up to the last index, so one more name must fail
    // without leaving a trace.
    for (int i = 0; i < limit; ++i)
        ASSERT_TRUE(object.WriteInt(("a" + std::to_string(i)).c_str(), i)) << i;
    EXPECT_FALSE(object.WriteInt("one_more", 1));
    EXPECT_FALSE(object.HasValue("one_more"));
    // Replacing a value needs no additional attribute, so it has to work on a full element.
    EXPECT_TRUE(object.WriteString("a7", "replaced"));
    EXPECT_TRUE(object.WriteObject("nested", CTestRecord())) << "children are not attributes";

    CXmlDataObject reread("Root");
    ASSERT_TRUE(reread.Parse(Printed(object).c_str())) << reread.GetLoadError();
    EXPECT_EQ(StringValue(reread, "a7"), "replaced");
    // The last attribute holds its own index, so reading it back shows that nothing was cut off at
    // the bound.
    EXPECT_EQ(StringValue(reread, ("a" + std::to_string(limit - 1)).c_str()), std::to_string(limit - 1));
}
