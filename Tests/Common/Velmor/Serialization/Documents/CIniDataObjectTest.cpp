/*
 * Checks a document that keeps values as text under INI keys and nested objects as sections named
 * by their path, such as [Settings/window]. The tests write through the stream interface or load
 * hand-written text, then compare both the values read and the exact text saved. SaveText and
 * ReloadInto go through temporary files, so a round trip covers formatting, escaping and parsing
 * together. Lambda-backed probes stand in for serializable objects and count how often they are
 * called. Failure cases also check that targets and documents keep their earlier state.
 */
#include "Velmor/Serialization/Documents/CIniDataObject.h"

#include "Support/StreamProbes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>

using Velmor::Serialization::CIniDataObject;
using Velmor::Serialization::IReadDataStream;
using Velmor::Serialization::IWriteDataStream;
using Velmor::Testing::CReadWith;
using Velmor::Testing::CWriteWith;
using Velmor::Testing::ReadText;

namespace
{

// A file in the test temp folder, removed again at the end of the test.
class CTempFile
{
public:
    // The process id keeps parallel test runs apart, and the tag keeps files within one run apart.
    // Two objects alive at once with the same tag would share a path, and the first destroyed
    // would remove the file of the other.
    explicit CTempFile(const char* tag)
        : mPath(testing::TempDir() + "velmor_ini_" + std::to_string(getpid()) + "_" + tag + ".ini")
    {
    }
    ~CTempFile() { std::remove(mPath.c_str()); }
    const char* Path() const { return mPath.c_str(); }

    void Write(const std::string& text) const
    {
        // Binary mode keeps line ends and NUL bytes as given, which the tests on \r\n and
        // malformed bytes depend on.
        std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read() const
    {
        std::ifstream in(mPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string mPath;
};

// Writes the document to a file and loads it into a fresh document with the same root.
std::string SaveText(const CIniDataObject& ini, const char* tag)
{
    CTempFile file(tag);
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a string. After a failed save the caller goes on with whatever the
    // file held.
    EXPECT_TRUE(ini.SaveFile(file.Path()));
    return file.Read();
}

void ReloadInto(const CIniDataObject& ini, CIniDataObject& fresh, const char* tag)
{
    CTempFile file(tag);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // "fresh" as it is.
    ASSERT_TRUE(ini.SaveFile(file.Path()));
    ASSERT_TRUE(fresh.LoadFile(file.Path()));
}

// A failed read gives INT_MIN, not the fallback. The fallback comes back only when the read
// succeeds without setting the value, as it does for a key with blank text. A missing key
// therefore can't pass for an expected fallback.
int ReadIntOr(const IReadDataStream& stream, const char* name, int fallback)
{
    int value = fallback;
    return stream.ReadInt(name, value) ? value : INT_MIN;
}

} // namespace

TEST(CIniDataObject, WritesObjectsAsSectionsAndReadsThemBackFromTheFile)
{
    CIniDataObject ini("Settings");
    CWriteWith window(
        [](IWriteDataStream& s) { return s.WriteInt("width", 640) && s.WriteString("title", "My window"); });
    ASSERT_TRUE(ini.WriteInt("version", 2));
    ASSERT_TRUE(ini.WriteObject("window", window));

    const std::string text = SaveText(ini, "form");
    // Searching for the header and its keys as one string also proves that the keys follow their
    // header directly.
    EXPECT_NE(text.find("[Settings]\nversion = 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Settings/window]\nwidth = 640\ntitle = My window\n"), std::string::npos) << text;
    // A parent section has to come before the sections of its nested objects.
    EXPECT_LT(text.find("[Settings]"), text.find("[Settings/window]"));

    CIniDataObject loaded("Settings");
    ReloadInto(ini, loaded, "form2");
    EXPECT_EQ(ReadIntOr(loaded, "version", 0), 2);
    int width = 0;
    std::string title;
    CReadWith reader([&](const IReadDataStream& s) {
        title = ReadText(s, "title");
        return s.ReadInt("width", width);
    });
    EXPECT_TRUE(loaded.ReadObject("window", reader));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(title, "My window");
}

TEST(CIniDataObject, TextSurvivesASaveAndLoadUnchanged)
{
    // The stored column fixes the escaping. Only the outermost blank on either side becomes a
    // reference: two blanks, "padded" and two blanks are stored as "&#x20; padded &#x20;". That is
    // enough, because a blank behind a reference is no longer at the edge, where loading would
    // strip it. A text of one blank needs a single reference. Bytes beyond ASCII stay as they are.
    const struct
    {
        const char* text;
        const char* stored; // the value as it stands in the file; null: not checked
    } cases[] = {
        {"a\nb", "a&#x0A;b"},
        {"tab\there", "tab&#x09;here"},
        {"<tag attr=\"x\"> & 'y'", "&lt;tag attr=&quot;x&quot;&gt; &amp; &apos;y&apos;"},
        {"  padded  ", "&#x20; padded &#x20;"},
        {" ", "&#x20;"},
        {"; not a comment", nullptr},
        {"[not a section]", nullptr},
        {"key = value", nullptr},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"", ""},
    };
    CIniDataObject ini("Root");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(ini.WriteString(("t" + std::to_string(i)).c_str(), cases[i].text));
    const std::string file = SaveText(ini, "text");
    CIniDataObject loaded("Root");
    ReloadInto(ini, loaded, "text2");

    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].text);
        const std::string name = "t" + std::to_string(i);
        // The text is read from the document that was never reloaded too, so a fault in escaping
        // shows apart from one in loading.
        EXPECT_EQ(ReadText(ini, name.c_str()), cases[i].text);
        EXPECT_EQ(ReadText(loaded, name.c_str()), cases[i].text);
        if (cases[i].stored != nullptr)
        {
            EXPECT_NE(file.find(name + " = " + cases[i].stored + "\n"), std::string::npos) << file;
        }
    }
}

