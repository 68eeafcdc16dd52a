/*
 * Exercises the object clipboard on top of an in-memory clipboard, from copying an object to
 * finding, creating and pasting it. A copy is XML text stored under a type name built from a fixed
 * prefix, a data type in brackets and an object name. Lookups go by that type name, and by the
 * class id inside the XML when the item is named after an interface. Several tests put hand-made
 * items beside or in place of copied ones to reach cases that a copy would not produce. The typed
 * tests rely on two shape classes registered during static initialization.
 */
#include "Velmor/Serialization/CObjectClipboard.h"

#include "CNestedRecord.h"
#include "Support/StreamProbes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/ITypeSerializable.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Velmor::Serialization::CObjectClipboard;
using Velmor::Serialization::CXmlDataObject;
using Velmor::Serialization::IReadDataStream;
using Velmor::Serialization::ITypeSerializable;
using Velmor::Serialization::IWriteDataStream;
using Velmor::System::CMemoryClipboard;
using Velmor::Testing::CReadWith;
using Velmor::Testing::CWriteWith;

namespace ObjectClipboardTests
{

// InterfaceId has two uses in the tests: it asks for the classes registered for IShape, and it
// serves as the object name of items that may hold whichever shape was copied.
class IShape : public virtual ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{5E0C8A51-7B7A-4C1B-9F57-2A43C6D1E001}";
    static constexpr const char* InterfaceName = "IShape";
    virtual int GetSize() const = 0;
};

// A shape with one size value, stored under the value name given by Name.
template <const char* const& Id, const char* const& Name>
class TShape final : public IShape
{
public:
    static constexpr const char* ClassId = Id;
    // A size of 0 marks a shape that was created but not yet filled by a paste.
    explicit TShape(int size = 0) : mSize(size) {}
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt(Name, mSize); }
    bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt(Name, mSize); }
    int GetSize() const override { return mSize; }

private:
    int mSize;
};

// TShape takes these pointers by reference as template arguments, so they must be objects with
// static storage; a string literal can't be used there directly.
constexpr const char* SquareId = "{5E0C8A51-7B7A-4C1B-9F57-2A43C6D1E002}";
constexpr const char* CircleId = "{5E0C8A51-7B7A-4C1B-9F57-2A43C6D1E003}";
constexpr const char* UnknownId = "{5E0C8A51-7B7A-4C1B-9F57-2A43C6D1E004}";
// Squares and circles store their size under different names, so the XML shows which class wrote
// it, and the data of one can't be read as the other.
constexpr const char* SideName = "side";
constexpr const char* RadiusName = "radius";
using CSquare = TShape<SquareId, SideName>;
using CCircle = TShape<CircleId, RadiusName>;
using CUnknownShape = TShape<UnknownId, SideName>; // never registered

// Runs before the tests start. The && stops at the first failure, so CCircle is registered only
// after CSquare succeeded; the first test asserts the result.
const bool registered =
    Velmor::Runtime::RegisterClass<CSquare, IShape>() && Velmor::Runtime::RegisterClass<CCircle, IShape>();

} // namespace ObjectClipboardTests

using namespace ObjectClipboardTests;

namespace
{

// Spells out the expected type name without asking the class under test. Data type "shapes" and
// name "x" give the fixed prefix followed by "[shapes]-x".
std::string Prefixed(const std::string& dataType, const std::string& name)
{
    return "_TarnwickAudio_-[" + dataType + "]-" + name;
}

// Keeps the order of the clipboard's iterator, so comparing the result with a list checks the
// order of the items as well as their names.
std::vector<std::string> TypeNames(CMemoryClipboard& clipboard)
{
    std::vector<std::string> names;
    auto it = clipboard.CreateTypesIterator();
    for (it->First(); !it->IsDone(); it->Next())
        names.emplace_back(it->GetValue());
    return names;
}

std::string StoredBytes(CMemoryClipboard& clipboard, const std::string& typeName)
{
    auto data = clipboard.GetData(typeName.c_str());
    if (!data)
        return "<none>";
    return std::string(static_cast<const char*>(data->GetBytes()), data->GetSize());
}

// Stores exactly the given bytes and adds no terminating NUL; callers append one where the case
// needs it.
bool PutRaw(CMemoryClipboard& clipboard, const std::string& typeName, const std::string& bytes)
{
    return clipboard.SetData(bytes.data(), static_cast<int>(bytes.size()), typeName.c_str());
}

// A plain object with two values.
struct CPoint final : Velmor::Serialization::ISerializable
{
    int x = 0;
    int y = 0;
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return stream.WriteInt("x", x) && stream.WriteInt("y", y);
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        // Both reads run before the results are combined, so a missing "x" does not keep "y" from
        // being read.
        const bool readX = stream.ReadInt("x", x);
        const bool readY = stream.ReadInt("y", y);
        return readX && readY;
    }
};

