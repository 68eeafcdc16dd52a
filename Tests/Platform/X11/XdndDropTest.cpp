/*
 * Plays whole XDND drags against a real backend window and compares what the drop sink heard and
 * what the source was answered. In each case a CDropTarget owns the receiving side and a
 * CDragSource the sending side, both on one thread, so the test has to pump both for the drag to
 * move on. The order is enter, position, wait for the status, drop, wait for the finish. The first
 * test varies the offered list and the sink's consent, the second the way the data is transferred.
 */
#include "X11TestDisplay.h"
#include "XdndTestSource.h"

#include "Platform/X11/CX11Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Private::SBackendWindowParams;

// Writes each call down as one word, so that a test can compare the order of calls and their
// arguments as a single string.
class CDropRecorder final : public IX11DropSink
{
public:
    bool OnDragOver(BackendWindow, std::int32_t x, std::int32_t y, bool files, bool text) override
    {
        // The suffixes show which kinds of data the backend announced, not what is delivered
        // later.
        log.push_back("over " + std::to_string(x) + "," + std::to_string(y) + (files ? " files" : "") + (text ? " text" : ""));
        return accept;
    }
    void OnDragLeave(BackendWindow) override { log.push_back("leave"); }
    bool OnDrop(BackendWindow, std::int32_t x, std::int32_t y, const std::vector<std::string>& files,
                const std::string& text) override
    {
        std::string word = "drop " + std::to_string(x) + "," + std::to_string(y);
        for (const std::string& file : files)
            word += " [" + file + "]";
        if (!text.empty())
            word += " text:" + text;
        log.push_back(word);
        return true;
    }
    std::vector<std::string> log;
    // The answer to each drag-over; a test clears it to play a target that refuses.
    bool accept = true;
};

/** A window of ours taking drops, with what its sink heard. */
struct CDropTarget
{
    CDropTarget()
    {
        backend.SetDropSink(&sink);
        SBackendWindowParams params;
        // Placed away from the root's origin, so that root and window coordinates differ: root
        // 140,80 must reach the sink as 40,30.
        params.frame = {100, 50, 200, 100};
        window = backend.CreateWindow(params);
        backend.ShowWindow(window, true);
    }
    xcb_window_t Target() const { return static_cast<xcb_window_t>(window); }
    // Joins the words with "|", as the expected strings of the cases are written.
    std::string Log() const
    {
        std::string log;
        for (const std::string& word : sink.log)
            log += (log.empty() ? "" : "|") + word;
        return log;
    }
    CX11Backend backend;
    CDropRecorder sink;
    BackendWindow window = 0;
};