TEST(CIniDataObject, EmptyTextIsAPresentEmptyValue)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteString("was", "something"));
    // Writing empty text over a value must not remove the key. Null text is stored the same way,
    // so it reads back as "" and not as absent.
    ASSERT_TRUE(ini.WriteString("was", ""));
    ASSERT_TRUE(ini.WriteString("null", nullptr));

    for (const char* name : {"was", "null"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ini.HasValue(name));
        EXPECT_EQ(ReadText(ini, name), "");
    }

    CTempFile file("emptyvalue");
    // Both forms load as an empty value: the blanks after the second equals sign are not part of
    // the text.
    file.Write("[Root]\nempty =\nblank =   \n");
    CIniDataObject loaded("Root");
    ASSERT_TRUE(loaded.LoadFile(file.Path()));
    EXPECT_EQ(ReadText(loaded, "empty"), "");
    EXPECT_EQ(ReadText(loaded, "blank"), "");
    // ReadText answers "<absent>" for a missing key, which keeps that case apart from the empty
    // text above.
    EXPECT_EQ(ReadText(loaded, "absent"), "<absent>");
}

TEST(CIniDataObject, NumbersRoundTripExactly)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteBool("yes", true));
    ASSERT_TRUE(ini.WriteBool("no", false));
    ASSERT_TRUE(ini.WriteInt("intMin", INT_MIN));
    ASSERT_TRUE(ini.WriteInt("intMax", INT_MAX));
    ASSERT_TRUE(ini.WriteInt64("int64Min", std::numeric_limits<std::int64_t>::min()));
    ASSERT_TRUE(ini.WriteInt64("int64Max", std::numeric_limits<std::int64_t>::max()));
    ASSERT_TRUE(ini.WriteFloat("float", 0.1f));
    ASSERT_TRUE(ini.WriteDouble("double", 0.1));
    ASSERT_TRUE(ini.WriteDouble("tiny", 1e-7));
    ASSERT_TRUE(ini.WriteDouble("huge", 1e21));

    const std::string file = SaveText(ini, "numbers");
    // The expected lines show 11 significant digits for a float and 20 for a double. That is more
    // than the 9 and 17 needed to restore the same binary value, which is why the comparisons
    // below can be exact.
    for (const char* line : {"yes = 1\n", "no = 0\n", "float = 0.10000000149\n", "double = 0.10000000000000000555\n",
                             "tiny = 9.9999999999999995475e-08\n", "huge = 1e+21\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;

    CIniDataObject loaded("Root");
    ReloadInto(ini, loaded, "numbers2");
    // Each flag starts as the opposite of what is expected, so a read that succeeds without
    // setting its target would be noticed.
    bool yes = false, no = true;
    int intMin = 0, intMax = 0;
    std::int64_t int64Min = 0, int64Max = 0;
    float f = 0;
    double d = 0, tiny = 0, huge = 0;
    EXPECT_TRUE(loaded.ReadBool("yes", yes) && loaded.ReadBool("no", no));
    EXPECT_TRUE(loaded.ReadInt("intMin", intMin) && loaded.ReadInt("intMax", intMax));
    EXPECT_TRUE(loaded.ReadInt64("int64Min", int64Min) && loaded.ReadInt64("int64Max", int64Max));
    EXPECT_TRUE(loaded.ReadFloat("float", f) && loaded.ReadDouble("double", d));
    EXPECT_TRUE(loaded.ReadDouble("tiny", tiny) && loaded.ReadDouble("huge", huge));
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(intMin, INT_MIN);
    EXPECT_EQ(intMax, INT_MAX);
    EXPECT_EQ(int64Min, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(int64Max, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(tiny, 1e-7);
    EXPECT_EQ(huge, 1e21);
}

TEST(CIniDataObject, ReadsNumbersFromHandWrittenText)
{
    CTempFile file("parse");
    file.Write("[Root]\n"
               "px = 12px\n"
               "half = 1.5\n"
               "word = abc\n"
               "big = 99999999999\n"
               "small = -99999999999\n"
               "plus = +7\n"
               "true = true\n"
               "two = 2\n"
               "blank =\n"
               "overflow = 1e999\n"
               "neg = -2.5e3\n");
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFile(file.Path()));

    // Integers take the leading number and ignore the rest: "12px" gives 12 and "1.5" gives 1.
    // Text without digits gives 0, and values out of range stop at INT_MIN or INT_MAX. A blank
    // value still reads as success but leaves the target at its 42.
    const struct
    {
        const char* name;
        int asInt;
    } ints[] = {{"px", 12}, {"half", 1}, {"word", 0}, {"big", INT_MAX}, {"small", INT_MIN}, {"plus", 7}, {"blank", 42}};
    for (const auto& c : ints)
    {
        SCOPED_TRACE(c.name);
        int value = 42;
        EXPECT_TRUE(ini.ReadInt(c.name, value));
        EXPECT_EQ(value, c.asInt);
    }

    // A bool is true when its text reads as a number other than zero. The word "true" is not a
    // number and therefore reads as false, while 2 and 1.5 read as true.
    const struct
    {
        const char* name;
        bool asBool;
    } bools[] = {{"true", false}, {"two", true}, {"half", true}, {"word", false}};
    for (const auto& c : bools)
    {
        SCOPED_TRACE(c.name);
        bool value = !c.asBool;
        EXPECT_TRUE(ini.ReadBool(c.name, value));
        EXPECT_EQ(value, c.asBool);
    }

    double value = 0;
    // A number too large for a double still reads as success and gives positive infinity.
    EXPECT_TRUE(ini.ReadDouble("overflow", value));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_TRUE(ini.ReadDouble("neg", value));
    EXPECT_EQ(value, -2500.0);
    EXPECT_TRUE(ini.ReadDouble("px", value));
    EXPECT_EQ(value, 12.0);
}

TEST(CIniDataObject, AbsentValuesLeaveTargetsAlone)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt("present", 1));
    // The targets start with values that no read would give here, so the checks below show that a
    // failed read writes to none of them, the size included.
    int i = 5;
    double d = 2.5;
    char* text = nullptr;
    void* data = nullptr;
    std::uint64_t size = 3;
    EXPECT_FALSE(ini.ReadInt("absent", i));
    EXPECT_FALSE(ini.ReadDouble("absent", d));
    EXPECT_FALSE(ini.ReadString("absent", text));
    EXPECT_FALSE(ini.ReadBinary("absent", data, size));
    EXPECT_FALSE(ini.ReadBinaryInto("absent", nullptr, size));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 3u);

    CReadWith target([](const IReadDataStream&) { return true; });
    EXPECT_FALSE(ini.ReadObject("absent", target));
    // The target must not even be called for an absent object; a call would let it reset itself
    // from an empty stream.
    EXPECT_EQ(target.GetCalls(), 0);
    EXPECT_FALSE(ini.GetModeFlag());
    EXPECT_EQ(ini.GetContext(), nullptr);
}

