/*
 * Checks the objects a VST3 host hands to a plug-in, from the memory stream to the event list. The
 * stream tests chain writes, seeks and reads on one object, so an expectation rests on the
 * position the call before it left behind. A table pairs stream bounds with seeks and writes to
 * pin which are refused and that a refusal leaves position and content alone. The last test puts
 * six objects through the same loop of interface queries.
 */
#include "Platform/VST3Hosting/HostObjects.h"

#include <gtest/gtest.h>

#include "Platform/VST3Hosting/BlockObjects.h"
#include "Support/AllocationCounter.h"

#include <limits>
#include <string>
#include <vector>

namespace Velmor::Platform::VST3Hosting
{
namespace
{

using namespace Platform::VST3;

TEST(CMemoryStreamTest, ReadsWritesAndSeeksWithinAndPastItsEnd)
{
    CMemoryStream stream;
    char text[] = "abcdef";
    int32 done = -1;
    ASSERT_EQ(stream.write(text, 6, &done), kResultOk);
    EXPECT_EQ(done, 6);
    int64 at = -1;
    ASSERT_EQ(stream.seek(2, IBStream::kIBSeekSet, &at), kResultOk);
    EXPECT_EQ(at, 2);
    char read[8] = {};
    // Four bytes remain behind position 2, so asking for 8 succeeds and counts 4: a short read is
    // no error, and the caller must look at the count.
    ASSERT_EQ(stream.read(read, 8, &done), kResultOk);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(read, 4), "cdef");
    EXPECT_EQ(stream.read(read, 1, &done), kResultOk); // at the end: nothing
    EXPECT_EQ(done, 0);

    // Writing after a seek past the end fills the gap with zeros.
    ASSERT_EQ(stream.seek(2, IBStream::kIBSeekEnd, &at), kResultOk);
    // Six bytes and 2 beyond them give position 8, while the content stays at 6 bytes until
    // something is written there.
    EXPECT_EQ(at, 8);
    ASSERT_EQ(stream.write(text, 1, nullptr), kResultOk);
    EXPECT_EQ(stream.GetBytes(), (std::vector<char>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'a'}));
    // Writing one byte at 8 left the position at 9, so three back is 6.
    ASSERT_EQ(stream.seek(-3, IBStream::kIBSeekCur, &at), kResultOk);
    EXPECT_EQ(at, 6);
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 6);
}

TEST(CMemoryStreamTest, RefusesBadArgumentsAndKeepsItsPosition)
{
    CMemoryStream stream(std::vector<char>{'x', 'y'});
    int64 at = -1;
    int32 done = -1;
    EXPECT_EQ(stream.seek(-1, IBStream::kIBSeekSet, &at), kInvalidArgument);
    EXPECT_EQ(stream.seek(0, 7, &at), kInvalidArgument);
    EXPECT_EQ(stream.read(nullptr, 1, &done), kInvalidArgument);
    // The count began as -1, so the 0 shows that a refused read still reports how much it
    // delivered.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream.read(&at, -1, &done), kInvalidArgument);
    EXPECT_EQ(stream.write(nullptr, 1, &done), kInvalidArgument);
    EXPECT_EQ(stream.tell(nullptr), kInvalidArgument);
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 0);
}

// A plug-in chooses where it seeks and how much it writes: beyond the bound the stream refuses
// and stays as it was, and no position arithmetic overflows.
TEST(CMemoryStreamTest, RefusesPositionsAndSizesBeyondItsBound)
{
    constexpr int64 kMax = std::numeric_limits<int64>::max();
    constexpr int64 kMin = std::numeric_limits<int64>::min();
    struct Row
    {
        const char* what;
        int64 bound;
        int32 mode;
        int64 seek;    // after "abc" was written
        tresult seekAnswer;
        int32 write;   // bytes written then, 0 for none
        tresult writeAnswer;
    };
    // Each stream holds 3 bytes and stands at 3 when the seek comes. The largest value added to
    // that 3 would overflow, so it has to be refused before the sum is formed. The smallest value
    // plus 3 is still negative, which is a bad argument and not merely a position out of bounds.
    // In the last row the write would end at the largest position plus 1.
    const Row rows[] = {
        {"2^40 from the start", CMemoryStream::kDefaultMaxBytes, IBStream::kIBSeekSet, int64{1} << 40, kResultFalse, 1,
         kResultOk},
        {"the largest position from here", CMemoryStream::kDefaultMaxBytes, IBStream::kIBSeekCur, kMax, kResultFalse, 0,
         kResultOk},
        {"the largest position from the end", CMemoryStream::kDefaultMaxBytes, IBStream::kIBSeekEnd, kMax, kResultFalse,
         0, kResultOk},
        {"the smallest position from here", CMemoryStream::kDefaultMaxBytes, IBStream::kIBSeekCur, kMin,
         kInvalidArgument, 0, kResultOk},
        {"just past the default bound", CMemoryStream::kDefaultMaxBytes, IBStream::kIBSeekSet,
         CMemoryStream::kDefaultMaxBytes + 1, kResultFalse, 0, kResultOk},
        {"at a bound of 16, then a byte past it", 16, IBStream::kIBSeekSet, 16, kResultOk, 1, kResultFalse},
        {"a write running past a bound of 16", 16, IBStream::kIBSeekSet, 10, kResultOk, 7, kResultFalse},
        {"a write ending at a bound of 16", 16, IBStream::kIBSeekSet, 10, kResultOk, 6, kResultOk},
        {"a write past an unbounded stream's largest position", kMax, IBStream::kIBSeekSet, kMax - 2, kResultOk, 3,
         kResultFalse},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CMemoryStream stream({}, row.bound);
        char text[8] = "abcdefg";
        ASSERT_EQ(stream.write(text, 3, nullptr), kResultOk);
        int64 at = -1;
        ASSERT_EQ(stream.seek(row.seek, row.mode, &at), row.seekAnswer);
        // A refused seek leaves the stream at 3, behind "abc". That is why the 2^40 row can still
        // write one byte and end at 4.
        int64 expected = row.seekAnswer == kResultOk ? row.seek : 3;
        ASSERT_EQ(stream.tell(&at), kResultOk);
        EXPECT_EQ(at, expected);
        if (row.write == 0)
            continue;
        // Taken after the seek, because a seek past the end must not grow the content by itself.
        // With a bound of 16, position 10 and 7 bytes would end at 17: the write is refused whole,
        // with no part of it stored, and the size stays 3.
        const std::size_t size = stream.GetBytes().size();
        int32 done = -1;
        EXPECT_EQ(stream.write(text, row.write, &done), row.writeAnswer);
        if (row.writeAnswer == kResultOk)
            expected += row.write;
        EXPECT_EQ(done, row.writeAnswer == kResultOk ? row.write : 0);
        ASSERT_EQ(stream.tell(&at), kResultOk);
        EXPECT_EQ(at, expected);
        if (row.writeAnswer != kResultOk)
        {
            EXPECT_EQ(stream.GetBytes().size(), size);
        }
    }
}