CPoint MakePoint(int x, int y)
{
    CPoint point;
    point.x = x;
    point.y = y;
    return point;
}

// Copied text starts with this declaration. The hand-made items leave it out, and those that are
// well formed still paste.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace

TEST(CObjectClipboard, StoresFramedCompactXmlWithItsTerminatingNul)
{
    ASSERT_TRUE(registered);
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);

    ASSERT_TRUE(objects.Copy(MakePoint(1, -2), "gain", "curves"));
    // With a null name the class id becomes the object name, so the square is stored under
    // SquareId. The circle keeps the name "named", and its class id appears only in the XML.
    ASSERT_TRUE(objects.CopyTyped(CSquare(5), nullptr, "shapes"));
    ASSERT_TRUE(objects.CopyTyped(CCircle(7), "named", "shapes"));

    EXPECT_EQ(TypeNames(clipboard),
              (std::vector<std::string>{"_TarnwickAudio_-[curves]-gain", Prefixed("shapes", SquareId),
                                        Prefixed("shapes", "named")}));
    // Built by count, because a std::string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // Copy writes no DataType attribute; the two CopyTyped results below carry the class id there.
    EXPECT_EQ(StoredBytes(clipboard, "_TarnwickAudio_-[curves]-gain"),
              Declaration + "<ClipboardData><Data x=\"1\" y=\"-2\"/></ClipboardData>" + nul);
    EXPECT_EQ(StoredBytes(clipboard, Prefixed("shapes", SquareId)),
              Declaration + "<ClipboardData DataType=\"" + SquareId + "\"><Data side=\"5\"/></ClipboardData>" + nul);
    EXPECT_EQ(StoredBytes(clipboard, Prefixed("shapes", "named")),
              Declaration + "<ClipboardData DataType=\"" + CircleId + "\"><Data radius=\"7\"/></ClipboardData>" + nul);

    Velmor::Core::CCharString wrapped;
    CObjectClipboard::WrapClipboardText("gain", "curves", wrapped);
    EXPECT_STREQ(wrapped.GetString(), "_TarnwickAudio_-[curves]-gain");
}

TEST(CObjectClipboard, PastesTheFirstMatchingObject)
{
    CMemoryClipboard clipboard;
    // A foreign item stands first, so the search has to step over it instead of stopping.
    ASSERT_TRUE(PutRaw(clipboard, "public.utf8-plain-text", "from another application"));
    CObjectClipboard objects(clipboard);
    ASSERT_TRUE(objects.Copy(MakePoint(1, 1), "first", "points"));
    ASSERT_TRUE(objects.Copy(MakePoint(2, 2), "second", "points"));
    ASSERT_TRUE(objects.Copy(MakePoint(3, 3), "first", "other"));

    // A null field matches anything, and the items are tried in the order they were copied. So
    // null with null gives x 1, while null with "other" passes over both "points" items and gives
    // 3. "Other" finds nothing because case counts.
    const struct
    {
        const char* name;
        const char* dataType;
        int x; // 0: nothing pasted
    } cases[] = {
        {nullptr, nullptr, 1}, {"second", nullptr, 2}, {nullptr, "other", 3},
        {"first", "other", 3}, {"third", nullptr, 0},  {"first", "Other", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name ? c.name : "<any>") + " / " + (c.dataType ? c.dataType : "<any>"));
        // No stored point holds -1, so finding it afterwards shows that a failed paste did not
        // touch the target.
        CPoint target = MakePoint(-1, -1);
        EXPECT_EQ(objects.Paste(target, c.name, c.dataType), c.x != 0);
        EXPECT_EQ(target.x, c.x != 0 ? c.x : -1);
    }
}