TEST(CIniDataObject, NamesIgnoreCase)
{
    CIniDataObject ini("Root");
    CWriteWith nested([](IWriteDataStream& s) { return s.WriteInt("Inner", 3); });
    ASSERT_TRUE(ini.WriteInt("Width", 1));
    // The second write replaces both the value and the spelling of the key, so the file shows
    // WIDTH and no Width.
    ASSERT_TRUE(ini.WriteInt("WIDTH", 2)); // the same key
    ASSERT_TRUE(ini.WriteObject("Window", nested));

    EXPECT_EQ(ReadIntOr(ini, "width", 0), 2);
    int inner = 0;
    CReadWith reader([&](const IReadDataStream& s) { return s.ReadInt("INNER", inner); });
    EXPECT_TRUE(ini.ReadObject("WINDOW", reader));
    EXPECT_EQ(inner, 3);
    const std::string text = SaveText(ini, "case");
    EXPECT_NE(text.find("WIDTH = 2\n"), std::string::npos) << text; // one key, as last written
    EXPECT_EQ(text.find("Width"), std::string::npos) << text;
}

TEST(CIniDataObject, BinaryValuesAndTheReadIntoProtocol)
{
    // The zero bytes at both ends would be lost if the data were treated as a C string anywhere on
    // the way.
    const unsigned char bytes[] = {0, 1, 2, 0xFE, 0xFF, 0};
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteBinary("data", bytes, sizeof bytes));
    ASSERT_TRUE(ini.WriteBinary("none", nullptr, 0));
    // A null pointer is accepted only with size 0, which stores a present but empty value; with a
    // size of 4 the write is refused.
    EXPECT_FALSE(ini.WriteBinary("bad", nullptr, 4));

    void* data = nullptr;
    // This is the overload with an int size; the one with a 64-bit size is used further down.
    int size = 0;
    ASSERT_TRUE(ini.ReadBinary("data", data, size));
    ASSERT_EQ(size, static_cast<int>(sizeof bytes));
    EXPECT_EQ(std::memcmp(data, bytes, sizeof bytes), 0);
    // ReadBinary allocates the array and the caller owns it. It must be freed as bytes, since
    // deleting through void* is undefined.
    delete[] static_cast<std::uint8_t*>(data);

    // A null buffer asks for the size and counts as success. A buffer of 2 bytes for 6 fails,
    // reports 6 and is not touched, so the caller can allocate and try again. With 16 bytes the
    // data is copied and the size becomes 6, the count actually written.
    std::uint64_t needed = 0;
    EXPECT_TRUE(ini.ReadBinaryInto("data", nullptr, needed));
    EXPECT_EQ(needed, sizeof bytes);
    unsigned char small[2] = {7, 7};
    std::uint64_t smallSize = sizeof small;
    EXPECT_FALSE(ini.ReadBinaryInto("data", small, smallSize));
    EXPECT_EQ(smallSize, sizeof bytes);
    EXPECT_EQ(small[0], 7);
    unsigned char big[16] = {};
    std::uint64_t bigSize = sizeof big;
    EXPECT_TRUE(ini.ReadBinaryInto("data", big, bigSize));
    EXPECT_EQ(bigSize, sizeof bytes);
    EXPECT_EQ(std::memcmp(big, bytes, sizeof bytes), 0);

    // The size starts at 9 so that the reported 0 can be told from an untouched variable.
    std::uint64_t noneSize = 9;
    EXPECT_TRUE(ini.ReadBinaryInto("none", nullptr, noneSize));
    EXPECT_EQ(noneSize, 0u);

    // The samples break the encoding in different ways: a blank within the text, a length that is
    // no multiple of four, padding before the end, and bytes outside the alphabet. In contrast to
    // a buffer that is too small, undecodable text leaves the size as it was.
    for (const char* garbage : {"not base64", "abc", "ab=c", "\xFF\xFE\xFD\xFC"})
    {
        SCOPED_TRACE(garbage);
        ASSERT_TRUE(ini.WriteString("garbage", garbage));
        void* kept = nullptr;
        std::uint64_t keptSize = 5;
        int keptIntSize = 6;
        EXPECT_FALSE(ini.ReadBinary("garbage", kept, keptSize));
        EXPECT_FALSE(ini.ReadBinary("garbage", kept, keptIntSize));
        EXPECT_FALSE(ini.ReadBinaryInto("garbage", nullptr, keptSize));
        EXPECT_EQ(kept, nullptr);
        EXPECT_EQ(keptSize, 5u);
        EXPECT_EQ(keptIntSize, 6);
    }
}