TEST(XdndDropTest, FileListsFromAnotherApplication)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    struct CCase
    {
        const char* name;
        const char* offered;
        bool accept;
        // Written without the text flag, which the test adds before it compares.
        const char* expected;
        const char* finished;
    };
    // In the first case %20 must become a space, while the web address, the file on another host
    // and the broken escape %zz are dropped without spoiling the two good entries. When no entry
    // is left, the sink must hear a leave in place of a drop.
    const CCase cases[] = {
        {"local files, others skipped",
         "file:///tmp/a%20b.wav\r\nhttp://example.com/x\r\nfile://otherhost/y\r\nfile:///bad%zz\r\nfile:///home/u/c.preset\r\n",
         true, "over 40,30 files|drop 40,30 [/tmp/a b.wav] [/home/u/c.preset]", "XdndFinished 1"},
        {"nothing usable is no drop", "http://example.com/x\r\n", true, "over 40,30 files|leave", "XdndFinished 0"},
        {"a refused drag", "file:///tmp/x\r\n", false, "over 40,30 files|leave", "XdndFinished 0"},
    };
    for (const CCase& test : cases)
    {
        CDropTarget drop;
        drop.sink.accept = test.accept;
        ASSERT_NE(drop.window, 0u);
        CX11Backend& backend = drop.backend;
        xcb_connection_t* c = backend.GetConnection();
        // The window property by which a source learns that the target takes drops, and up to
        // which protocol version.
        EXPECT_EQ(ReadProperty32(c, drop.Target(), InternAtom(c, "XdndAware")), std::vector<std::uint32_t>{5});

        CDragSource source(test.offered);
        const xcb_window_t target = drop.Target();
        // Version 5, more than three types: the list is read from the source's property.
        const std::uint32_t types[] = {InternAtom(c, "text/x-moz-url"), InternAtom(c, "text/plain"),
                                       InternAtom(c, "application/x-other"), InternAtom(c, "text/uri-list")};
        // The file list is the fourth type, so it stands only in this property: the enter message
        // has room for three. The property has to be there before the message is sent.
        xcb_change_property(source.c, XCB_PROP_MODE_REPLACE, source.window, InternAtom(c, "XdndTypeList"), XCB_ATOM_ATOM,
                            32, 4, types);
        source.Send(target, "XdndEnter", (5u << 24) | 1u, types[0], types[1], types[2]);
        // The root position is packed with x in the high 16 bits and y in the low: 140 and 80
        // minus the window's 100 and 50 give 40,30.
        source.Send(target, "XdndPosition", 0, (140u << 16) | 80u, XCB_CURRENT_TIME, InternAtom(c, "XdndActionCopy"));
        ASSERT_TRUE(PumpBoth(backend, source, [&] { return !source.received.empty(); })) << test.name;
        EXPECT_EQ(source.received.front(), std::string("XdndStatus ") + (test.accept ? "1" : "0")) << test.name;
        source.Send(target, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
        // The first message was the status, so a second one must be the finish.
        ASSERT_TRUE(PumpBoth(backend, source, [&] { return source.received.size() >= 2; })) << test.name;
        EXPECT_EQ(source.received.back(), test.finished) << test.name;
        // Text is offered too ("text/plain"), but files win.
        std::string expected = test.expected;
        // Replaces the first match only, which is in the "over" word: "over 40,30 files|leave"
        // becomes "over 40,30 files text|leave".
        expected.replace(expected.find(" files"), 6, " files text");
        EXPECT_EQ(drop.Log(), expected) << test.name;
    }
}

TEST(XdndDropTest, IncrementalAnswersAreCollectedWithinTheirBounds)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    std::string many;
    std::string expected = "drop 40,30";
    // Ten entries of 23 bytes and thirty of 24 make 950 bytes, enough for several chunks of 100.
    for (int i = 0; i < 40; ++i)
    {
        many += "file:///tmp/take" + std::to_string(i) + ".wav\r\n";
        expected += " [/tmp/take" + std::to_string(i) + ".wav]";
    }
    struct CCase
    {
        const char* name;
        bool stall;
        const char* finished;
        std::string log;
    };
    const CCase cases[] = {
        {"in chunks", false, "XdndFinished 1", "over 40,30 files|" + expected},
        {"a source that stalls is given up", true, "XdndFinished 0", "over 40,30 files|leave"},
    };
    for (const CCase& test : cases)
    {
        CDropTarget drop;
        ASSERT_NE(drop.window, 0u);
        CX11Backend& backend = drop.backend;
        xcb_connection_t* c = backend.GetConnection();
        CDragSource source(many, 100, test.stall);
        const xcb_window_t target = drop.Target();
        // The lowest bit stays clear: the types in the message are the full list and no property
        // has to be read.
        source.Send(target, "XdndEnter", 5u << 24, InternAtom(c, "text/uri-list"), 0, 0);
        source.Send(target, "XdndPosition", 0, (140u << 16) | 80u, XCB_CURRENT_TIME, InternAtom(c, "XdndActionCopy"));
        ASSERT_TRUE(PumpBoth(backend, source, [&] { return !source.received.empty(); })) << test.name;
        source.Send(target, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
        // PumpBoth would give up after PumpUntil's default second. The stalled case ends only when
        // the backend's own selection timeout has run out, so the wait is that long plus 3
        // seconds.
        ASSERT_TRUE(PumpUntil(
            backend,
            [&] {
                source.Serve();
                return source.received.size() >= 2;
            },
            kSelectionTimeoutMs + 3000))
            << test.name;
        EXPECT_EQ(source.received.back(), test.finished) << test.name;
        if (!test.stall)
        {
            // 950 bytes in chunks of 100 take nine full ones, one of 50 and the empty one that
            // ends the transfer: 11.
            EXPECT_GT(source.chunks, 10) << test.name;
        }
        EXPECT_EQ(drop.Log(), test.log) << test.name;
    }
}

} // namespace
} // namespace Velmor::Platform::X11
