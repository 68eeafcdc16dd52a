/*
 * Checks the parsing of selection and drag data on plain bytes, with no display needed. Tables of
 * input and expected output cover file lists and text, and direct calls cover atom lists, drag
 * messages and transfers in chunks. The chunk test joins the two ends, feeding what the sender
 * cuts straight into the receiver.
 */
#include "Platform/X11/SelectionData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Velmor::Platform::X11
{
namespace
{

TEST(SelectionDataTest, URIListsGiveOnlyLocalFiles)
{
    struct CCase
    {
        std::string list;
        std::vector<std::string> paths;
    };
    // A bad line is dropped by itself and the rest of the list still counts, as /ok and /f show.
    // The host may be empty or localhost, a bare \n ends a line as well as \r\n, and %20 becomes a
    // space. The case with a raw zero byte needs its length, 45, spelled out; editing that text
    // means counting again.
    const CCase cases[] = {
        {"file:///tmp/a%20b.wav\r\nfile:///home/x/y\r\n", {"/tmp/a b.wav", "/home/x/y"}},
        {"# a comment\nfile://localhost/etc/z\n", {"/etc/z"}},
        {"file:///last-line-without-end", {"/last-line-without-end"}},
        {"http://example.com/x\r\nsmb://host/share\r\nfile://otherhost/p\r\n", {}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///zero%00byte\r\nfile:///ok\r\n", {"/ok"}},
        {"relative/path\r\n/absolute/but/no/scheme\r\n\r\n", {}},
        {std::string("file:///a\0b\nfile:///c\rd\nfile:///e\x7f\nfile:///f\n", 45), {"/f"}}, // raw control bytes
        {"", {}},
    };
    for (const CCase& test : cases)
        EXPECT_EQ(ReadFilePathsFromURIList(test.list), test.paths) << test.list.c_str();

    std::string many;
    for (std::size_t i = 0; i < kMaxDroppedFiles + 10; ++i)
        many += "file:///f\n";
    // A list that is too long is cut at the limit, not refused.
    EXPECT_EQ(ReadFilePathsFromURIList(many).size(), kMaxDroppedFiles);
}

TEST(SelectionDataTest, TextBecomesValidUTF8)
{
    struct CCase
    {
        std::string bytes;
        bool latin1;
        std::string text;
    };
    // Each undecodable byte becomes one U+FFFD (EF BF BD), so the three bytes of a cut-off
    // sequence give three of them. With latin1 set, E9 is converted to C3 A9 instead. A zero byte
    // ends the text.
    const CCase cases[] = {
        {"caf\xC3\xA9", false, "caf\xC3\xA9"},
        {"caf\xE9", true, "caf\xC3\xA9"},
        {"a\xE9z", false, "a\xEF\xBF\xBDz"},                 // a Latin-1 byte in a UTF-8 target
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},     // overlong
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF0\x9F\x8E\xB8", false, "\xF0\x9F\x8E\xB8"},
        {"\xF0\x9F\x8E", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut short
        {std::string("ab\0cd", 5), false, "ab"},
    };
    for (const CCase& test : cases)
        EXPECT_EQ(ReadSelectionText(test.bytes, test.latin1), test.text);
}

TEST(SelectionDataTest, AtomListsAndIncrementalTransfers)
{
    const std::uint32_t atoms[] = {5, 0, 7};
    EXPECT_EQ(ReadAtomList(atoms, sizeof atoms), (std::vector<std::uint32_t>{5, 7}));
    // Five bytes are no whole number of 4-byte atoms, so nothing is read. In the list above, the
    // zero atom is left out.
    EXPECT_TRUE(ReadAtomList(atoms, 5).empty());
    std::vector<std::uint32_t> long_(kMaxSelectionTargets + 5, 9);
    EXPECT_EQ(ReadAtomList(long_.data(), long_.size() * 4).size(), kMaxSelectionTargets);

    // What the sender cuts, the receiver puts together, ending with the empty chunk.
    std::string text(1000, 'x');
    // A different last character makes a lost or misplaced tail show in the comparison.
    text[999] = 'y';
    CIncrementalSender sender(text, 300);
    CIncrementalReceiver receiver(text.size());
    int chunks = 0;
    while (!sender.IsDone())
    {
        const std::string_view chunk = sender.Next();
        // The empty last chunk is appended too, as it is what makes the receiver done.
        ASSERT_TRUE(receiver.Append(chunk.data(), chunk.size()));
        ++chunks;
    }
    EXPECT_EQ(chunks, 5); // 300, 300, 300, 100 and the end
    EXPECT_TRUE(receiver.IsDone());
    EXPECT_EQ(receiver.Take(), text);

    // Chunks after the end and transfers beyond the bound fail.
    CIncrementalReceiver ended;
    ASSERT_TRUE(ended.Append("", 0));
    EXPECT_FALSE(ended.Append("a", 1));
    CIncrementalReceiver bounded(0, 1000);
    EXPECT_TRUE(bounded.Append(text.data(), 600));
    EXPECT_TRUE(bounded.Append(text.data(), 400)); // exactly the bound
    EXPECT_FALSE(bounded.Append("z", 1));
    EXPECT_TRUE(bounded.HasFailed());
    // After a failure nothing is handed out, not even the 1000 bytes that fitted.
    EXPECT_TRUE(bounded.Take().empty());
}

TEST(SelectionDataTest, DragMessages)
{
    // The second word holds the version in its top byte and the "more than three types" flag in
    // bit 0. The last three words are types, and a zero among them is skipped, leaving 11 and 13.
    const std::uint32_t enter[5] = {0x400001, (5u << 24) | 1u, 11, 0, 13};
    SXdndEnter read;
    ASSERT_TRUE(ReadXdndEnter(enter, read));
    EXPECT_EQ(read.source, 0x400001u);
    EXPECT_EQ(read.version, 5);
    EXPECT_TRUE(read.moreThanThreeTypes);
    EXPECT_EQ(read.types, (std::vector<std::uint32_t>{11, 13}));
    const std::uint32_t old[5] = {1, 2u << 24, 0, 0, 0};
    EXPECT_FALSE(ReadXdndEnter(old, read));

    // The third word packs x into the upper 16 bits and y into the lower. They are signed: -5 is
    // stored as 0xFFFB and would read as 65531 if taken unsigned.
    const std::uint32_t position[5] = {7, 0, (static_cast<std::uint32_t>(static_cast<std::uint16_t>(-5)) << 16) | 300u, 1234, 99};
    SXdndPosition where;
    ReadXdndPosition(position, where);
    EXPECT_EQ(where.rootX, -5);
    EXPECT_EQ(where.rootY, 300);
    EXPECT_EQ(where.time, 1234u);
    EXPECT_EQ(where.action, 99u);
}

} // namespace
} // namespace Velmor::Platform::X11