TEST(CIniDataObject, AValueAndANestedObjectOfOneNameReplaceEachOther)
{
    CIniDataObject ini("Root");
    CWriteWith nested([](IWriteDataStream& s) { return s.WriteInt("x", 1); });

    ASSERT_TRUE(ini.WriteInt("n", 5));
    // The number is dropped when the object takes its name. HasValue still answers true, because
    // it covers nested objects as well as keys.
    ASSERT_TRUE(ini.WriteObject("n", nested));
    int n = 0;
    EXPECT_FALSE(ini.ReadInt("n", n));
    EXPECT_TRUE(ini.HasValue("n"));

    ASSERT_TRUE(ini.WriteInt("n", 6));
    CReadWith reader([](const IReadDataStream&) { return true; });
    EXPECT_FALSE(ini.ReadObject("n", reader));
    EXPECT_EQ(reader.GetCalls(), 0);
    EXPECT_EQ(ReadIntOr(ini, "n", 0), 6); // reading it as an object did not drop it
    // Writing 6 has to drop the section of the earlier object as well, or both would be found in
    // the file.
    EXPECT_EQ(SaveText(ini, "replace").find("[Root/n]"), std::string::npos);
}

TEST(CIniDataObject, ARewrittenObjectKeepsNothingOfItsOldContents)
{
    CIniDataObject ini("Root");
    // Nested two levels down, so that clearing "obj" has to reach beyond its direct children.
    // "deeper" holds no key of its own and shows up in the file only as part of the path to
    // "deepest".
    CWriteWith deepest([](IWriteDataStream& s) { return s.WriteInt("z", 1); });
    CWriteWith deeper([&](IWriteDataStream& s) { return s.WriteObject("deepest", deepest); });
    CWriteWith old([&](IWriteDataStream& s) { return s.WriteInt("a", 1) && s.WriteObject("deeper", deeper); });
    CWriteWith fresh([](IWriteDataStream& s) { return s.WriteInt("b", 2); });
    ASSERT_TRUE(ini.WriteObject("obj", old));
    ASSERT_TRUE(ini.WriteObject("obj", fresh));

    // Both start as true, so the checks fail if the reader is never called.
    bool sawA = true, sawDeeper = true;
    int b = 0;
    CReadWith reader([&](const IReadDataStream& s) {
        int a = 0;
        CReadWith any([](const IReadDataStream&) { return true; });
        sawA = s.ReadInt("a", a);
        sawDeeper = s.ReadObject("deeper", any);
        return s.ReadInt("b", b);
    });
    EXPECT_TRUE(ini.ReadObject("obj", reader));
    EXPECT_FALSE(sawA);
    EXPECT_FALSE(sawDeeper);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(SaveText(ini, "rewrite").find("deeper"), std::string::npos);
}

