/*
 * Drives the read-only and the editable string viewers through their mouse targets, sizes and
 * drawn pixels, with no host window. The editable fixture swaps in a recording dialog, so that a
 * click can be judged by where the dialog was asked for, which string it was given and how many
 * dialogs are alive. An event log on the connected string shows which gestures reach it. The
 * drawing test renders into bitmaps and counts opaque pixels instead of comparing images.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets::StringWidgetTests
{
namespace
{

using Controls::Testing::CEventLog;
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CTestEvent;

/** The dialog a test's maker builds: where it was asked for and what it edits. */
class CRecordingDialog final : public GUI::CWindow
{
public:
    // The counter goes up here and down in the destructor, so it holds the number of dialogs
    // alive, not the number ever built. It is held by reference and has to outlive the dialog.
    CRecordingDialog(GUI::Private::IGUIBackend& backend, C2DPoint at, Controls::IStringObject& string, int& alive)
        : GUI::CWindow(backend), mAt(at), mString(string), mAlive(alive)
    {
        ++mAlive;
    }
    ~CRecordingDialog() override { --mAlive; }
    C2DPoint mAt;
    Controls::IStringObject& mString;
    int& mAlive;
};

// The widget is declared last and therefore destroyed first, while the string, the counter and the
// backend that an open dialog refers to still exist.
struct SEditable
{
    SEditable()
    {
        string.GetInfoObject().SetDefaultValue("untitled");
        string.SetValue("Preset 1");
        // Listening starts after the value is set, so the log does not begin with a change made by
        // the setup.
        log.Listen(string.GetBeginCaptureEventProvider(), "begin");
        log.Listen(string.GetEndCaptureEventProvider(), "end");
        log.Listen(string.GetValueChangedEventProvider(), "changed");
        // The maker captures this fixture by address, so a fixture must stay where it was built.
        text.SetEditorMaker([this](GUI::CLightWidget& widget, C2DPoint at, Controls::IStringObject& edited) {
            EXPECT_EQ(&widget, &text);
            return std::make_unique<CRecordingDialog>(backend, at, edited, dialogs);
        });
    }
    // The static cast holds because the maker set in the constructor builds no other type; null
    // stays null.
    CRecordingDialog* Dialog() { return static_cast<CRecordingDialog*>(text.GetEditor()); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    int dialogs = 0;
    CEventLog log;
    Objects::CCaptureString string;
    CGUIStringEditableViewer text{&string};
};

TEST(CGUIStringWidgetsTests, AClickOpensOneDialogAtTheMouseOverTheWidgetsOwnControl)
{
    SEditable e;
    CTestEvent first(C2DPoint(7, 3));
    e.text.GetUserMouseTarget().OnLeftClick(first);
    ASSERT_NE(e.Dialog(), nullptr);
    EXPECT_EQ(e.Dialog()->mAt, C2DPoint(7, 3));
    EXPECT_EQ(&e.Dialog()->mString, &e.text.GetControl()) << "the skin may connect it later";
    EXPECT_STREQ(e.Dialog()->mString.GetValue(), "Preset 1");

    CTestEvent second(C2DPoint(20, 5));
    e.text.GetUserMouseTarget().OnLeftClick(second);
    // The count falls back to 1 only if the replaced dialog was destroyed; one that was merely
    // hidden would leave 2.
    EXPECT_EQ(e.dialogs, 1) << "the first dialog is gone";
    EXPECT_EQ(e.Dialog()->mAt, C2DPoint(20, 5));

    CTestEvent twice(C2DPoint(1, 1));
    e.text.GetUserMouseTarget().OnLeftDoubleClick(twice);
    EXPECT_EQ(e.Dialog()->mAt, C2DPoint(20, 5)) << "a double click only goes on";
    EXPECT_TRUE(e.log.Take().empty()) << "opening writes nothing";
}

TEST(CGUIStringWidgetsTests, ARightPressWritesTheDefaultTextInOneGesture)
{
    SEditable e;
    CTestEvent press(C2DPoint(2, 2));
    // No release is sent, so the whole gesture has to fit into the press.
    e.text.GetUserMouseTarget().OnRightButtonDown(press);
    EXPECT_STREQ(e.string.GetValue(), "untitled");
    EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"begin", "changed", "end"}));

    // Nothing connected: the control has nothing to write to, and its empty default is not
    // written anywhere.
    CEventLog unconnected;
    CGUIStringEditableViewer empty;
    unconnected.Listen(empty.GetControl().GetValueChangedEventProvider(), "changed");
    empty.GetUserMouseTarget().OnRightButtonDown(press);
    EXPECT_TRUE(unconnected.Take().empty());
    EXPECT_FALSE(empty.GetControl().IsCapturing());
}