TEST(CObjectClipboard, HasObjectMatchesFramingDataTypeAndName)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
    ASSERT_TRUE(PutRaw(clipboard, "not ours", "x"));
    // Has the prefix but no "]-", so it can't be split into data type and name and does not count
    // as an object.
    ASSERT_TRUE(PutRaw(clipboard, "_TarnwickAudio_-[no separator", "x"));
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));

    ASSERT_TRUE(objects.Copy(MakePoint(1, 1), "gain", "curves"));
    ASSERT_TRUE(objects.CopyTyped(CSquare(1), nullptr, "shapes"));
    // The type name continues with "[a]-b]-n" after the prefix. Split at the first "]-" it reads
    // back as data type "a" and name "b]-n", so the pair used for the copy is not found in the
    // table below.
    ASSERT_TRUE(objects.Copy(MakePoint(1, 1), "n", "a]-b"));

    const struct
    {
        const char* name;
        const char* dataType;
        bool found;
    } cases[] = {
        {nullptr, nullptr, true},   {"gain", "curves", true},
        {nullptr, "curves", true},  {"gain", nullptr, true},
        {nullptr, "Curves", false}, {"Gain", "curves", false},
        {"gain", "shapes", false},  {IShape::InterfaceId, "shapes", true}, // a class registered for the interface
        {SquareId, nullptr, true},  {CircleId, nullptr, false},
        {"n", "a]-b", false}, // split at the first "]-"
        {"b]-n", "a", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name ? c.name : "<any>") + " / " + (c.dataType ? c.dataType : "<any>"));
        EXPECT_EQ(objects.HasObject(c.name, c.dataType), c.found);
    }

    ASSERT_TRUE(objects.Clear());
    EXPECT_FALSE(objects.HasObject(nullptr, nullptr));
}

TEST(CObjectClipboard, TellsWhetherAnObjectFitsAnInterface)
{
    // Carries the class id in DataType, where CopyTyped puts it, so the item looks like a copied
    // square.
    const std::string storedSquare =
        "<ClipboardData DataType=\"" + std::string(SquareId) + "\"><Data side=\"1\"/></ClipboardData>";
    const std::string storedUnknown =
        "<ClipboardData DataType=\"" + std::string(UnknownId) + "\"><Data side=\"1\"/></ClipboardData>";
    // An item named after a registered class fits by its name alone, so its text may be just
    // "<r/>". An item named after the interface must be parsed, and the class in its DataType
    // decides. The first such item settles the answer: in the last row it holds an unknown class,
    // so the result is false although a square follows. A data type, if given, must match as well.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> items;
        const char* dataType;
        bool compatible;
    } cases[] = {
        {"empty", {}, nullptr, false},
        {"named after a registered class", {{Prefixed("shapes", CircleId), "<r/>"}}, nullptr, true},
        {"other data type", {{Prefixed("shapes", CircleId), "<r/>"}}, "curves", false},
        {"named after the interface, registered class stored",
         {{Prefixed("shapes", IShape::InterfaceId), storedSquare}},
         "shapes",
         true},
        {"named after the interface, unknown class stored",
         {{Prefixed("shapes", IShape::InterfaceId), storedUnknown}},
         nullptr,
         false},
        {"named after the interface, no class stored",
         {{Prefixed("shapes", IShape::InterfaceId), "<r><Data/></r>"}},
         nullptr,
         false},
        {"named after the interface, unreadable", {{Prefixed("shapes", IShape::InterfaceId), "<r"}}, nullptr, false},
        {"unknown class name", {{Prefixed("shapes", UnknownId), storedUnknown}}, nullptr, false},
        {"any item qualifies",
         {{Prefixed("shapes", "plain"), "<r/>"},
          {Prefixed("shapes", SquareId), "<r/>"},
          {Prefixed("shapes", "x"), "<"}},
         nullptr,
         true},
        {"the interface-named item ends the walk",
         {{Prefixed("shapes", IShape::InterfaceId), storedUnknown}, {Prefixed("shapes", SquareId), storedSquare}},
         nullptr,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryClipboard clipboard;
        for (const auto& [type, text] : c.items)
            ASSERT_TRUE(PutRaw(clipboard, type, text + '\0'));
        EXPECT_EQ(CObjectClipboard(clipboard).HasCompatibleObject(IShape::InterfaceId, c.dataType), c.compatible);
    }
    CMemoryClipboard clipboard;
    EXPECT_FALSE(CObjectClipboard(clipboard).HasCompatibleObject(nullptr, nullptr));
}