TEST(CIniDataObject, AnObjectThatWritesNothingLeavesNoSection)
{
    CIniDataObject ini("Root");
    CWriteWith nothing([](IWriteDataStream&) { return true; });
    // An object whose only child writes nothing is itself empty, so the rule has to work upwards.
    // In "keeps" the key x is enough to hold the section.
    CWriteWith onlyEmptyChild([&](IWriteDataStream& s) { return s.WriteObject("inner", nothing); });
    CWriteWith keeps([&](IWriteDataStream& s) { return s.WriteObject("inner", nothing) && s.WriteInt("x", 1); });
    ASSERT_TRUE(ini.WriteObject("empty", nothing));
    ASSERT_TRUE(ini.WriteObject("outer", onlyEmptyChild));
    ASSERT_TRUE(ini.WriteObject("kept", keeps));
    // The writes above reported success, yet nothing is there afterwards: a caller can't tell an
    // empty object from one that was never written.
    EXPECT_FALSE(ini.HasValue("empty"));
    EXPECT_FALSE(ini.HasValue("outer"));
    EXPECT_TRUE(ini.HasValue("kept"));

    CIniDataObject loaded("Root");
    ReloadInto(ini, loaded, "emptyobject");
    CReadWith reader([](const IReadDataStream&) { return true; });
    EXPECT_FALSE(loaded.ReadObject("empty", reader));
    EXPECT_FALSE(loaded.ReadObject("outer", reader));
    EXPECT_EQ(reader.GetCalls(), 0);
    EXPECT_TRUE(loaded.ReadObject("kept", reader));
    EXPECT_EQ(SaveText(ini, "emptyobjecttext").find("empty"), std::string::npos);
}

