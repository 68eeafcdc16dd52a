/*
 * Checks how a drag reaches a toolkit window, first with a recording window joined to a router,
 * then through the editors' shared display, and last with a second X client that speaks the drag
 * protocol to a real skin. In the first two, the sink is called directly and the recording window
 * turns what it receives into one string, so a single comparison covers the order, the coordinates
 * and the data. In the last, the messages go through the X server, and the replies to the source
 * are checked together with the value that the drop leaves in the skin. A window has to be joined
 * to the router under the id given to the sink before it can receive anything.
 */
#include "Platform/X11/CX11DropSink.h"

#include "Platform/X11/CSharedDisplay.h"

#include "X11TestDisplay.h"
#include "XdndTestSource.h"

#include "Common/Velmor/Views/SkinUI/SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::Platform::X11
{
namespace
{

using GUI::Private::EBackendDrag;

/** A toolkit window as the router sees it: what it was handed, in order, and a preset answer. */
class CWindowDrags final : public GUI::Private::IBackendInputSink
{
public:
    // Plain input plays no part in these tests; the override is there because the interface asks
    // for it.
    void OnBackendInput(const GUI::Private::SBackendInput&) override {}
    // Adds one entry to the log, such as "over 5,6 offers 1 [type:data]", or just "leave", which
    // carries neither position nor data. An over or a drop returns the preset answer, while a
    // leave returns 0 whatever the answer is.
    std::int32_t OnBackendDrag(EBackendDrag kind, std::int32_t x, std::int32_t y, System::IClipboard& data,
                               std::int32_t offered) override
    {
        // Indexed by the numeric value of the drag kind, so the words must stay in the order of
        // the enumerators.
        static const char* const kinds[] = {"over", "leave", "drop"};
        std::string word = std::string(kinds[static_cast<int>(kind)]);
        if (kind != EBackendDrag::kLeave)
        {
            word += " " + std::to_string(x) + "," + std::to_string(y) + " offers " + std::to_string(offered);
            // Files are asked for before text, which fixes the order of the brackets in the log. A
            // format that yields no data object adds no bracket, while one that is offered but
            // still empty adds "[type:]"; the expected strings rely on that difference.
            for (const char* type : {GUI::Private::GetFileClipboardFormat(), GUI::Private::GetTextClipboardFormat()})
                if (const std::unique_ptr<System::IClipboardData> bytes = data.GetData(type))
                    word += std::string(" [") + type + ":" +
                            std::string(static_cast<const char*>(bytes->GetBytes()),
                                        static_cast<std::size_t>(bytes->GetSize())) +
                            "]";
        }
        // Entries are joined with a bar and none is put before the first, so an over followed by a
        // leave reads "over ...|leave".
        log += (log.empty() ? "" : "|") + word;
        return kind == EBackendDrag::kLeave ? 0 : answer;
    }
    std::string log;
    std::int32_t answer = GUI::DragDropOperation::kCopy;
};

TEST(X11DropSinkTest, OffersAndDropsReachTheWindowInTheToolkitsFormats)
{
    const std::string files = GUI::Private::GetFileClipboardFormat();
    const std::string text = GUI::Private::GetTextClipboardFormat();
    struct SCase
    {
        const char* name;
        bool offersFiles;
        bool offersText;
        // What the source delivers at the drop. While the drag only hovers, the sink is given just
        // the two flags above.
        std::vector<std::string> dropFiles;
        std::string dropText;
        std::int32_t answer; // the window's targets' operation
        // The expected result of the drop. The result expected of the hover is not listed, since
        // it follows from the answer being nonzero.
        bool taken;
        std::string log;
    };
    const SCase cases[] = {
        {"files",
         true,
         false,
         {"/tmp/a b.wav", "/tmp/c.wav"},
         "",
         1,
         true,
         "over 5,6 offers 1 [" + files + ":]|drop 7,8 offers 1 [" + files +
             ":file:///tmp/a%20b.wav\r\nfile:///tmp/c.wav\r\n]"},
        {"text",
         false,
         true,
         {},
         "a line",
         1,
         true,
         "over 5,6 offers 1 [" + text + ":]|drop 7,8 offers 1 [" + text + ":a line]"},
        {"files and text: the files are dropped",
         true,
         true,
         {"/x"},
         "ignored",
         1,
         true,
         "over 5,6 offers 1 [" + files + ":] [" + text + ":]|drop 7,8 offers 1 [" + files + ":file:///x\r\n]"},
        {"refused by the targets",
         false,
         true,
         {},
         "a line",
         0,
         false,
         "over 5,6 offers 1 [" + text + ":]|drop 7,8 offers 1 [" + text + ":a line]"},
        {"relative paths are no files",
         true,
         false,
         {"relative.wav", ""},
         "",
         1,
         true,
         "over 5,6 offers 1 [" + files + ":]|drop 7,8 offers 1"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        GUI::CWindowRouter router;
        CWindowDrags window;
        window.answer = test.answer;
        // The id 17 is the one passed to the sink below; it is a plain key here, with no X window
        // behind it. Router, window and sink are new for each case, so the log starts empty.
        router.Join(17, window);
        CX11DropSink sink(router);
        EXPECT_EQ(sink.OnDragOver(17, 5, 6, test.offersFiles, test.offersText), test.answer != 0);
        EXPECT_EQ(sink.OnDrop(17, 7, 8, test.dropFiles, test.dropText), test.taken);
        EXPECT_EQ(window.log, test.log);
    }
}

TEST(X11DropSinkTest, OnlyWindowsOfTheToolkitTakeDropsAndAWindowLeftIsTold)
{
    // Two windows on one router show that the sink remembers which one the drag is over.
    GUI::CWindowRouter router;
    CWindowDrags first;
    CWindowDrags second;
    router.Join(1, first);
    router.Join(2, second);
    CX11DropSink sink(router);
    // No window was joined as 99, so both hover and drop are refused, and neither log gets an
    // entry.
    EXPECT_FALSE(sink.OnDragOver(99, 0, 0, true, false)) << "no toolkit window";
    EXPECT_FALSE(sink.OnDrop(99, 0, 0, {"/tmp/x"}, ""));
    EXPECT_TRUE(sink.OnDragOver(1, 1, 1, false, true));
    // The drag moves straight from window 1 to window 2 without a leave call from outside; the
    // sink has to tell the first window itself, as the log below shows.
    EXPECT_TRUE(sink.OnDragOver(2, 1, 1, false, true));
    EXPECT_EQ(first.log, "over 1,1 offers 1 [" + std::string(GUI::Private::GetTextClipboardFormat()) + ":]|leave");
    sink.OnDragLeave(2);
    EXPECT_EQ(second.log, "over 1,1 offers 1 [" + std::string(GUI::Private::GetTextClipboardFormat()) + ":]|leave");
    // After this call the router no longer knows id 2, so the same hover that was accepted above
    // is now refused.
    router.Leave(2, second);
    EXPECT_FALSE(sink.OnDragOver(2, 1, 1, false, true)) << "a window gone takes nothing";
}

// The editors' display takes drops: they reach the windows joined to its router.
TEST(X11DropSinkTest, TheEditorsSharedDisplayHandsDropsToItsWindows)
{
    // No sink is made here: the one tested is the one that the shared display has already given
    // its backend. It is called directly, so no X message is needed.
    const std::shared_ptr<CSharedDisplay> display = CSharedDisplay::Acquire();
    CX11Backend& backend = display->GetBackend();
    ASSERT_NE(backend.GetDropSink(), nullptr);
    CWindowDrags window;
    backend.GetRouter().Join(23, window);
    EXPECT_TRUE(backend.GetDropSink()->OnDragOver(23, 2, 3, true, false));
    EXPECT_TRUE(backend.GetDropSink()->OnDrop(23, 2, 3, {"/tmp/x.preset"}, ""));
    // The router belongs to the display, which may live on after this test, while the window is a
    // local. It is taken out before it goes away, and the log shows that this adds no "leave"
    // after a drop.
    backend.GetRouter().Leave(23, window);
    EXPECT_EQ(window.log, "over 2,3 offers 1 [" + std::string(GUI::Private::GetFileClipboardFormat()) +
                              ":]|drop 2,3 offers 1 [" + GUI::Private::GetFileClipboardFormat() +
                              ":file:///tmp/x.preset\r\n]");
}

// Another application drags onto a skin on the display: a file of an accepted type fills the
// object of the knob that lists it; what the knob cannot take is refused, with the source told.
TEST(X11DropSinkTest, AFileDraggedFromAnotherApplicationFillsTheSkinsObject)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    using namespace Testing;
    using namespace AppEngine::Testing;
    // The two knobs lie side by side, 48 pixels wide each: src covers x 0 to 47 and dst x 48 to
    // 95. A drop at x 70 therefore hits dst, the only one with a drop target, and a drop at x 20
    // hits src.
    const std::string skinText =
        "<SKIN width='96' height='16'><PARAM id='src' max='10'/><PARAM id='dst' max='10'/><ROW>"
        "<INVISIBLE_PARAM_KNOB param_id='src' width='48' height='16'/>"
        "<INVISIBLE_PARAM_KNOB param_id='dst' width='48' height='16' drop_target_ids='dst' "
        "drop_file_types='*.preset'/></ROW></SKIN>";
    const std::string skinPath = CSkinWidgetHost::Write(skinText, "skin.xml");
    const std::filesystem::path folder = std::filesystem::path(skinPath).parent_path();
    struct SCase
    {
        const char* name;
        const char* type;    // what the source offers
        std::string offered; // its data
        int x;               // where it drops, in the skin
        // The hover knows the offered type but not the file's name. A .wav file is therefore
        // accepted while it hovers and turned down only at the drop, when its URL has been read.
        bool status;         // the answer to its positions
        bool finished;
        // The value of dst afterwards: 4 if the file was loaded, 5 if dst was left as it was.
        double dst;
    };
    const std::string preset = (folder / "a b.preset").string();
    const std::string wav = (folder / "c.wav").string();
    const SCase cases[] = {
        {"an accepted file", "text/uri-list", GUI::Private::PathToFileURL(preset) + "\r\n", 70, true, true, 4},
        {"text onto a files-only knob", "UTF8_STRING", preset, 70, false, false, 5},
        {"a file of another type: refused at the drop", "text/uri-list", GUI::Private::PathToFileURL(wav) + "\r\n", 70,
         true, false, 5},
        {"beside the knob", "text/uri-list", GUI::Private::PathToFileURL(preset) + "\r\n", 20, false, false, 5},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CX11Backend backend;
        GUI::Private::CGUIRunLoop loop(&backend.GetClock());
        CX11DropSink sink(backend.GetRouter());
        // The sink is declared after the backend and so is destroyed before it; that is why the
        // backend is given null at the end of the turn.
        backend.SetDropSink(&sink);
        AppEngine::CGUISkinWidget widget(backend);
        widget.SetShowLoadingReport(false);
        ASSERT_TRUE(widget.LoadSkin(skinPath.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto param = [&](const char* id) {
            return AppEngine::FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(),
                                                                      id, false);
        };
        ASSERT_NE(param("dst"), nullptr);
        // The files are exported while src is 4, and dst is then set to 5, so a 4 in dst can only
        // have come from a dropped file. Both files get the same export, which leaves the name as
        // the only reason to refuse the .wav.
        param("src")->SetValue(4);
        for (const std::string& file : {preset, wav})
            ASSERT_TRUE(AppEngine::GUIActions::SaveExportFile(
                *AppEngine::FindAppObject<Runtime::IDynamicObject>(widget.GetSkinData().GetSkinModel().GetObjects(),
                                                                   "src", false),
                "", "", file.c_str()));
        param("dst")->SetValue(5);

        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        const auto target = static_cast<xcb_window_t>(adapter.GetWindow());
        xcb_connection_t* c = backend.GetConnection();
        // The window must be on the screen before its position is translated and messages are sent
        // to it.
        ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(c, target); }));
        // The property holds the protocol version that the window announces to drag sources.
        EXPECT_EQ(ReadProperty32(c, target, InternAtom(c, "XdndAware")), std::vector<std::uint32_t>{5});

        CDragSource source(test.offered);
        // XdndPosition carries root coordinates, so the point inside the skin is translated first.
        // The y of 8 is the middle of the 16 pixel high knobs.
        xcb_translate_coordinates_reply_t* onRoot = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, target, source.root, static_cast<std::int16_t>(test.x), 8), nullptr);
        ASSERT_NE(onRoot, nullptr);
        // x goes into the upper 16 bits and y into the lower. The cast of y to 16 bits keeps a
        // negative value from spreading its sign into x. Root point (70, 8) becomes 0x00460008.
        const std::uint32_t point =
            (static_cast<std::uint32_t>(onRoot->dst_x) << 16) | static_cast<std::uint16_t>(onRoot->dst_y);
        std::free(onRoot);
        // The version sits in the top byte. The lowest bit is clear, which means that the offered
        // types are in the message itself, here just one.
        source.Send(target, "XdndEnter", 5u << 24, InternAtom(c, test.type), 0, 0);
        source.Send(target, "XdndPosition", 0, point, XCB_CURRENT_TIME, InternAtom(c, "XdndActionCopy"));
        // One thread serves both ends, so both connections are pumped in turn until the answer
        // arrives.
        ASSERT_TRUE(PumpBoth(backend, source, [&] { return !source.received.empty(); }));
        EXPECT_EQ(source.received.front(), std::string("XdndStatus ") + (test.status ? "1" : "0"));
        // The drop is sent even after a status of 0, so the refused positions also have to end
        // with XdndFinished 0 and an unchanged dst.
        source.Send(target, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
        ASSERT_TRUE(PumpBoth(backend, source, [&] { return source.received.size() >= 2; }));
        EXPECT_EQ(source.received.back(), std::string("XdndFinished ") + (test.finished ? "1" : "0"));
        EXPECT_EQ(param("dst")->GetValue(), test.dst);
        // Neither a drop nor a refusal may leave an edit open on the skin.
        EXPECT_FALSE(widget.GetSkinData().IsCapturing());
        backend.SetDropSink(nullptr);
    }
}

} // namespace
} // namespace Velmor::Platform::X11
