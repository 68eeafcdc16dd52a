/*
 * Checks how a plug-in state is framed in a VST3 stream: a four-byte length, then XML text whose
 * closing zero byte the length counts. WriteVST3State and ReadVST3State run between a fake state
 * and a memory stream. Blocks are either made by the writer and read back, or built by hand so
 * that length and text can disagree. The fake's read count tells whether a refusal came before or
 * after the state was asked, and settings on the stream make chosen reads and writes fail or fall
 * short.
 */
#include <gtest/gtest.h>

#include "Ext/VST3Plugin/VST3StateFraming.h"
#include "Ext/VST3Plugin/VST3TestObjects.h"
#include "Velmor/Audio/Plugin/Presets/IPluginStateSerializer.h"
#include "Velmor/Serialization/Documents/CXmlBaseDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

namespace VST3 = Velmor::Platform::VST3;
using Testing::CMemoryStream;

// Stands in for the plug-in internals: two values of the state document.
class CFakeState final : public Velmor::Audio::Plugin::IPluginStateSerializer
{
public:
    bool SerializeState(Velmor::Serialization::IWriteDataStream& stream) override
    {
        return writes && stream.WriteInt("version", version) && stream.WriteString("progName", name.c_str());
    }
    // The call is counted before anything can fail, so reads stays 0 only if the state was never
    // asked. ReadString hands over an array that must be released here with delete[]. The values
    // are taken over even when accepts is false.
    bool DeSerializeState(const Velmor::Serialization::IReadDataStream& stream) override
    {
        ++reads;
        char* text = nullptr;
        if (!stream.ReadInt("version", version) || !stream.ReadString("progName", text))
            return false;
        name = text;
        delete[] text;
        return accepts;
    }

    int version = 0;
    std::string name;
    bool writes = true;
    bool accepts = true;
    int reads = 0;
};

// Takes the length apart from the text, so a test can state a length that is negative, too large
// or simply untrue. The length goes in with the machine's own byte order.
std::vector<char> Block(std::int32_t n, const std::string& text)
{
    std::vector<char> bytes(sizeof n);
    std::memcpy(bytes.data(), &n, sizeof n);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Makes a block whose length is true. The zero byte counts, so an empty text gives length 1 and
// five bytes in all.
std::vector<char> Block(const std::string& text)
{
    return Block(static_cast<std::int32_t>(text.size() + 1), text + '\0');
}

TEST(VST3StateFraming, SavedBlockLoadsIntoANewStateAndSavesToTheSameBytes)
{
    CFakeState saved;
    saved.version = 4;
    saved.name = "Crunch <\"&'>";
    CMemoryStream first;
    ASSERT_EQ(WriteVST3State(&first, saved), VST3::kResultOk);

    std::int32_t n = 0;
    ASSERT_GE(first.data.size(), sizeof n);
    std::memcpy(&n, first.data.data(), sizeof n);
    EXPECT_EQ(first.data.size(), sizeof n + static_cast<std::size_t>(n));
    EXPECT_EQ(first.data.back(), '\0');
    // The first zero byte must be the last one counted; an earlier zero would cut the text short
    // for a reader of C strings.
    EXPECT_EQ(std::strlen(first.data.data() + sizeof n) + 1, static_cast<std::size_t>(n));

    CFakeState loaded;
    // No seek is needed before reading: the stream's writes append to data without moving
    // position, which is still 0.
    ASSERT_EQ(ReadVST3State(&first, loaded), VST3::kResultOk);
    EXPECT_EQ(loaded.version, 4);
    EXPECT_EQ(loaded.name, saved.name);
    CMemoryStream second;
    ASSERT_EQ(WriteVST3State(&second, loaded), VST3::kResultOk);
    EXPECT_EQ(second.data, first.data);
}

TEST(VST3StateFraming, RefusedBlocksLeaveTheStateUntouched)
{
    // This block is well formed, so in the checks after the table only the failing stream or the
    // state's own answer can cause the refusal.
    std::vector<char> unreadable = Block(R"(<Preset version="4" progName="x"/>)");
    std::string crowded = R"(<Preset version="4" progName="x")";
    // With version and progName already there, the loop takes the element two attributes past the
    // limit.
    for (int i = 0; i < Velmor::Serialization::CXmlBaseDataObject::kMaxAttributesPerElement; ++i)
        crowded += " p" + std::to_string(i) + "=\"0\"";
    crowded += "/>";
    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"no length", {1, 0}},
        {"zero length", Block(0, "<Preset/>")},
        {"negative length", Block(-5, "<Preset/>")},
        {"length past the bound", Block(kMaxStateBytes + 1, "<Preset/>")},
        {"largest length, text missing", Block(kMaxStateBytes, "<Preset/>")},
        {"text shorter than its length", Block(100, R"(<Preset version="4" progName="x"/>)")},
        {"not XML", Block("Preset version=4")},
        {"empty text", Block("")},
        {"another root", Block(R"(<Root version="4" progName="x"/>)")},
        {"an element with more attributes than a document may hold", Block(crowded)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryStream stream(c.bytes);
        CFakeState state;
        EXPECT_EQ(ReadVST3State(&stream, state), VST3::kInvalidArgument);
        // The framing and the XML must be refused before the state is asked, or a bad block could
        // leave it half changed.
        EXPECT_EQ(state.reads, 0);
    }

    CFakeState state;
    EXPECT_EQ(ReadVST3State(nullptr, state), VST3::kInvalidArgument);
    CMemoryStream failing(unreadable);
    failing.failReads = true;
    EXPECT_EQ(ReadVST3State(&failing, state), VST3::kInvalidArgument);
    EXPECT_EQ(state.reads, 0);

    // Here the block itself is good and the state is asked once; its false answer must come back
    // as kInvalidArgument.
    CMemoryStream refused(unreadable);
    state.accepts = false;
    EXPECT_EQ(ReadVST3State(&refused, state), VST3::kInvalidArgument);
    EXPECT_EQ(state.reads, 1);
}