TEST(CIniDataObject, RemoveValueAndRemoveAllStayInsideTheirObject)
{
    CTempFile file("remove");
    // The names [Root/nn] and [RootOther] begin like [Root/n] and [Root] without belonging to
    // them. Removal that compared only the beginning of the name, without the slash, would take
    // them too.
    file.Write("[Root]\na = 1\nb = 2\n[Root/n]\nx = 1\n[Root/n/deep]\ny = 1\n[Root/nn]\nz = 1\n"
               "[RootOther]\nk = 1\n[Other]\nk = 2\n");
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.LoadFile(file.Path()));

    EXPECT_TRUE(ini.RemoveValue("a"));
    // Removing a nested object takes its whole subtree, here [Root/n] and [Root/n/deep].
    EXPECT_TRUE(ini.RemoveValue("n"));
    EXPECT_FALSE(ini.HasValue("a"));
    EXPECT_TRUE(ini.HasValue("b"));
    EXPECT_FALSE(ini.HasValue("n"));
    EXPECT_TRUE(ini.HasValue("nn"));
    std::string text = SaveText(ini, "remove2");
    EXPECT_EQ(text.find("[Root/n/deep]"), std::string::npos) << text;

    ini.RemoveAll();
    EXPECT_FALSE(ini.HasValue("b"));
    EXPECT_FALSE(ini.HasValue("nn"));
    text = SaveText(ini, "remove3");
    // The first "[Root" left in the text is the one in [RootOther], so no section of the root
    // itself stands before it.
    EXPECT_EQ(text.find("[Root"), text.find("[RootOther]")) << text;
    EXPECT_NE(text.find("[Other]"), std::string::npos) << text;
}

