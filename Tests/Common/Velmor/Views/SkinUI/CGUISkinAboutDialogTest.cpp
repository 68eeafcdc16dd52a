#include "Velmor/Views/SkinUI/CGUISkinAboutDialog.h"

#include "SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** The about skin of the tests: the variables it sees gathered in one string, a size of its own
    and a button bound to the window's close action. */
constexpr const char* kAboutSkin =
    "<SKIN><STRING id='seen' default='$SOFTWARE_NAME$|$SOFTWARE_VERSION$|$SOFTWARE_COPYRIGHT$|"
    "$SOFTWARE_COMMENT$|$SKIN_NAME$'/>"
    "<LAYER_STACK><TEXT string_id='seen' width='120'/>"
    "<INVISIBLE_ACTION_BUTTON action_id='CloseWindow' width='120' height='40'/></LAYER_STACK></SKIN>";

struct SAboutFixture
{
    explicit SAboutFixture(const char* skin) : path(CSkinWidgetHost::Write(skin, "about.xml"))
    {
        dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", "Kordrax", "1.2.3", "(c) Rights", "Comment"));
        dialog.SetVariable("SKIN_NAME", "Dark");
    }
    std::string Seen()
    {
        auto* seen = FindAppObject<DataModel::ICaptureString>(
            dialog.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), "seen", false);
        return seen != nullptr && seen->GetValue() != nullptr ? seen->GetValue() : "(none)";
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    std::string path;
    CGUISkinAboutDialog dialog{backend, path.c_str(), 1.0};
};

// The skin sees the product's description and the variables set before the window is made, the
// window takes the skin's size and title, and the close action destroys the window only once the
// event that ran it is over.
TEST(CGUISkinAboutDialog, ShowsTheProductAndClosesAfterItsCloseActionRan)
{
    SAboutFixture f(kAboutSkin);
    ASSERT_TRUE(f.dialog.Create()) << f.path;
    EXPECT_TRUE(f.dialog.GetSkinWidget().IsLoaded());
    EXPECT_EQ(f.Seen(), "Kordrax|1.2.3|(c) Rights|Comment|Dark");
    EXPECT_STREQ(f.dialog.GetTitle(), "About Kordrax");
    EXPECT_EQ(f.dialog.GetSize(), Core::C2DSize(120, 40));
    // A skin that changes its own size takes the window with it.
    f.dialog.GetSkinWidget().GetWidget()->SetSize(Core::C2DSize(200, 60));
    EXPECT_EQ(f.dialog.GetSize(), Core::C2DSize(200, 60));

    auto* close = FindAppObject<DataModel::Objects::IConstAction>(
        f.dialog.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), "CloseWindow", false);
    ASSERT_NE(close, nullptr);
    close->Execute();
    EXPECT_TRUE(f.dialog.IsCreated()) << "not inside the skin's own event";
    f.loop.RunPending();
    EXPECT_FALSE(f.dialog.IsCreated());
    EXPECT_FALSE(f.dialog.GetSkinWidget().HasView());
}

// Escape closes the window; a skin that does not load leaves no window.
TEST(CGUISkinAboutDialog, EscapeClosesItAndASkinThatDoesNotLoadMakesNoWindow)
{
    SAboutFixture f(kAboutSkin);
    ASSERT_TRUE(f.dialog.Create());
    GUI::Private::SBackendInput escape;
    escape.kind = GUI::Private::EBackendInput::kKeyDown;
    escape.window = f.dialog.GetNativeHandle();
    escape.key = GUI::Keys::kVirtualKeyEsc;
    f.backend.Send(escape);
    EXPECT_FALSE(f.dialog.IsCreated());

    SAboutFixture broken("<SKIN><TEXT string_id='missing'/></SKIN>");
    EXPECT_FALSE(broken.dialog.Create());
    EXPECT_FALSE(broken.dialog.IsCreated());
}

} // namespace
} // namespace Velmor::AppEngine::Testing