// Hosts' streams may hand out a few bytes per read: the block is read on until it is whole, and
// a stream that ends or fails before that refuses it.
TEST(VST3StateFraming, BlocksHandedOutAFewBytesPerReadAreReadWhole)
{
    CFakeState saved;
    saved.version = 9;
    saved.name = "Lead";
    CMemoryStream written;
    ASSERT_EQ(WriteVST3State(&written, saved), VST3::kResultOk);
    // Chunks of 1 and 3 split even the four-byte length, while 7 can deliver it whole and splits
    // the text.
    for (int chunk : {1, 3, 7})
    {
        SCOPED_TRACE(chunk);
        CMemoryStream stream(written.data);
        stream.readChunk = chunk;
        CFakeState loaded;
        EXPECT_EQ(ReadVST3State(&stream, loaded), VST3::kResultOk);
        EXPECT_EQ(loaded.version, 9);
        EXPECT_EQ(loaded.name, "Lead");

        // Dropping the closing zero leaves the stream one byte short of the stated length.
        std::vector<char> cut = written.data;
        cut.pop_back();
        CMemoryStream ending(cut);
        ending.readChunk = chunk;
        EXPECT_EQ(ReadVST3State(&ending, loaded), VST3::kInvalidArgument);

        CMemoryStream failing(written.data);
        failing.readChunk = chunk;
        // With chunks of 1 only two bytes have arrived before the third read, so the failure falls
        // inside the length; larger chunks move it further into the block.
        failing.failingRead = 3;
        CFakeState untouched;
        EXPECT_EQ(ReadVST3State(&failing, untouched), VST3::kInvalidArgument);
        EXPECT_EQ(untouched.reads, 0);
    }
}

TEST(VST3StateFraming, TextWithoutItsZeroByteLosesItsLastCharacter)
{
    const std::string text = R"(<Preset version="7" progName="ab"/>)";
    // The last counted byte is taken as the terminator whatever it holds. The text has 35
    // characters and the length says 36, so only the added space is lost; with length 35 below,
    // the '>' goes and the XML no longer parses.
    CMemoryStream stream(Block(static_cast<std::int32_t>(text.size() + 1), text + ' '));
    CFakeState state;
    ASSERT_EQ(ReadVST3State(&stream, state), VST3::kResultOk);
    EXPECT_EQ(state.version, 7);

    CMemoryStream cut(Block(static_cast<std::int32_t>(text.size()), text));
    EXPECT_EQ(ReadVST3State(&cut, state), VST3::kInvalidArgument) << "the closing '>' became the zero";
}

TEST(VST3StateFraming, WriteFailuresAreReported)
{
    CFakeState state;
    state.name = "x";
    EXPECT_EQ(WriteVST3State(nullptr, state), VST3::kInvalidArgument);

    const struct
    {
        const char* what;
        int failingWrite, shortWrite;
        VST3::tresult result;
    } cases[] = {
        {"length refused", 1, 0, VST3::kResultFalse},
        {"length cut short", 0, 1, VST3::kResultFalse},
        {"text refused", 2, 0, VST3::kResultFalse},
        {"text cut short", 0, 2, VST3::kResultFalse},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryStream stream;
        stream.failingWrite = c.failingWrite;
        stream.shortWrite = c.shortWrite;
        EXPECT_EQ(WriteVST3State(&stream, state), c.result);
    }

    CMemoryStream stream;
    state.writes = false;
    EXPECT_EQ(WriteVST3State(&stream, state), VST3::kResultFalse);
    // The state is serialized before the stream is touched, so a failure there leaves not even a
    // length behind.
    EXPECT_TRUE(stream.data.empty());
}

} // namespace
} // namespace VelmorExt::VST3Plugin