TEST(CObjectClipboard, CreatesAnObjectOfTheStoredClassThenPastesIntoIt)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    EXPECT_EQ(objects.CreateObjectFromClipboard(IShape::InterfaceId, nullptr), nullptr);

    ASSERT_TRUE(objects.Copy(MakePoint(1, 1), "plain", "shapes"));
    // Named after the interface, so the name does not tell the class; it has to come from the
    // DataType stored with the circle.
    ASSERT_TRUE(objects.CopyTyped(CCircle(9), IShape::InterfaceId, "shapes"));
    ASSERT_TRUE(objects.CopyTyped(CSquare(4), nullptr, "shapes"));

    // The "plain" item is passed over, and the circle is met before the square. The result is an
    // untyped pointer owned by the caller, so the cast must name the same interface whose id was
    // asked for.
    std::unique_ptr<IShape> circle(
        static_cast<IShape*>(objects.CreateObjectFromClipboard(IShape::InterfaceId, "shapes")));
    ASSERT_NE(circle, nullptr);
    EXPECT_STREQ(circle->GetTypeId(), CircleId);
    EXPECT_EQ(circle->GetSize(), 0); // not filled yet
    // Creating only chooses the class. The paste needs the same name and data type to reach the
    // item the object was created for.
    EXPECT_TRUE(objects.Paste(*circle, IShape::InterfaceId, "shapes"));
    EXPECT_EQ(circle->GetSize(), 9);

    EXPECT_EQ(objects.CreateObjectFromClipboard(IShape::InterfaceId, "curves"), nullptr);
    EXPECT_EQ(objects.CreateObjectFromClipboard(nullptr, nullptr), nullptr);

    // An item named after the interface whose data names no class ends the walk with nothing.
    ASSERT_TRUE(objects.Clear());
    // Copy stores no class id, unlike CopyTyped. The square behind this item would do, but is not
    // reached.
    ASSERT_TRUE(objects.Copy(MakePoint(1, 1), IShape::InterfaceId, "shapes"));
    ASSERT_TRUE(objects.CopyTyped(CSquare(4), nullptr, "shapes"));
    EXPECT_EQ(objects.CreateObjectFromClipboard(IShape::InterfaceId, nullptr), nullptr);
}

TEST(CObjectClipboard, UnreadableClipboardDataLeavesTheTargetAlone)
{
    const std::string type = Prefixed("points", "p");
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"only a NUL", std::string(1, '\0')},
        {"not XML", std::string("\x01\xFF garbage \x80", 12)},
        {"cut short", "<ClipboardData><Data x=\"5\""},
        {"cut short with its NUL", std::string("<ClipboardData><Data x=\"5\"", 26) + '\0'},
        {"NUL inside the document", std::string("<ClipboardData><Da\0ta x=\"5\"/></ClipboardData>", 44)},
        {"no Data", std::string("<ClipboardData/>") + '\0'},
        {"Data is a value", std::string("<ClipboardData Data=\"x=5\"/>") + '\0'},
        {"two roots", std::string("<a/><b/>") + '\0'},
        {"unclosed element", std::string("<r><Data x=\"1\" y=\"1\"></r>") + '\0'},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryClipboard clipboard;
        ASSERT_TRUE(PutRaw(clipboard, type, c.bytes));
        // A readable item of the same data type stands behind the bad one. A paste that skipped
        // bad items would succeed here and so fail the test.
        ASSERT_TRUE(
            PutRaw(clipboard, Prefixed("points", "later"), std::string("<r><Data x=\"1\" y=\"1\"/></r>") + '\0'));
        CObjectClipboard objects(clipboard);

        CPoint point = MakePoint(-1, -1);
        // Counts how often the target is given a stream. It must stay 0, since the paste has to
        // fail before the object takes part.
        int calls = 0;
        CReadWith target([&](const IReadDataStream& stream) {
            ++calls;
            return point.DeSerializeFrom(stream);
        });
        EXPECT_FALSE(objects.Paste(target, nullptr, "points")); // the first match decides
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(point.x, -1);
        // HasObject goes by the type name alone, so an item with unreadable text is still found.
        EXPECT_TRUE(objects.HasObject("p", "points"));
        // Neither item is named after the interface or a registered class, so there is nothing to
        // create.
        EXPECT_EQ(objects.CreateObjectFromClipboard(IShape::InterfaceId, nullptr), nullptr);
    }
}

TEST(CObjectClipboard, ReadsTextOnlyUpToTheNulAndNeverPastTheData)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    // Without a NUL the size of the data has to end the text. The root is called "r", so pasting
    // can't depend on the name "ClipboardData".
    ASSERT_TRUE(PutRaw(clipboard, Prefixed("points", "exact"), "<r><Data x=\"3\" y=\"4\"/></r>")); // no NUL at all
    // The text ends at the first NUL. If "junk<<" were parsed too, the document would be malformed
    // and the paste would fail.
    ASSERT_TRUE(PutRaw(clipboard, Prefixed("points", "trailing"),
                       std::string("<r><Data x=\"5\" y=\"6\"/></r>") + '\0' + "junk<<"));

    CPoint exact;
    EXPECT_TRUE(objects.Paste(exact, "exact", nullptr));
    EXPECT_EQ(exact.x, 3);
    EXPECT_EQ(exact.y, 4);
    CPoint trailing;
    EXPECT_TRUE(objects.Paste(trailing, "trailing", nullptr));
    EXPECT_EQ(trailing.x, 5);
}

