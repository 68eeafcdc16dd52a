// Pop-ups of an editor embedded in a host's window, on the real display: the host's window stands
// anywhere on the screen, and only the server knows where, so the places come from it.
#include "X11TestDisplay.h"

#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/CFineEditDialogOwner.h"
#include "Velmor/Views/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/LightWidgets/CTooltip.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11::Testing
{
namespace
{

/** A plain top-level window of another client, as a host's editor window. */
struct CForeignWindow
{
    explicit CForeignWindow(int x, int y)
    {
        connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        window = xcb_generate_id(connection);
        const std::uint32_t values[] = {screen->black_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, window);
        // The backend refers to this window over a connection of its own, so the server must have
        // created it before the constructor returns.
        Sync(connection);
    }
    ~CForeignWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }
    /** Where a point of a window lies on the screen, as the server says. */
    Core::C2DPoint OnScreen(xcb_window_t of, int x, int y) const
    {
        // The server translates from the given window to the root, which holds wherever a window
        // manager has put the frame. No reply gives (-1, -1). The caller owns an xcb reply and
        // releases it with free, which accepts null too.
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, of, root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
            nullptr);
        const Core::C2DPoint point = reply != nullptr ? Core::C2DPoint(reply->dst_x, reply->dst_y) : Core::C2DPoint(-1, -1);
        std::free(reply);
        return point;
    }
    bool IsOverrideRedirect(xcb_window_t of) const
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, of), nullptr);
        // The server reports this flag for windows that a window manager must leave alone: no
        // frame, no placing. A missing reply counts as false.
        const bool result = reply != nullptr && reply->override_redirect != 0;
        std::free(reply);
        return result;
    }
    xcb_window_t Focus() const
    {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_NONE;
        std::free(reply);
        return focus;
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

/** A root 200 × 100 with a 40 × 40 knob at (60, 30) over a parameter 0 … 10. */
struct CEditor
{
    // The root is a knob without a parameter and serves only as a container, so the knob's
    // position (60, 30) is also its position in the view. The parameter holds 3 until the test
    // writes to it.
    explicit CEditor(CX11Backend& backend)
    {
        param = DataModel::Controls::Testing::MakeParam(DataModel::Objects::EParamType::Real, 0, 10, 3);
        param->GetInfoObject().SetName("Drive");
        auto* root = new DataModel::GUIWidgets::CGUIInvisibleParamKnob(nullptr);
        root->SetSize(Core::C2DSize(200, 100));
        knob = new DataModel::GUIWidgets::CGUIInvisibleParamKnob(param.get());
        knob->SetSize(Core::C2DSize(40, 40));
        knob->SetPosition(Core::C2DPoint(60, 30));
        root->AddChild(*knob, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
    }
    ~CEditor()
    {
        // The order matters: the dialog owner goes before the widgets its dialog was opened on,
        // and param goes last, as a member, because the knob was given a raw pointer to it.
        fineEdit.reset();
        host.reset();
    }
    std::unique_ptr<DataModel::Objects::CCaptureParam> param;
    DataModel::GUIWidgets::CGUIInvisibleParamKnob* knob = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
    std::unique_ptr<DataModel::GUIWidgets::CFineEditDialogOwner> fineEdit =
        std::make_unique<DataModel::GUIWidgets::CFineEditDialogOwner>();
};

TEST(PopupPlacementTest, TooltipAndValuePanelOpenAtTheControlOnTheScreenAsPopups)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CForeignWindow hostWindow(333, 222);
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    GUI::Private::CGUIRunLoop loop; // the panel's window runs on the thread's loop
    CEditor editor(backend);
    ASSERT_TRUE(editor.host->Create({10, 20}, hostWindow.window));
    const auto view = static_cast<xcb_window_t>(editor.host->GetWindow());
    // Mapping is asynchronous, so events are pumped until the server calls the view viewable;
    // coordinates are asked for only after that.
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), view); }));
    // Asked from the server instead of being added up from 333 and 222, since a window manager may
    // move or frame the host's window. All later places are measured from this point.
    const Core::C2DPoint viewOnScreen = hostWindow.OnScreen(view, 0, 0);
    // Confirms that the view sits at (10, 20) inside the host's window, as Create was told.
    ASSERT_EQ(viewOnScreen, hostWindow.OnScreen(hostWindow.window, 10, 20));

    // The tooltip: below the point, over everything, never framed nor focused.
    GUI::Widgets::CTooltip tip;
    tip.SetText("Drive: 3.0");
    ASSERT_TRUE(tip.Create(*editor.knob));
    // Taken before the tooltip shows, to compare with the focus afterwards.
    const xcb_window_t focusBefore = hostWindow.Focus();
    ASSERT_TRUE(editor.host->ShowTooltipAt(Core::C2DPoint(70, 40)));
    const auto tooltip = static_cast<xcb_window_t>(editor.host->GetTooltipWindow());
    ASSERT_NE(tooltip, 0u);
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), tooltip); }));
    // The point (70, 40) lies in the knob, which spans 60 to 100 by 30 to 70. The tooltip opens 20
    // lower, at (70, 60) in the view.
    EXPECT_EQ(hostWindow.OnScreen(tooltip, 0, 0), Core::C2DPoint(viewOnScreen.x + 70, viewOnScreen.y + 40 + 20));
    EXPECT_TRUE(hostWindow.IsOverrideRedirect(tooltip));
    // The condition never holds, so this only pumps events until the time is up. It gives a
    // wrongly moved focus the chance to show before the checks.
    PumpUntil(backend, [] { return false; }, 50);
    EXPECT_NE(hostWindow.Focus(), tooltip);
    EXPECT_EQ(hostWindow.Focus(), focusBefore) << "showing a tooltip moves no focus";
    editor.host->HideTooltip();

    // The value panel: at the point of the knob, taking the keyboard while it is up.
    ASSERT_TRUE(editor.fineEdit->Open(*editor.knob, editor.knob->GetControl(), Core::C2DPoint(5, 6)));
    auto* panel = editor.fineEdit->GetDialog();
    ASSERT_NE(panel, nullptr);
    const auto panelWindow = static_cast<xcb_window_t>(panel->GetNativeHandle());
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), panelWindow); }));
    // The point given to Open is relative to the knob: 60 + 5 = 65 and 30 + 6 = 36 in the view.
    EXPECT_EQ(hostWindow.OnScreen(panelWindow, 0, 0), Core::C2DPoint(viewOnScreen.x + 65, viewOnScreen.y + 36));
    EXPECT_TRUE(hostWindow.IsOverrideRedirect(panelWindow)) << "borderless, where asked";
    // The focus arrives some time after the window shows. The keys typed below need it there, so
    // it is waited for and not just read once.
    EXPECT_TRUE(PumpUntil(backend, [&] { return hostWindow.Focus() == panelWindow; })) << "it has the keyboard";
    // Draws the content and lets events settle, so that the screenshot shows a finished panel.
    panel->GetContentView()->Redraw();
    PumpUntil(backend, [] { return false; }, 100);
    WriteScreenshot(backend.GetConnection(), panelWindow, panel->GetSize().width, panel->GetSize().height,
                    "fine-edit-panel-x11");
    TypeKey(backend.GetConnection(), XKB_KEY_7);
    TypeKey(backend.GetConnection(), XKB_KEY_Escape);
    // Closing takes effect while events are pumped. The dialog object is still asked here, so it
    // has to outlive its window.
    EXPECT_TRUE(PumpUntil(backend, [&] { return !panel->IsCreated(); })) << "Escape closes it";
    EXPECT_DOUBLE_EQ(editor.param->GetValue(), 3.0) << "without writing";

    // Opened again: Return writes what was typed and closes it.
    ASSERT_TRUE(editor.fineEdit->Open(*editor.knob, editor.knob->GetControl(), Core::C2DPoint(5, 6)));
    // Both the dialog and its window handle are fetched again, because the second Open creates a
    // new window.
    panel = editor.fineEdit->GetDialog();
    const auto again = static_cast<xcb_window_t>(panel->GetNativeHandle());
    // The typing has to wait for the focus here as well, or the 7 could go to another window.
    ASSERT_TRUE(PumpUntil(backend, [&] { return hostWindow.Focus() == again; }));
    TypeKey(backend.GetConnection(), XKB_KEY_7);
    TypeKey(backend.GetConnection(), XKB_KEY_Return);
    EXPECT_TRUE(PumpUntil(backend, [&] { return !panel->IsCreated(); })) << "Return closes it";
    // The typed 7 replaces the shown value instead of being added to its text, and lies within 0
    // to 10, so it is stored as it is.
    EXPECT_DOUBLE_EQ(editor.param->GetValue(), 7.0) << "and writes";
}

} // namespace
} // namespace Velmor::Platform::X11::Testing
