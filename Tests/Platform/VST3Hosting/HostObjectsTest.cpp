#include "Platform/VST3Hosting/HostObjects.h"

#include <gtest/gtest.h>

#include "Platform/VST3Hosting/BlockObjects.h"
#include "Support/AllocationCounter.h"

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
    ASSERT_EQ(stream.read(read, 8, &done), kResultOk);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(read, 4), "cdef");
    EXPECT_EQ(stream.read(read, 1, &done), kResultOk); // at the end: nothing
    EXPECT_EQ(done, 0);

    // Writing after a seek past the end fills the gap with zeros.
    ASSERT_EQ(stream.seek(2, IBStream::kIBSeekEnd, &at), kResultOk);
    EXPECT_EQ(at, 8);
    ASSERT_EQ(stream.write(text, 1, nullptr), kResultOk);
    EXPECT_EQ(stream.GetBytes(), (std::vector<char>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'a'}));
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
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream.read(&at, -1, &done), kInvalidArgument);
    EXPECT_EQ(stream.write(nullptr, 1, &done), kInvalidArgument);
    EXPECT_EQ(stream.tell(nullptr), kInvalidArgument);
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 0);
}

TEST(CMemoryStreamTest, ClearedStreamIsWrittenAgainInItsRoomWithoutAllocating)
{
    CMemoryStream stream;
    stream.Reserve(64);
    char text[] = "0123456789";
    ASSERT_EQ(stream.write(text, 10, nullptr), kResultOk);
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
    std::fill(std::begin(name), std::end(name), char16{'?'});
    ASSERT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"vst3-render");
    EXPECT_EQ(name[127], 0);

    CHostApplication longName(std::string(300, 'n'));
    ASSERT_EQ(longName.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name).size(), 127u);

    TUID id{};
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
        EXPECT_EQ(obj, object);
        EXPECT_EQ(object->queryInterface(FUnknown::iid.data(), &obj), kResultOk);
        EXPECT_EQ(object->queryInterface(MakeInterfaceId(1, 2, 3, 4).data(), &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(object->queryInterface(iid->data(), nullptr), kInvalidArgument);
    }
}

} // namespace
} // namespace Velmor::Platform::VST3Hosting