TEST(CIniDataObject, LoadingReplacesTheRootAndAddsOtherSections)
{
    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt("old", 1));
    ASSERT_TRUE(ini.WriteInt("kept", 1));
    CTempFile file("load");
    // One file mixes a UTF-8 signature, comments with both signs, both kinds of line end, a key
    // before any section and an empty section name.
    file.Write("\xEF\xBB\xBF; a comment\n\nglobal = g\r\n[Root]\r\nnew = 2\r\n# another\n[Extra]\nk = v\n[]\nh = 3\n");
    ASSERT_TRUE(ini.LoadFile(file.Path()));

    int value = 0;
    // The file has a [Root] section without these keys, and loading replaces the root's contents
    // instead of merging into them.
    EXPECT_FALSE(ini.ReadInt("old", value));
    EXPECT_FALSE(ini.ReadInt("kept", value));
    EXPECT_EQ(ReadIntOr(ini, "new", 0), 2);
    const std::string text = SaveText(ini, "load2");
    EXPECT_NE(text.find("[Extra]\nk = v"), std::string::npos) << text;
    EXPECT_NE(text.find("global = g"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
}

TEST(CIniDataObject, ASignatureBehindBlankSpaceIsNoPartOfTheFirstKey)
{
    // The literals are split before the "e" because it is a hex digit: written together, \xBFe
    // would be read as one escape.
    for (const char* text : {"  \xEF\xBB\xBF" "e= ", "\n\t\xEF\xBB\xBF" "e = 1\n"})
    {
        CIniDataObject ini("Root");
        CTempFile file("signature");
        file.Write(text);
        ASSERT_TRUE(ini.LoadFile(file.Path())) << text;
        const std::string saved = SaveText(ini, "signature2");
        EXPECT_EQ(saved.find("\xEF\xBB\xBF"), std::string::npos) << saved;
        // Position 0 shows that the key belongs to no section, is saved ahead of any header, and
        // has nothing left in front of it.
        EXPECT_EQ(saved.find("e ="), 0u) << saved;
        CIniDataObject reloaded("Root");
        CTempFile again("signature3");
        again.Write(saved.c_str());
        ASSERT_TRUE(reloaded.LoadFile(again.Path()));
        // Saving what was just loaded from a save must give the same text, or files would change a
        // little on every pass.
        EXPECT_EQ(SaveText(reloaded, "signature4"), saved);
    }
}

TEST(CIniDataObject, RepeatedAndEmptySectionsSaveAsTheyLoad)
{
    // A repeated section adds its keys to the first (a repeated key keeps its last value); an
    // empty section name stands for the keys before any section. Saved and loaded again, such a
    // file must save the same text and keep every value.
    const struct
    {
        const char* what;
        const char* text;
        // What the root must hold after loading. The first case repeats the section as [root],
        // which counts as the same one since names ignore case; in the second, b goes from 5 to 2
        // as the later line wins.
        int a;
        int b;
    } cases[] = {
        {"a repeated section", "[Root]\na = 1\n[Other]\nx = 1\n[root]\nb = 2\n", 1, 2},
        {"a repeated key", "[Root]\na = 1\nb = 5\n[Root]\nb = 2\n", 1, 2},
        {"an empty section name", "[]\n\n[Root]\na = 1\nb = 2\n", 1, 2},
        {"an empty section name between sections", "[Root]\na = 1\n[]\n[Root/x]\nb = 2\n[Root]\nb = 2\n", 1, 2},
        {"an empty section name with keys", "g = 0\n[Root]\na = 1\n[]\nh = 3\n[Root]\nb = 2\n", 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFile file("sections");
        file.Write(c.text);
        CIniDataObject loaded("Root");
        ASSERT_TRUE(loaded.LoadFile(file.Path()));
        EXPECT_EQ(ReadIntOr(loaded, "a", 0), c.a);
        EXPECT_EQ(ReadIntOr(loaded, "b", 0), c.b);
        const std::string saved = SaveText(loaded, "sections1");
        CIniDataObject reloaded("Root");
        ReloadInto(loaded, reloaded, "sections2");
        EXPECT_EQ(SaveText(reloaded, "sections3"), saved);
        EXPECT_EQ(ReadIntOr(reloaded, "a", 0), c.a);
        EXPECT_EQ(ReadIntOr(reloaded, "b", 0), c.b);
    }
}

TEST(CIniDataObject, AFileThatCannotBeReadLeavesTheDocumentAsItWas)
{
    // Some samples put the valid line "new = 2" before the fault, so a loader that applied lines
    // as it parsed them would leave "new" behind. The two samples with a NUL byte carry an
    // explicit length, because a plain literal would end at the NUL and, in the first of them,
    // leave a valid file.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"a line that is no key", "[Root]\nnew = 2\njust words\n"},
        {"an unclosed section", "[Root\nnew = 2\n"},
        {"text after a section", "[Root] trailing\nnew = 2\n"},
        {"an empty key", "[Root]\n= 2\n"},
        {"a NUL byte", std::string("[Root]\nnew = 2\0\n", 15)},
        {"binary bytes", std::string("\x01\x02\xFF\0\x80[", 6)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CIniDataObject ini("Root");
        ASSERT_TRUE(ini.WriteInt("old", 1));
        CTempFile file("bad");
        file.Write(c.text);
        EXPECT_FALSE(ini.LoadFile(file.Path()));
        EXPECT_EQ(ReadIntOr(ini, "old", 0), 1);
        int value = 0;
        EXPECT_FALSE(ini.ReadInt("new", value));
    }

    CIniDataObject ini("Root");
    ASSERT_TRUE(ini.WriteInt("old", 1));
    // A file that can't be opened and a null path fail like a malformed one and leave the old
    // value in place; saving reports the same failures.
    EXPECT_FALSE(ini.LoadFile((testing::TempDir() + "velmor_no_such_folder/none.ini").c_str()));
    EXPECT_FALSE(ini.LoadFile(nullptr));
    EXPECT_EQ(ReadIntOr(ini, "old", 0), 1);
    EXPECT_FALSE(ini.SaveFile((testing::TempDir() + "velmor_no_such_folder/out.ini").c_str()));
    EXPECT_FALSE(ini.SaveFile(nullptr));
}

TEST(CIniDataObject, ArbitraryBytesNeverCrashTheLoader)
{
    // A fixed pseudo-random sequence biased toward the characters the parser cares about.
    const char alphabet[] = "[]=;#/ \t\r\n&#x;ab\0\xFF";
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    std::uint32_t state = 12345;
    CTempFile file("fuzz");
    for (int round = 0; round < 200; ++round)
    {
        std::string text;
        const int length = static_cast<int>(state % 64);
        for (int i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The upper bits are used because the low bits of such a generator repeat after short
            // periods. Subtracting 1 leaves out the terminating NUL of the literal, while the NUL
            // written inside it can still be drawn.
            text += alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        file.Write(text);
        // The root and the names read below use the letters a and b from the alphabet, so a
        // generated section or key can actually match them.
        CIniDataObject ini("a");
        if (ini.LoadFile(file.Path()))
        {
            (void)ReadText(ini, "b");
            int value = 0;
            (void)ini.ReadInt("a", value);
            // The results don't matter here. Reading merely takes whatever was accepted through
            // the number, text and nested object paths.
            CReadWith any([](const IReadDataStream& s) { return !ReadText(s, "a").empty(); });
            (void)ini.ReadObject("b", any);
        }
    }
}
