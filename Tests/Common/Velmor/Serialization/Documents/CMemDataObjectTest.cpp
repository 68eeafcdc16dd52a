/*
 * Checks the in-memory object as a stream in its own right and in its stored form, which holds a
 * sorted name list under "ids" and a kind and value per name under "data". StoredForm writes that
 * form into a second memory object, and Nested copies a part out of it for inspection. The tests
 * then feed stored forms, some built by hand to be malformed or partial, into targets that already
 * hold values. They look at what was updated, removed or left alone, and one carries the stored
 * form through an XML document.
 */
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include "Support/CRecordingWriteStream.h"
#include "Support/StreamProbes.h"
#include "Velmor/Serialization/Documents/CMemDataObjectWriter.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Velmor::Serialization;
using Velmor::Testing::CRecordingWriteStream;
using Velmor::Testing::CWriteWith;

namespace
{

// The fallback also comes back when the name holds a value of another kind, because the read fails
// then too.
int ReadMemIntOr(const IReadDataStream& stream, const char* name, int fallback)
{
    int value = fallback;
    (void)stream.ReadInt(name, value); // absent: the fallback stays
    return value;
}

std::string ReadStringOr(const IReadDataStream& stream, const char* name, const char* fallback)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return fallback;
    // A stored null text reads as success with a null pointer. It gets a text of its own here, so
    // it is not mistaken for a missing value.
    std::string value = text != nullptr ? text : "(null)";
    delete[] text;
    return value;
}

// The stored form of an object, as SerializeTo writes it into memory.
std::unique_ptr<CMemDataObject> StoredForm(const CMemDataObject& object)
{
    auto stored = std::make_unique<CMemDataObject>();
    object.SerializeTo(*stored);
    return stored;
}

// Reads a nested object of a stream into a plain memory object, to look at it.
class CGrab final : public IDeSerialize
{
public:
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        // The cast to a reference throws std::bad_cast if the nested stream is not a memory
        // object, so this works only on reads from one. The copy belongs to the grab and can be
        // examined after the read has ended.
        const auto& mem = dynamic_cast<const CMemDataObject&>(stream);
        object = std::make_unique<CMemDataObject>(mem);
        return true;
    }
    std::unique_ptr<CMemDataObject> object;
};

// Gives null when the name is missing or the read fails, so callers check the pointer before they
// use it.
std::unique_ptr<CMemDataObject> Nested(const IReadDataStream& stream, const char* name)
{
    CGrab grab;
    return stream.ReadObject(name, grab) ? std::move(grab.object) : nullptr;
}

} // namespace

TEST(CMemDataObject, StoresOneValuePerNonEmptyName)
{
    CMemDataObject object;
    // A write with an empty or null name reports success but stores nothing, as the count shows.
    EXPECT_TRUE(object.WriteInt("", 1));
    EXPECT_TRUE(object.WriteInt(nullptr, 1));
    EXPECT_EQ(object.GetCount(), 0);

    object.WriteInt("a", 1);
    // A name holds one value of one kind: the text replaces the number, and reading it as an int
    // fails from then on.
    object.WriteString("a", "now text");
    EXPECT_EQ(object.GetCount(), 1);
    int number = 0;
    EXPECT_FALSE(object.ReadInt("a", number));
    EXPECT_EQ(ReadStringOr(object, "a", ""), "now text");

    object.WriteInt("n", 4);
    double asDouble = 0;
    EXPECT_FALSE(object.ReadDouble("n", asDouble)); // no conversion between kinds
    EXPECT_EQ(ReadMemIntOr(object, "n", 0), 4);
    EXPECT_FALSE(object.ReadInt("missing", number));
    EXPECT_FALSE(object.ReadInt(nullptr, number));

    object.WriteString("null", nullptr);
    // A marker that is not null, so the check shows that the read really set the pointer to null.
    // It is never dereferenced.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(object.ReadString("null", text));
    EXPECT_EQ(text, nullptr);

    EXPECT_TRUE(object.RemoveValue("n"));
    // Removing a name that is already gone still counts as success, and so does a null name.
    EXPECT_TRUE(object.RemoveValue("n"));
    EXPECT_TRUE(object.RemoveValue(nullptr));
    EXPECT_FALSE(object.HasValue("n"));
    object.RemoveAll();
    EXPECT_EQ(object.GetCount(), 0);
}