TEST(CObjectClipboard, AFailedCopyStoresNothing)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    // Writes a value before it fails, so a partly built document exists and must be dropped rather
    // than stored.
    CWriteWith failing([](IWriteDataStream& stream) {
        stream.WriteInt("partial", 1);
        return false;
    });
    EXPECT_FALSE(objects.Copy(failing, "f", "t"));

    // Its SerializeTo would succeed, so the failure of CopyTyped comes from the null type id.
    class CNoClass final : public ITypeSerializable
    {
    public:
        const char* GetTypeId() const override { return nullptr; }
        bool SerializeTo(IWriteDataStream&) const override { return true; }
        bool DeSerializeFrom(const IReadDataStream&) override { return true; }
    } noClass;
    EXPECT_FALSE(objects.CopyTyped(noClass, nullptr, "t"));
    EXPECT_TRUE(TypeNames(clipboard).empty());
}

TEST(CObjectClipboard, HandsItsContextToTheObjects)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    // Only the address matters; the tests compare pointers and don't read the value.
    const int context = 0;
    objects.SetContext(&context);

    const void* seenOnCopy = nullptr;
    CWriteWith writer([&](IWriteDataStream& stream) {
        seenOnCopy = stream.GetContext();
        return stream.WriteInt("v", 1);
    });
    ASSERT_TRUE(objects.Copy(writer, "c", "t"));
    const void* seenOnPaste = nullptr;
    // Returns true without reading anything, so this paste depends only on the stream reaching the
    // object, where the context is picked up.
    CReadWith reader([&](const IReadDataStream& stream) {
        seenOnPaste = stream.GetContext();
        return true;
    });
    ASSERT_TRUE(objects.Paste(reader, "c", "t"));
    EXPECT_EQ(seenOnCopy, &context);
    EXPECT_EQ(seenOnPaste, &context);
}

TEST(CObjectClipboard, ArbitraryBytesNeverCrashAPaste)
{
    // A fixed pseudo-random sequence biased toward the characters XML cares about.
    const char alphabet[] = "<>/=\"' &;#xDataClipboard\0\xFF";
    // The fixed start value gives the same 200 inputs in each run, so a failing round can be
    // repeated.
    std::uint32_t state = 987654321;
    for (int round = 0; round < 200; ++round)
    {
        std::string bytes;
        // Gives lengths from 0 to 79, so an empty item is possible too.
        const int length = static_cast<int>(state % 80);
        for (int i = 0; i < length; ++i)
        {
            // Unsigned arithmetic wraps around at 32 bits by definition, which this generator
            // relies on.
            state = state * 1664525u + 1013904223u;
            // Takes the upper bits, since the low bits of such a generator repeat after short
            // periods. The "- 1" leaves out only the NUL that ends the literal; the NUL written
            // inside the alphabet can still be drawn.
            bytes += alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        CMemoryClipboard clipboard;
        // The interface id as name makes the compatibility check and the creation look into the
        // bytes instead of deciding by the name.
        ASSERT_TRUE(PutRaw(clipboard, Prefixed("shapes", IShape::InterfaceId), bytes));
        CObjectClipboard objects(clipboard);
        // The results are not checked, as random text may or may not be readable; the calls only
        // have to return.
        CPoint point;
        (void)objects.Paste(point, nullptr, nullptr);
        (void)objects.HasCompatibleObject(IShape::InterfaceId, nullptr);
        std::unique_ptr<IShape> shape(
            static_cast<IShape*>(objects.CreateObjectFromClipboard(IShape::InterfaceId, nullptr)));
    }
}

TEST(CObjectClipboard, ObjectsNestedTooDeepToReadBackAreNotCopied)
{
    CMemoryClipboard clipboard;
    CObjectClipboard objects(clipboard);
    // "ClipboardData" and "Data" hold the outermost record.
    const int deepest = CXmlDataObject::kMaxElementDepth - 2;
    // A record of depth d adds d "inner" elements below "Data". With two levels used by the outer
    // elements, a depth of the limit minus 2 lands exactly on the limit and must still paste back.
    ASSERT_TRUE(objects.Copy(CNestedRecord(deepest), "curve", "curves"));
    CNestedRecord pasted;
    EXPECT_TRUE(objects.Paste(pasted, "curve", "curves"));
    EXPECT_EQ(pasted.depth, deepest);

    // One level more goes past the limit. The copy itself has to refuse it, so that no item is
    // left behind that a paste could not read.
    EXPECT_FALSE(objects.Copy(CNestedRecord(deepest + 1), "deep", "curves"));
    EXPECT_FALSE(objects.HasObject("deep", "curves"));
}