TEST(CGUIStringWidgetsTests, TheViewersFollowTheirStringAndShowNothingDisconnected)
{
    Objects::CCaptureString string("Kordrax");
    CGUIStringViewer viewer(&string);
    CGUIStringEditableViewer editable(&string);
    EXPECT_TRUE(editable.IsMouseSensitive());
    const C2DSize shortSize = viewer.GetSize();
    string.SetValue("Kordrax, a much longer name");
    EXPECT_GT(viewer.GetSize().width, shortSize.width) << "no width: sized to the text";
    EXPECT_EQ(viewer.GetSize(), editable.GetSize());

    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> shots;
    // The casts give both pointers one type, without which the braced list would not compile.
    for (GUI::CLightWidget* widget : {static_cast<GUI::CLightWidget*>(&viewer), static_cast<GUI::CLightWidget*>(&editable)})
    {
        shots.push_back(std::make_unique<Graphics::CDIBBitmap>(widget->GetSize(), 32));
        std::unique_ptr<Graphics::IDrawSurface> surface(shots.back()->CreateDrawSurface());
        widget->DrawRecursive(*surface);
        const auto* words = static_cast<const uint32_t*>(shots.back()->GetPixels());
        // Counts pixels whose alpha, the top byte of the word, is above half: 0xFF000000 counts,
        // 0x40000000 does not, so faint glyph edges are left out.
        int ink = 0;
        for (int i = 0; i < widget->GetSize().width * widget->GetSize().height; ++i)
            ink += (words[i] >> 24) > 0x80 ? 1 : 0;
        EXPECT_GT(ink, 20) << "the glyphs are drawn, on nothing else";
    }
    viewer.GetViewer().Disconnect();
    EXPECT_EQ(viewer.GetViewer().GetValue(), nullptr);
    // A fixed size gives the loop below its 800 pixels whatever an empty text would measure.
    viewer.SetSize(C2DSize(40, 20));
    auto blank = std::make_unique<Graphics::CDIBBitmap>(viewer.GetSize(), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(blank->CreateDrawSurface());
    viewer.DrawRecursive(*surface);
    const auto* words = static_cast<const uint32_t*>(blank->GetPixels());
    for (int i = 0; i < 40 * 20; ++i)
        ASSERT_EQ(words[i], 0u) << "a disconnected viewer shows an empty text";

    // The picture is written only when the variable names a folder, and no check depends on it.
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr)
    {
        const C2DSize s = shots[0]->GetSize();
        // Two pictures of equal size lie one above the other with a gap of 4: at a height of 20
        // the second starts at 24 and the whole is 44 high.
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, 2 * s.height + 4);
        cairo_t* cr = cairo_create(out);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.85);
        cairo_paint(cr);
        for (int i = 0; i < 2; ++i)
        {
            // Cairo wraps the bitmap's own pixels without copying them, so the shots must live
            // until they are painted.
            cairo_surface_t* shot = cairo_image_surface_create_for_data(
                static_cast<unsigned char*>(shots[i]->GetPixels()), CAIRO_FORMAT_ARGB32, s.width, s.height, s.width * 4);
            cairo_set_source_surface(cr, shot, 0, i * (s.height + 4));
            cairo_paint(cr);
            cairo_surface_destroy(shot);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(out, (std::string(folder) + "/string-viewers.png").c_str());
        cairo_surface_destroy(out);
    }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets::StringWidgetTests
