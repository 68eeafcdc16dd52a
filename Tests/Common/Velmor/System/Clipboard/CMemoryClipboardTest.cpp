/*
 * Tests the in-process clipboard, which maps type names to blocks of bytes and counts its changes.
 * Three helpers turn type lists and data into strings, so most tests write, read back and compare
 * plain values. Two promises recur: data and iterators handed out are unaffected by later writes
 * or clears, and refused calls leave contents and change count alone. The last test runs writers
 * and a reader at once.
 */
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Velmor::System::CMemoryClipboard;
using Velmor::System::IClipboard;

namespace
{

// Lists the types in the iterator's order. First must come before the loop, and a missing iterator
// gives a marker entry so that it cannot pass for an empty clipboard.
std::vector<std::string> TypeNames(IClipboard& clipboard)
{
    std::vector<std::string> names;
    auto it = clipboard.CreateTypesIterator();
    if (!it)
        return {"<no iterator>"};
    for (it->First(); !it->IsDone(); it->Next())
        names.emplace_back(it->GetValue());
    return names;
}

std::string DataText(IClipboard& clipboard, const char* typeName)
{
    auto data = clipboard.GetData(typeName);
    if (!data)
        return "<none>";
    return std::string(static_cast<const char*>(data->GetBytes()), data->GetSize());
}

// Passes the text without its terminating NUL, so the stored size equals the length of the text.
bool SetText(IClipboard& clipboard, const char* typeName, const std::string& text)
{
    return clipboard.SetData(text.data(), static_cast<int>(text.size()), typeName);
}

} // namespace

TEST(CMemoryClipboard, KeepsTypesInFirstWrittenOrderAndReplacesData)
{
    CMemoryClipboard clipboard;
    ASSERT_TRUE(SetText(clipboard, "b", "one"));
    ASSERT_TRUE(SetText(clipboard, "a", "two"));
    // Writing "b" again replaces its data but keeps its place, so the order stays b, a.
    ASSERT_TRUE(SetText(clipboard, "b", "three"));

    EXPECT_EQ(TypeNames(clipboard), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(DataText(clipboard, "b"), "three");
    EXPECT_EQ(DataText(clipboard, "a"), "two");
    EXPECT_TRUE(clipboard.HasType("a"));

    ASSERT_TRUE(clipboard.Clear());
    EXPECT_TRUE(TypeNames(clipboard).empty());
    EXPECT_FALSE(clipboard.HasType("a"));
    EXPECT_EQ(DataText(clipboard, "a"), "<none>");
}

TEST(CMemoryClipboard, GivesTypeNamesBackByteForByte)
{
    // The names include a pair differing only in case, a space, braces and bytes outside ASCII, so
    // any folding, trimming or re-encoding would change or merge entries.
    const char* const names[] = {
        "_TarnwickAudio_-[curves]-gain",         "Gain", "gain", "with space", "\xC3\xA9t\xC3\xA9",
        "{37B3E375-2258-4189-8507-350088B68F4C}"};
    CMemoryClipboard clipboard;
    for (const char* name : names)
        ASSERT_TRUE(SetText(clipboard, name, name));

    EXPECT_EQ(TypeNames(clipboard), std::vector<std::string>(std::begin(names), std::end(names)));
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(DataText(clipboard, name), name);
    }
    EXPECT_FALSE(clipboard.HasType("GAIN"));
    EXPECT_FALSE(clipboard.HasType("gain "));
}

TEST(CMemoryClipboard, StoresACopyOfTheBytesIncludingEmbeddedNuls)
{
    CMemoryClipboard clipboard;
    char bytes[] = {'x', '\0', 'y', '\0'};
    // The size is 4, so both NULs are part of the data. The source is changed right after, which
    // would show if only the pointer had been kept.
    ASSERT_TRUE(clipboard.SetData(bytes, sizeof bytes, "t"));
    bytes[0] = 'z';

    auto data = clipboard.GetData("t");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetSize(), 4);
    EXPECT_EQ(std::memcmp(data->GetBytes(), "x\0y\0", 4), 0);

    // A null pointer is accepted when the size is 0, and it stores an entry: GetData gives an
    // object of size 0, not null.
    ASSERT_TRUE(clipboard.SetData(nullptr, 0, "empty"));
    auto empty = clipboard.GetData("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
}

TEST(CMemoryClipboard, DataHandedOutOutlivesLaterChanges)
{
    CMemoryClipboard clipboard;
    ASSERT_TRUE(SetText(clipboard, "t", "first"));
    auto data = clipboard.GetData("t");
    // The handle keeps the bytes it was given for, through both a replacement and a clear.
    ASSERT_TRUE(SetText(clipboard, "t", "second, longer than the first"));
    ASSERT_TRUE(clipboard.Clear());

    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data->GetBytes()), data->GetSize()), "first");
}