TEST(CMemoryStreamTest, ClearedStreamIsWrittenAgainInItsRoomWithoutAllocating)
{
    CMemoryStream stream;
    stream.Reserve(64);
    char text[] = "0123456789";
    ASSERT_EQ(stream.write(text, 10, nullptr), kResultOk);
    // Created after Reserve and the first write, so it counts only what Clear and the later writes
    // allocate. Six writes of 10 make 60 bytes, which fit the 64 reserved.
    Testing::CAllocationCounter allocations;
    stream.Clear();
    int64 at = -1;
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 0);
    EXPECT_TRUE(stream.GetBytes().empty());
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(stream.write(text, 10, nullptr), kResultOk);
    EXPECT_EQ(stream.GetBytes().size(), 60u);
    EXPECT_EQ(allocations.GetCount(), 0);
}

TEST(CHostApplicationTest, AnswersItsNameAndCreatesNothing)
{
    CHostApplication host("vst3-render");
    String128 name;
    // Filled with a visible character first, so that the zero found at index 127 must come from
    // getName and not from earlier content.
    std::fill(std::begin(name), std::end(name), char16{'?'});
    ASSERT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"vst3-render");
    EXPECT_EQ(name[127], 0);

    // A name of 300 characters is cut to 127, which leaves the last of the 128 places for the
    // terminator.
    CHostApplication longName(std::string(300, 'n'));
    ASSERT_EQ(longName.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name).size(), 127u);

    TUID id{};
    // Starts as a valid pointer, so the null found afterwards shows that a refusal clears the
    // caller's result.
    void* obj = &host;
    EXPECT_EQ(host.createInstance(id, id, &obj), kResultFalse);
    EXPECT_EQ(obj, nullptr);
}

TEST(HostObjectsTest, AnswerQueriesForTheirOwnInterfaceOnly)
{
    CHostApplication host("test");
    CComponentHandler handler;
    CMemoryStream stream;
    CParameterChanges changes;
    // Parameter 1 has to be prepared first: the list below asks for its queue and queries it like
    // the other objects.
    changes.Prepare({1}, 1);
    int32 index = 0;
    CEventList events(1);
    const std::vector<std::pair<FUnknown*, const InterfaceId*>> objects = {
        {&host, &IHostApplication::iid},
        {&handler, &IComponentHandler::iid},
        {&stream, &IBStream::iid},
        {&changes, &IParameterChanges::iid},
        {changes.addParameterData(1, index), &IParamValueQueue::iid},
        {&events, &IEventList::iid}};
    for (const auto& [object, iid] : objects)
    {
        void* obj = nullptr;
        EXPECT_EQ(object->queryInterface(iid->data(), &obj), kResultOk);
        // The answer must be the very same address, since the plug-in calls through this pointer
        // as the interface it asked for.
        EXPECT_EQ(obj, object);
        EXPECT_EQ(object->queryInterface(FUnknown::iid.data(), &obj), kResultOk);
        // The query before left a pointer in obj, so the null below proves that an unknown
        // interface resets it.
        EXPECT_EQ(object->queryInterface(MakeInterfaceId(1, 2, 3, 4).data(), &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(object->queryInterface(iid->data(), nullptr), kInvalidArgument);
    }
}

} // namespace
} // namespace Velmor::Platform::VST3Hosting