TEST(CMemDataObject, NestedObjectsKeepTheSourcesFailure)
{
    CMemDataObject object(reinterpret_cast<const void*>(0x10));
    // The source writes a value and then reports failure. WriteObject passes the failure on but
    // does not roll back what was already written.
    const bool written = object.WriteObject("child", CWriteWith([](IWriteDataStream& stream) {
                                                stream.WriteInt("part", 1);
                                                return false;
                                            }));
    EXPECT_FALSE(written);
    auto child = Nested(object, "child"); // what the source wrote is kept
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadMemIntOr(*child, "part", 0), 1);
    // The nested object takes over the context of the object it was written into.
    EXPECT_EQ(object.GetBuffer("child")->GetObject()->GetContext(), reinterpret_cast<const void*>(0x10));
}

TEST(CMemDataObject, StoresSortedNamesThenTheValues)
{
    CMemDataObject object;
    // Written in the order b, a, c, so the ids below prove that the names are sorted and not
    // listed as written.
    object.WriteInt("b", 2);
    object.WriteString("a", "one");
    object.WriteDouble("c", 3.5);
    const auto stored = StoredForm(object);
    const auto ids = Nested(*stored, "ids");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ReadMemIntOr(*ids, "idCount", -1), 3);
    EXPECT_EQ(ReadStringOr(*ids, "id0", ""), "a");
    EXPECT_EQ(ReadStringOr(*ids, "id1", ""), "b");
    EXPECT_EQ(ReadStringOr(*ids, "id2", ""), "c");
    const auto data = Nested(*stored, "data");
    ASSERT_NE(data, nullptr);
    const auto b = Nested(*data, "b");
    ASSERT_NE(b, nullptr);
    // In the stored form a value becomes a small object with its kind as text beside the value
    // itself.
    EXPECT_EQ(ReadStringOr(*b, "type", ""), "Int32");
    EXPECT_EQ(ReadMemIntOr(*b, "value", 0), 2);
}