TEST(CMemoryClipboard, RefusesBadArgumentsWithoutChangingAnything)
{
    CMemoryClipboard clipboard;
    ASSERT_TRUE(SetText(clipboard, "t", "kept"));
    const int count = clipboard.GetChangeCount();
    const char byte = 'x';

    EXPECT_FALSE(clipboard.SetData(&byte, 1, nullptr));
    // Type "t" exists and holds "kept", so a negative size or a null pointer with size 1 must be
    // refused before the old data is dropped.
    EXPECT_FALSE(clipboard.SetData(&byte, -1, "t"));
    EXPECT_FALSE(clipboard.SetData(nullptr, 1, "t"));
    EXPECT_FALSE(clipboard.HasType(nullptr));
    EXPECT_EQ(clipboard.GetData(nullptr), nullptr);

    EXPECT_EQ(clipboard.GetChangeCount(), count);
    EXPECT_EQ(TypeNames(clipboard), std::vector<std::string>{"t"});
    EXPECT_EQ(DataText(clipboard, "t"), "kept");
}

TEST(CMemoryClipboard, ChangeCountMovesOnEveryChangeOnly)
{
    CMemoryClipboard clipboard;
    int count = clipboard.GetChangeCount();
    EXPECT_GE(count, 0);

    ASSERT_TRUE(SetText(clipboard, "t", "a"));
    // Only a difference is asked for here; that each write adds exactly one is checked in the test
    // with threads.
    EXPECT_NE(clipboard.GetChangeCount(), count);
    count = clipboard.GetChangeCount();

    (void)clipboard.HasType("t");
    (void)clipboard.GetData("t");
    (void)clipboard.CreateTypesIterator();
    EXPECT_EQ(clipboard.GetChangeCount(), count);

    ASSERT_TRUE(SetText(clipboard, "t", "a")); // same bytes again still counts as a write
    EXPECT_NE(clipboard.GetChangeCount(), count);
    count = clipboard.GetChangeCount();

    ASSERT_TRUE(clipboard.Clear());
    EXPECT_NE(clipboard.GetChangeCount(), count);
}

TEST(CMemoryClipboard, TypesIteratorWalksASnapshot)
{
    CMemoryClipboard clipboard;
    ASSERT_TRUE(SetText(clipboard, "a", "1"));
    ASSERT_TRUE(SetText(clipboard, "b", "2"));
    auto it = clipboard.CreateTypesIterator();
    ASSERT_NE(it, nullptr);
    // The iterator was made before the clear, so it must still give a and b and never show the
    // later c.
    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(SetText(clipboard, "c", "3"));

    it->First();
    ASSERT_FALSE(it->IsDone());
    EXPECT_STREQ(it->GetValue(), "a");
    it->Next();
    EXPECT_STREQ(it->GetValue(), "b");
    it->Next();
    EXPECT_TRUE(it->IsDone());
    // Past the end the value is null, so a loop must test IsDone before using it.
    EXPECT_EQ(it->GetValue(), nullptr);
    it->Next(); // stays done
    EXPECT_TRUE(it->IsDone());

    it->First(); // walks again from the start
    EXPECT_STREQ(it->GetValue(), "a");
    // Closing ends the walk even though the iterator stands on "a".
    it->Close();
    EXPECT_TRUE(it->IsDone());

    CMemoryClipboard empty;
    auto none = empty.CreateTypesIterator();
    ASSERT_NE(none, nullptr);
    none->First();
    EXPECT_TRUE(none->IsDone());
}

TEST(CMemoryClipboard, ConcurrentWritersAndReadersLoseNothing)
{
    constexpr int writers = 4;
    constexpr int writesEach = 200;
    CMemoryClipboard clipboard;
    const int startCount = clipboard.GetChangeCount();

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&clipboard, w] {
            // Each writer has a type of its own, so no writer replaces another's data and the
            // final value of each type is known.
            const std::string type = "type" + std::to_string(w);
            for (int i = 0; i < writesEach; ++i)
                EXPECT_TRUE(SetText(clipboard, type.c_str(), std::to_string(i)));
        });
    threads.emplace_back([&clipboard] {
        for (int i = 0; i < writesEach; ++i)
        {
            // Names and data are fetched in separate calls with writes in between. A listed type
            // must still have data, since writers only replace it.
            for (const std::string& name : TypeNames(clipboard))
            {
                auto data = clipboard.GetData(name.c_str());
                ASSERT_NE(data, nullptr); // nothing is ever removed here
                EXPECT_GT(data->GetSize(), 0);
            }
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    // With 4 writers of 200 writes each, the count must rise by exactly 800; a lost update would
    // leave it lower.
    EXPECT_EQ(clipboard.GetChangeCount(), startCount + writers * writesEach);
    EXPECT_EQ(TypeNames(clipboard).size(), static_cast<std::size_t>(writers));
    // Each writer counts from 0, so the last text it stored is "199".
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(DataText(clipboard, ("type" + std::to_string(w)).c_str()), std::to_string(writesEach - 1));
}