TEST(CMemDataObject, StoredFormRoundTripsEveryKindAndNesting)
{
    CMemDataObject object;
    object.WriteBool("bool", true);
    object.WriteInt("int", -3);
    // Needs more than 32 bits, so a value passed through an int on the way would not survive.
    object.WriteInt64("int64", std::int64_t(1) << 50);
    object.WriteFloat("float", 0.5f);
    object.WriteDouble("double", 1e300);
    object.WriteString("text", "héllo");
    object.WriteString("null", nullptr);
    // The data begins with a zero byte, so its length has to come from the 3 and not from a
    // terminator.
    object.WriteBinary("bytes", "\0\1\2", 3);
    object.WriteObject("inner", CWriteWith([](IWriteDataStream& stream) {
                           return stream.WriteInt("deep", 9) &&
                                  stream.WriteObject("deeper", CWriteWith([](IWriteDataStream& s) {
                                                         return s.WriteString("leaf", "x");
                                                     }));
                       }));

    const auto stored = StoredForm(object);
    CMemDataObject copy;
    EXPECT_TRUE(copy.DeSerializeFrom(*stored));
    EXPECT_EQ(copy.GetSortedNames(), object.GetSortedNames());
    for (const std::string& name : object.GetSortedNames())
    {
        SCOPED_TRACE(name);
        const CDataBuffer* a = object.GetBuffer(name.c_str());
        const CDataBuffer* b = copy.GetBuffer(name.c_str());
        ASSERT_NE(b, nullptr);
        // The loop compares kind and size for every name; the contents of bytes, null text and
        // nested objects are checked separately after it.
        EXPECT_EQ(a->GetType(), b->GetType());
        EXPECT_EQ(a->GetSize(), b->GetSize());
    }
    EXPECT_TRUE(copy.GetBuffer("bytes")->Equals("\0\1\2", 3));
    // The cast makes the argument a text pointer, so the comparison is with null text.
    EXPECT_TRUE(copy.GetBuffer("null")->Equals(static_cast<const char*>(nullptr)));
    const auto inner = Nested(copy, "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ReadMemIntOr(*inner, "deep", 0), 9);
    const auto deeper = Nested(*inner, "deeper");
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(ReadStringOr(*deeper, "leaf", ""), "x");
    // values read into a fresh buffer do not inherit the reader's context
    EXPECT_EQ(copy.GetBuffer("inner")->GetObject()->GetContext(), nullptr);
}

TEST(CMemDataObject, ReadingRemovesUnlistedValuesAndUpdatesOthersInPlace)
{
    CMemDataObject source;
    source.WriteInt("y", 20);
    source.WriteInt("z", 30);
    const auto stored = StoredForm(source);

    CMemDataObject target;
    target.WriteInt("x", 1);
    target.WriteInt("y", 2);
    // Kept to show that "y" is updated within its existing buffer: code that holds the pointer
    // sees 20 afterwards. "x" is not in the list and goes, while "z" is added.
    const CDataBuffer* y = target.GetBuffer("y");
    EXPECT_TRUE(target.DeSerializeFrom(*stored));
    EXPECT_FALSE(target.HasValue("x"));
    EXPECT_EQ(target.GetBuffer("y"), y);
    EXPECT_EQ(ReadMemIntOr(target, "y", 0), 20);
    EXPECT_EQ(ReadMemIntOr(target, "z", 0), 30);
}

TEST(CMemDataObject, AValueWithAnUnknownKindFailsAndStaysAsItWas)
{
    CMemDataObject source;
    source.WriteInt("v", 5);
    auto stored = StoredForm(source);
    // rewrite the stored kind of v as a name that is none of the nine
    CMemDataObject data;
    data.WriteObject("v", CWriteWith([](IWriteDataStream& stream) {
                         return stream.WriteString("type", "Text") && stream.WriteInt("value", 6);
                     }));
    // The writer puts the values of "data" there as they are. Passing the object itself would
    // write its stored form instead, with ids and data of its own one level too deep.
    stored->WriteObject("data", CMemDataObjectWriter(&data));

    CMemDataObject target;
    target.WriteInt("v", 1);
    EXPECT_FALSE(target.DeSerializeFrom(*stored));
    // Neither the new value 6 nor an empty one may take the place of the old 1 when the kind can't
    // be resolved.
    EXPECT_EQ(ReadMemIntOr(target, "v", 0), 1);
}

TEST(CMemDataObject, AMalformedNameListFailsAndChangesNothing)
{
    // The announced count and the names really present disagree in the last two cases: a count of
    // 3 with only id0 and id1 leaves id2 missing, and a billion is announced for two names. The
    // negative count comes with no names at all.
    const struct
    {
        const char* what;
        int count;
        int stored;
    } cases[] = {
        {"negative count", -1, 0}, {"count beyond the stored names", 1000000000, 2}, {"one name missing", 3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemDataObject stored;
        const int count = c.count;
        const int names = c.stored;
        stored.WriteObject("ids", CWriteWith([count, names](IWriteDataStream& stream) {
                               stream.WriteInt("idCount", count);
                               for (int i = 0; i < names; ++i)
                                   stream.WriteString(("id" + std::to_string(i)).c_str(), i == 0 ? "a" : "b");
                               return true;
                           }));
        stored.WriteObject("data", CWriteWith([](IWriteDataStream&) { return true; }));
        CMemDataObject target;
        target.WriteInt("keep", 7);
        EXPECT_FALSE(target.DeSerializeFrom(stored));
        // The list has to be checked as a whole before anything is removed or added; otherwise
        // "keep", which no list names, would be gone by the time the fault is found.
        EXPECT_EQ(target.GetSortedNames(), std::vector<std::string>{"keep"});
        EXPECT_EQ(ReadMemIntOr(target, "keep", 0), 7);
    }
    CMemDataObject withoutIds;
    CMemDataObject target;
    target.WriteInt("keep", 7);
    // A full stream without any name list is an error and not an empty object, so the target isn't
    // cleared.
    EXPECT_FALSE(target.DeSerializeFrom(withoutIds));
    EXPECT_EQ(ReadMemIntOr(target, "keep", 0), 7);
}

TEST(CMemDataObject, APartialStreamChangesOnlyWhatItHolds)
{
    CMemDataObject target;
    target.WriteInt("a", 1);
    target.WriteInt("b", 2);
    target.WriteInt("c", 3);

    // the list names only position 1 ("b" in strcmp order) and adds "d" after the current names
    CMemDataObject partial;
    // The flag turns missing entries from an error into "unchanged".
    partial.SetModeFlag(true);
    // The count is the length of the resulting list. Positions 0 and 2 are not given and keep "a"
    // and "c", position 1 repeats "b", and position 3 lies beyond the three current names and
    // therefore adds "d".
    partial.WriteObject("ids", CWriteWith([](IWriteDataStream& stream) {
                            return stream.WriteInt("idCount", 4) && stream.WriteString("id1", "b") &&
                                   stream.WriteString("id3", "d");
                        }));
    partial.WriteObject(
        "data", CWriteWith([](IWriteDataStream& stream) {
            // "b" comes without a type because the target already holds it as an Int32 that can
            // take the 20. "d" is new and has to name its kind.
            return stream.WriteObject("b", CWriteWith([](IWriteDataStream& s) { return s.WriteInt("value", 20); })) &&
                   stream.WriteObject("d", CWriteWith([](IWriteDataStream& s) {
                                          return s.WriteString("type", "Int32") && s.WriteInt("value", 40);
                                      }));
        }));
    EXPECT_TRUE(target.DeSerializeFrom(partial));
    EXPECT_EQ(target.GetSortedNames(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(ReadMemIntOr(target, "a", 0), 1);
    EXPECT_EQ(ReadMemIntOr(target, "b", 0), 20);
    EXPECT_EQ(ReadMemIntOr(target, "c", 0), 3);
    EXPECT_EQ(ReadMemIntOr(target, "d", 0), 40);

    CMemDataObject empty;
    empty.SetModeFlag(true);
    // With the flag set, even a missing name list is accepted and means that nothing changed.
    EXPECT_TRUE(target.DeSerializeFrom(empty));
    EXPECT_EQ(target.GetCount(), 4);
}

TEST(CMemDataObject, CopiesHoldTheirOwnNestedValues)
{
    CMemDataObject original(reinterpret_cast<const void*>(0x20));
    original.WriteObject("child", CWriteWith([](IWriteDataStream& stream) { return stream.WriteInt("v", 1); }));
    // Null text and empty bytes have no content to copy, yet their names must still appear in the
    // copy.
    original.WriteString("null", nullptr);
    original.WriteBinary("empty", nullptr, 0);

    CMemDataObject copy(original);
    EXPECT_EQ(copy.GetContext(), original.GetContext());
    EXPECT_EQ(copy.GetSortedNames(), original.GetSortedNames());
    // Changes the original after copying: the copy keeps 1, so nested objects are duplicated and
    // not shared.
    original.GetBuffer("child")->GetObject()->WriteInt("v", 2);
    const auto child = Nested(copy, "child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadMemIntOr(*child, "v", 0), 1);
    EXPECT_NE(copy.GetBuffer("child")->GetObject(), original.GetBuffer("child")->GetObject());
}

TEST(CMemDataObject, CopyKeepsANameReadWithoutAValue)
{
    CMemDataObject stored;
    stored.WriteObject("ids", CWriteWith([](IWriteDataStream& stream) {
                           return stream.WriteInt("idCount", 2) && stream.WriteString("id0", "gap") &&
                                  stream.WriteString("id1", "v");
                       }));
    stored.WriteObject("data", CWriteWith([](IWriteDataStream& stream) {
                           return stream.WriteObject("gap", CWriteWith([](IWriteDataStream& value) {
                                                         // The kind "None" comes without a value. Reading
                                                         // accepts it, and the name stays in the object with
                                                         // a buffer that holds nothing.
                                                         return value.WriteString("type", "None");
                                                     })) &&
                                  stream.WriteObject("v", CWriteWith([](IWriteDataStream& value) {
                                                         return value.WriteString("type", "Int32") &&
                                                                value.WriteInt("value", 4);
                                                     }));
                       }));
    CMemDataObject original;
    ASSERT_TRUE(original.DeSerializeFrom(stored));
    ASSERT_TRUE(original.HasValue("gap"));

    const CMemDataObject copy(original);
    // A copy made by writing values across would lose "gap", as there is no value to write; the
    // names have to be carried over as well.
    EXPECT_EQ(copy.GetSortedNames(), original.GetSortedNames());
    EXPECT_EQ(copy.GetBuffer("gap")->GetType(), kDataNone);
    EXPECT_TRUE(copy.GetBuffer("v")->Equals(4));
}

TEST(CMemDataObject, CopyToWritesEveryValueAsItIs)
{
    CMemDataObject object;
    object.WriteInt("n", 3);
    object.WriteObject("o", CWriteWith([](IWriteDataStream& stream) { return stream.WriteBool("f", false); }));
    std::vector<std::string> lines;
    CRecordingWriteStream stream(lines);
    EXPECT_TRUE(object.CopyTo(stream));
    // Sorted because the order in which CopyTo visits the names is not part of what is checked
    // here.
    std::sort(lines.begin(), lines.end());
    // The nested object appears as "o{}" and its value as "o/f=false", without the ids and data of
    // the stored form.
    EXPECT_EQ(lines, (std::vector<std::string>{"n=3", "o/f=false", "o{}"}));

    object.WriteString("null", nullptr);
    lines.clear();
    EXPECT_FALSE(object.CopyTo(stream)); // a null text cannot be written as it is
    EXPECT_FALSE(CMemDataObjectWriter(nullptr).SerializeTo(stream));
}

TEST(CMemDataObject, SurvivesAnXmlDocument)
{
    CMemDataObject object;
    object.WriteBool("bool", true);
    object.WriteInt("int", -3);
    // The added 1 needs 51 significant bits, so the value would change if it went through a float
    // or a rounded decimal form.
    object.WriteInt64("int64", (std::int64_t(1) << 50) + 1);
    object.WriteFloat("float", 0.1f);
    object.WriteDouble("double", 0.1);
    object.WriteString("text", "a<b & \"c\"");
    object.WriteString("empty", "");
    object.WriteBinary("bytes", "\0\1\2\377", 4);
    object.WriteObject("inner", CWriteWith([](IWriteDataStream& stream) { return stream.WriteInt("deep", 9); }));

    CXmlDataObject document("Preset");
    ASSERT_TRUE(document.WriteObject("memory", object));
    char* text = nullptr;
    ASSERT_TRUE(document.Print(text));
    // The root name differs from "Preset" on purpose: parsing replaces it with the root found in
    // the text.
    CXmlDataObject parsed("Other");
    const bool parsedOk = parsed.Parse(text);
    // Freed before the check, since a failing ASSERT leaves the test at once and would leak the
    // text.
    delete[] text;
    ASSERT_TRUE(parsedOk);

    CMemDataObject copy;
    // This value is not in the stored list, so the read must remove it for the names to match
    // below.
    copy.WriteInt("stale", 1);
    ASSERT_TRUE(parsed.ReadObject("memory", copy));
    EXPECT_EQ(copy.GetSortedNames(), object.GetSortedNames());
    for (const std::string& name : object.GetSortedNames())
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(copy.GetBuffer(name.c_str())->GetType(), object.GetBuffer(name.c_str())->GetType());
    }
    EXPECT_TRUE(copy.GetBuffer("int64")->Equals((std::int64_t(1) << 50) + 1));
    EXPECT_TRUE(copy.GetBuffer("float")->Equals(0.1f));
    EXPECT_TRUE(copy.GetBuffer("double")->Equals(0.1));
    EXPECT_EQ(ReadStringOr(copy, "text", ""), "a<b & \"c\"");
    // The fallback differs from the expected text, so an empty value lost in the document would
    // show up as "(absent)".
    EXPECT_EQ(ReadStringOr(copy, "empty", "(absent)"), "");
    EXPECT_TRUE(copy.GetBuffer("bytes")->Equals("\0\1\2\377", 4));
    const auto inner = Nested(copy, "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ReadMemIntOr(*inner, "deep", 0), 9);
}
