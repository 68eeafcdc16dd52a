/*
 * Loads skins containing VIEW_3D elements and checks the resulting scene, its published model
 * objects and its drawn pixels. Tests that need a picture use SDrawnView, which loads a skin file
 * into a real view and reads the back buffer, while structural tests load a string into a
 * CSkinHost and inspect the viewer, the log and the stack depths. Model objects such as
 * "view.transform.tz" are named in the skin's REQUIRED_OBJECTS and found again by identifier. The
 * pixel tests redraw first and then skip if the viewer's renderer text is empty, since without a
 * driver there is nothing to compare.
 */
#include "../SkinScriptingTestSupport.h"
#include "../SkinUITestSupport.h"
#include "../SkinViewTestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Common/Velmor/GUI/BackBufferTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using GUI::OpenGL::CGUI3DObjectViewer;

// Looks at direct children only and returns the first viewer, or null when there is none. It
// serves skins opened in a view, where the light widget adapter is the parent.
CGUI3DObjectViewer* FindViewer(const GUI::CWidget& parent)
{
    for (GUI::CWidget* child : parent.GetChildren())
        if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(child))
            return viewer;
    return nullptr;
}

// The counterpart for skins loaded without a view: it searches the widgets the skin itself holds,
// so no native parent is needed.
CGUI3DObjectViewer* FindViewer(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mWidgets)
        if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(widget.get()))
            return viewer;
    return nullptr;
}

// Gives null when the skin published no parameter under this name, which the viewpoint test relies
// on for a view without an id.
DataModel::ICaptureParam* FindParam(ISkinModel& model, const char* id)
{
    return FindAppObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
}

// Lists the opacities in the scene's child order. The tests give siblings distinct opacities, so
// the values serve as labels for checking that order. The reference cast throws std::bad_cast if
// the object is not a C3DObjectBase.
std::vector<float> ChildOpacities(GUI::OpenGL::I3DObject& object)
{
    std::vector<float> opacities;
    for (GUI::OpenGL::I3DObject* child : dynamic_cast<GUI::OpenGL::C3DObjectBase&>(object).GetChildren())
        opacities.push_back(child->GetOpacity());
    return opacities;
}

/** The skin widget's picture after a redraw, with the viewer it shows. */
struct SDrawnView
{
    // Uses EXPECT because googletest's fatal assertions cannot be used in a constructor. After a
    // failure the pointers may still be null, so a test must assert that viewer is set before it
    // calls Redraw or ViewPixel.
    explicit SDrawnView(const char* skin, const char* file)
    {
        EXPECT_TRUE(host.widget->LoadSkin(host.Write(skin, file).c_str(), 1.0));
        EXPECT_TRUE(host.widget->CreateView({0, 0}));
        adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(host.widget->GetWidget());
        if (adapter != nullptr)
            viewer = FindViewer(*adapter);
    }
    // Draws the whole adapter and returns its back buffer. Call it again after changing a model
    // value, because ViewPixel reads only the picture it is given and does not redraw.
    cairo_surface_t* Redraw()
    {
        adapter->Redraw();
        return adapter->GetBackend().GetBackBuffer(adapter->GetWindow());
    }
    /** The pixel at a fraction of the viewer's width and height, from its top left corner. */
    std::uint32_t ViewPixel(cairo_surface_t* picture, double x, double y) const
    {
        // The frame's offset is added because the picture covers the whole skin, not just the
        // viewer. For a viewer 100 wide at x = 0, the fraction 0.5 reads column 50. Fractions must
        // stay below 1, as 1.0 would land one column past the viewer's edge.
        const Core::C2DRectangle frame = viewer->GUI::CWidget::GetFrame();
        return GUI::TestSupport::PixelAt(picture, static_cast<int>(frame.GetX() + x * frame.GetWidth()),
                                         static_cast<int>(frame.GetY() + y * frame.GetHeight()));
    }
    ISkinModel& Model() { return host.widget->GetSkinData().GetSkinModel(); }

    CSkinWidgetHost host;
    // Both pointers are borrowed from the widget that host keeps, so they are valid only as long
    // as its view is.
    GUI::CLightWidgetAdapter* adapter = nullptr;
    CGUI3DObjectViewer* viewer = nullptr;
};

// A grid over three parameter axes and two surfaces coloured from red (low) to green (high): one
// all high, one all low beside it.
const char* const kPlotSkin =
    "<SKIN width='100' height='100' background_color='#204060'>"
    "<REQUIRED_OBJECTS object_ids='view.vendor;view.renderer;view.version'/>"
    "<PARAM id='axis' max='1'/>"
    "<FORMULA_SURFACE id='high' formula='1' z_max='1'/><FORMULA_SURFACE id='low' formula='0' z_max='1'/>"
    "<CELL h_align='left' v_align='top'>"
    "<VIEW_3D id='view' width='96' height='96' transform.tz='-3' transform.rx='-30'>"
    "<GRID_3D x_param_info_id='axis.info' y_param_info_id='axis.info' z_param_info_id='axis.info'/>"
    "<COLOR_SURFACE_3D surface_id='high' low_color='#FF0000' high_color='#00FF00'/>"
    "<COLOR_SURFACE_3D surface_id='low' low_color='#FF0000' high_color='#00FF00' x_position='-1.2'/>"
    "</VIEW_3D></CELL></SKIN>";

} // namespace

TEST(Skin3DElements, AViewOfAGridAndASurfaceDrawsThemAndPublishesItsDriverTexts)
{
    SDrawnView view(kPlotSkin, "plot.xml");
    ASSERT_NE(view.viewer, nullptr) << "the viewer is a child of the skin's view";
    // The skin is 100 wide but the view asks for 96, so this shows that the element's own size is
    // used.
    EXPECT_EQ(view.viewer->GetSize(), Core::C2DSize(96, 96));
    cairo_surface_t* picture = view.Redraw();
    ASSERT_NE(picture, nullptr);
    // Written before the driver check, so the picture is available as an artifact even when the
    // rest of the test is skipped.
    EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath("skin-view-3d.png").c_str()), CAIRO_STATUS_SUCCESS);
    if (*view.viewer->GetRenderer() == '\0')
        GTEST_SKIP() << "no OpenGL driver";

    // The skin names these three texts in REQUIRED_OBJECTS. They are read after the first redraw
    // and must by then hold the driver's answers.
    for (const char* name : {"vendor", "renderer", "version"})
    {
        SCOPED_TRACE(name);
        auto* text = FindAppObject<DataModel::IConstCaptureString>(view.Model().GetObjects(),
                                                                   (std::string("view.") + name).c_str(), false);
        ASSERT_NE(text, nullptr);
        EXPECT_STRNE(text->GetValue(), "");
    }
    EXPECT_STREQ(
        FindAppObject<DataModel::IConstCaptureString>(view.Model().GetObjects(), "view.renderer", false)->GetValue(),
        view.viewer->GetRenderer());

    // Something of each object is drawn: grey grid lines and the surface's reds and greens.
    bool grey = false, reddish = false, greenish = false;
    // Scans the viewer's area, turning pixel positions into the fractions that ViewPixel expects.
    // One matching pixel of each kind is enough, so the test does not depend on the exact
    // projection.
    const Core::C2DRectangle frame = view.viewer->GUI::CWidget::GetFrame();
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
        {
            const std::uint32_t p =
                view.ViewPixel(picture, double(x) / frame.GetWidth(), double(y) / frame.GetHeight());
            // Pixels are packed with red in bits 16 to 23, green in 8 to 15 and blue in the lowest
            // eight. The skin's background #204060 is (32, 64, 96) and meets none of the three
            // conditions below, so it cannot be mistaken for a drawn object.
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            grey = grey || (r > 150 && g > 150 && b > 150);
            reddish = reddish || (r > 150 && g < 100 && b < 100);
            greenish = greenish || (g > 150 && r < 100 && b < 100);
        }
    EXPECT_TRUE(grey) << "grid";
    EXPECT_TRUE(reddish) << "surface, low";
    EXPECT_TRUE(greenish) << "surface, high";
}

// A script object draws the half plane x >= 1 red; the camera (45 degrees), 4 units away, sees
// its edge at 1 / (4 tan 22.5°) = 0.604 of the half width from the centre, 80.2 % of the width
// from the left. Halving the x ratio, moving the scene left by 0.5 or back to 8 units each bring
// the edge to 0.302 of the half width (65.1 %); a quarter turn about z (the viewer's turns take x
// towards -y) brings it to 80.2 % of the height from the top.
TEST(Skin3DElements, ItsRatioAndTransformObjectsMoveTheCameraAsComputed)
{
    // Declared before the view so that it is destroyed after it, keeping scripting available for
    // as long as the skin's script objects exist.
    SScripting scripting;
    const char* const skin =
        "<SKIN width='100' height='100' background_color='#204060'>"
        "<REQUIRED_OBJECTS object_ids='view.x_ratio;view.transform.tx;view.transform.tz;view.transform.rz'/>"
        "<SCRIPT script='int unused = 0;'/>" // the model's scripts start the engine the object's script needs
        "<CELL h_align='left' v_align='top'><VIEW_3D id='view' width='100' height='100' transform.tz='-4'>"
        "<GL_OBJECT_3D render_script='glBegin(GL_QUADS); glColor3d(1, 0, 0); glVertex3d(1, -10, 0);"
        " glVertex3d(10, -10, 0); glVertex3d(10, 10, 0); glVertex3d(1, 10, 0); glEnd();'/>"
        "</VIEW_3D></CELL></SKIN>";
    SDrawnView view(skin, "camera.xml");
    ASSERT_NE(view.viewer, nullptr);
    cairo_surface_t* picture = view.Redraw();
    ASSERT_NE(picture, nullptr);
    if (*view.viewer->GetRenderer() == '\0')
        GTEST_SKIP() << "no OpenGL driver";
    // Fully opaque red, compared exactly: the points tested lie well away from the edge, where
    // blending could change the colour.
    constexpr std::uint32_t kRed = 0xFFFF0000u;
    // The starting state, with the edge at 80.2 % of the width: 0.9 lies beyond it and is red, 0.7
    // lies before it and is not. The point at the bottom centre is clear now and turns red only in
    // the quarter turn case.
    EXPECT_EQ(view.ViewPixel(picture, 0.9, 0.5), kRed);
    EXPECT_NE(view.ViewPixel(picture, 0.7, 0.5), kRed);
    EXPECT_NE(view.ViewPixel(picture, 0.5, 0.9), kRed);

    struct SCase
    {
        const char* id;
        double value;
        // Two points as fractions of the view, one that must be red and one that must not, chosen
        // on either side of the expected edge. The first three cases put the edge at 65.1 % of the
        // width, between 0.6 and 0.7; the turn puts it at 80.2 % of the height, between 0.7 and
        // 0.9.
        double insideX, insideY, outsideX, outsideY;
    };
    const SCase cases[] = {
        {"view.x_ratio", 0.5, 0.7, 0.5, 0.6, 0.5},
        {"view.transform.tx", -0.5, 0.7, 0.5, 0.6, 0.5},
        {"view.transform.tz", -8.0, 0.7, 0.5, 0.6, 0.5},
        {"view.transform.rz", 90.0, 0.5, 0.9, 0.5, 0.7},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        DataModel::ICaptureParam* param = FindParam(view.Model(), c.id);
        ASSERT_NE(param, nullptr);
        // Saved and put back at the end of the pass, so that each case moves the camera from the
        // skin's own position and the effects do not add up.
        const double before = param->GetValue();
        param->SetValue(c.value);
        picture = view.Redraw();
        EXPECT_EQ(view.ViewPixel(picture, c.insideX, c.insideY), kRed);
        EXPECT_NE(view.ViewPixel(picture, c.outsideX, c.outsideY), kRed);
        param->SetValue(before);
    }
    // Redrawn because the last picture still shows the quarter turn, although the value has since
    // been restored.
    picture = view.Redraw();
    EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath("skin-view-3d-camera.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    // This point was red in the first three cases, so it would still be red if one of those values
    // had not been restored.
    EXPECT_NE(view.ViewPixel(picture, 0.7, 0.5), kRed) << "back where it was";
}

// A drag that turns the view is one edit gesture of the skin when the view has an id (its
// viewpoint objects then follow the viewer); a view without one edits nothing of the model and
// registers nothing. The view turns either way.
TEST(Skin3DElements, ADragOnAViewWithAnIdIsOneEditGestureOfTheSkin)
{
    struct SCase
    {
        // The element under test, followed by the number of begin and end events its drag should
        // raise.
        const char* view;
        int gestures;
    };
    const SCase cases[] = {
        {"<VIEW_3D id='view' width='80' height='80'/>", 1},
        {"<VIEW_3D width='80' height='80'/>", 0},
    };
    using GUI::Private::EBackendInput;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.view);
        CSkinView view(std::string("<SKIN width='80' height='80'><CELL h_align='left' v_align='top'>") + c.view +
                       "</CELL></SKIN>");
        ASSERT_TRUE(view.opened) << view.Log();
        CGUI3DObjectViewer* viewer = FindViewer(view.Adapter());
        ASSERT_NE(viewer, nullptr);
        view.Adapter().Redraw(); // the viewer's context, when there is a driver
        CGUISkinData& data = view.host.widget->GetSkinData();
        // Declared after the view, so the counters are destroyed before the skin data that they
        // listen to. That is why they must be removed again at the end of the pass.
        CCounter begins;
        CCounter ends;
        data.GetBeginCaptureEventProvider()->AddListener(&begins);
        data.GetEndCaptureEventProvider()->AddListener(&ends);
        // Taken before the drag so that the turn can be measured as a change, whatever angles the
        // view starts with.
        const float rx = viewer->GetRx();
        const float ry = viewer->GetRy();
        view.Mouse(EBackendInput::kMotion, 40, 40);
        view.Mouse(EBackendInput::kButtonDown, 40, 40);
        // Three separate moves within one press: the gesture has to open once and close once, not
        // once per move.
        for (const Core::C2DPoint p : {Core::C2DPoint(45, 44), Core::C2DPoint(52, 50), Core::C2DPoint(60, 58)})
        {
            // Built by hand because each move must say that the left button is still held, which
            // the Mouse calls here do not pass along.
            GUI::Private::SBackendInput held;
            held.kind = EBackendInput::kMotion;
            held.x = p.x;
            held.y = p.y;
            held.buttons = GUI::Private::kBackendButtonLeft;
            view.Send(held);
        }
        view.Mouse(EBackendInput::kButtonUp, 60, 58);
        EXPECT_EQ(begins.count, c.gestures);
        EXPECT_EQ(ends.count, c.gestures);
        // Holds for both cases: after the release no capture may be left open, whether or not the
        // drag was a gesture.
        EXPECT_FALSE(data.IsCapturing());
        // The angles are compared only when there is a driver, while the gesture counts above are
        // checked either way.
        if (*viewer->GetRenderer() != '\0')
        {
            EXPECT_TRUE(viewer->GetRx() != rx && viewer->GetRy() != ry) << "a diagonal drag turns about both axes";
        }
        // The removal goes through a named ICommand pointer, which is then reused for the second
        // counter.
        Core::ICommand* listener = &begins;
        data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
}

// Siblings go in the reverse of their document order; an object inside another is its child.
TEST(Skin3DElements, ObjectsNestInTheSceneAndSiblingsGoInReverseOrder)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><VIEW_3D width='10' height='10'>"
                                             "<COLOR_SURFACE_3D opacity='0.1'/><COLOR_SURFACE_3D opacity='0.2'>"
                                             "<GRID_3D opacity='0.5'/><XY_CURVES_3D opacity='0.6'/></COLOR_SURFACE_3D>"
                                             "<COLOR_SURFACE_3D opacity='0.3'/></VIEW_3D></SKIN>",
                                             nullptr))
        << host.Log();
    CGUI3DObjectViewer* viewer = FindViewer(host.mSkinUI);
    ASSERT_NE(viewer, nullptr);
    // The document order is 0.1, 0.2, 0.3, and the scene holds it reversed.
    EXPECT_EQ(ChildOpacities(viewer->GetRoot()), (std::vector<float>{0.3f, 0.2f, 0.1f}));
    // With three siblings, index 1 is the 0.2 surface in either order, so this lookup does not
    // itself depend on the reversal. Its own children are reversed too: the grid at 0.5 comes
    // first in the skin and last here.
    auto* middle = dynamic_cast<GUI::OpenGL::C3DObjectBase&>(viewer->GetRoot()).GetChildren()[1];
    EXPECT_EQ(ChildOpacities(*middle), (std::vector<float>{0.6f, 0.5f}));
    EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), Detail::SStackDepths{});
}

// A refusal has to fail the whole load with its message and still leave the builder's stacks
// empty, so an aborted element must pop exactly what it pushed.
TEST(Skin3DElements, AViewInAViewOrAnObjectOutsideOneIsRefused)
{
    struct SCase
    {
        const char* content;
        const char* message;
    };
    // The row case shows that an ordinary container does not count as a viewer, and the last case
    // that a 3D object cannot stand in for one when no viewer surrounds it.
    const SCase cases[] = {
        {"<VIEW_3D><VIEW_3D/></VIEW_3D>", "Cannot instantiate a 3D viewer within another"},
        {"<GRID_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<ROW><COLOR_SURFACE_3D/></ROW>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<XY_CURVES_3D><GRID_3D/></XY_CURVES_3D>", "Cannot create 3D Object outside of a 3D Viewer"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        CSkinHost host(EHost::LightOnly);
        EXPECT_FALSE(host.mFactory.LoadFromString((std::string("<SKIN>") + c.content + "</SKIN>").c_str(), nullptr));
        EXPECT_NE(host.Log().find(c.message), std::string::npos) << host.Log();
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), Detail::SStackDepths{});
    }
}

// The viewpoint objects start at the element's values (z at -2 unless a number is given) and are saved with
// the model state only with "persistent_viewpoint" and an id.
TEST(Skin3DElements, TheViewpointIsPublishedWithItsRangesAndPersistsWhenAsked)
{
    struct SCase
    {
        const char* view;
        // Whether the viewpoint is expected among the objects saved with the model state.
        bool persistent;
    };
    const SCase cases[] = {
        {"<VIEW_3D id='view' transform.rx='30'/>", false},
        {"<VIEW_3D id='view' transform.rx='30' transform.tz='nan'/>", false}, // no number: the default
        {"<VIEW_3D id='view' transform.rx='30' persistent_viewpoint='true'/>", true},
        {"<VIEW_3D transform.rx='30' persistent_viewpoint='1'/>", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.view);
        CSkinHost host(EHost::LightOnly);
        // Asks for tz and rx but not for ty, so that a ty found later can only come from the
        // persistent viewpoint.
        const std::string skin =
            std::string("<SKIN><REQUIRED_OBJECTS object_ids='view.transform.tz;view.transform.rx'/>") + c.view +
            "</SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        // The last case has no id, so the requested names match nothing: no parameter exists and
        // the value checks below are skipped.
        const bool hasId = std::string(c.view).find("id=") != std::string::npos;
        DataModel::ICaptureParam* tz = FindParam(host.mSkinUI.mModel, "view.transform.tz");
        DataModel::ICaptureParam* rx = FindParam(host.mSkinUI.mModel, "view.transform.rx");
        ASSERT_EQ(tz != nullptr, hasId);
        // Searches the persistent objects only, so a parameter that is published but not saved
        // counts as absent.
        auto persistent = [&](const char* id) {
            return FindAppObject<DataModel::ICaptureParam>(host.mSkinUI.mModel.GetPersistentObjects(), id, false) !=
                   nullptr;
        };
        EXPECT_EQ(persistent("view.transform.tz"), c.persistent);
        EXPECT_EQ(persistent("view.transform.ty"), c.persistent) << "required by the viewpoint alone";
        // The ratio is not part of the viewpoint and stays out of the saved state even when the
        // viewpoint is persistent.
        EXPECT_FALSE(persistent("view.x_ratio"));
        if (!hasId)
            continue;
        // None of the cases with an id gives a usable number for tz, the second one because "nan"
        // is not accepted, so all of them start at the default.
        EXPECT_EQ(tz->GetValue(), -2.0);
        EXPECT_EQ(tz->GetInfo().GetMinValue(), -20.0);
        EXPECT_EQ(tz->GetInfo().GetMaxValue(), 0.0);
        EXPECT_NEAR(rx->GetValue(), 30.0, 1e-4);
        EXPECT_EQ(rx->GetInfo().GetMinValue(), -180.0);
    }
}

// A surface drawn as points reads 0: the published range holds it, with its text.
TEST(Skin3DElements, EveryDrawStyleReadsWithinThePublishedRange)
{
    struct SCase
    {
        const char* style;
        double value;
        const char* text;
    };
    // The numbers follow the order of the styles from 0, and an empty style reads as solid, 2.
    const SCase cases[] = {
        {"points", 0, "points"}, {"wireframe", 1, "wireframe"}, {"solid", 2, "solid"}, {"", 2, "solid"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.style);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><REQUIRED_OBJECTS object_ids='s.draw_style'/><VIEW_3D>"
                                             "<COLOR_SURFACE_3D id='s' draw_style='") +
                                 c.style + "'/></VIEW_3D></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        DataModel::ICaptureParam* style = FindParam(host.mSkinUI.mModel, "s.draw_style");
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetValue(), c.value);
        // The value must lie inside the range it is published with; for points this means that the
        // minimum may not be above 0.
        EXPECT_LE(style->GetInfo().GetMinValue(), style->GetValue());
        EXPECT_GE(style->GetInfo().GetMaxValue(), style->GetValue());
        char* text = nullptr;
        // The text comes back through the pointer in an array that the caller has to release with
        // delete[].
        style->GetInfo().GetValueToText()->ValueToText(text, style->GetValue());
        EXPECT_STREQ(text, c.text);
        delete[] text;
    }
}

// Sides are bounded once scaled and the curves' count before anything is sampled, each with a
// warning; the published count reads what the curves took.
TEST(Skin3DElements, SidesAndCountsFromTheSkinAreBounded)
{
    struct SCase
    {
        const char* skin;
        // The viewer's size after scaling and bounding, then the published curve count, then
        // whether the log must hold a warning.
        Core::C2DSize size;
        int count;
        bool warned;
    };
    // The first case stays within bounds: 30 x 20 at scale 2 gives 60 x 40 without a warning. In
    // the second, 5000 x 4 = 20000 is cut to 16384 although 5000 alone would fit, so the limit
    // applies after scaling; the count, not given, reads 1024. The third passes both limits, and
    // its missing height stays 0. In the last, a negative count becomes 0 with a warning.
    const SCase cases[] = {
        {"<CELL scaling='2'><VIEW_3D width='30' height='20'><XY_CURVES_3D id='c' "
         "positions_count='64'/></VIEW_3D></CELL>",
         {60, 40},
         64,
         false},
        {"<CELL scaling='4'><VIEW_3D width='5000' height='1'><XY_CURVES_3D id='c'/></VIEW_3D></CELL>",
         {16384, 4},
         1024,
         true},
        {"<VIEW_3D width='2147483647'><XY_CURVES_3D id='c' positions_count='2000000000'/></VIEW_3D>",
         {16384, 0},
         DataModel::GUIWidgets::kMax3DSamplesPerAxis,
         true},
        {"<VIEW_3D><XY_CURVES_3D id='c' positions_count='-5'/></VIEW_3D>", {0, 0}, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        CSkinHost host(EHost::LightOnly);
        const std::string skin =
            std::string("<SKIN><REQUIRED_OBJECTS object_ids='c.positions_count'/>") + c.skin + "</SKIN>";
        // Values out of bounds do not fail the load; they are limited and the skin still opens.
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        CGUI3DObjectViewer* viewer = FindViewer(host.mSkinUI);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->GetSize(), c.size);
        DataModel::ICaptureParam* count = FindParam(host.mSkinUI.mModel, "c.positions_count");
        ASSERT_NE(count, nullptr);
        // Read from the published object rather than the skin's text, so it shows the count the
        // curves really use after bounding.
        EXPECT_EQ(count->GetValue(), c.count);
        // Checks only whether a warning is present, not how many: the third case exceeds two
        // limits and is judged by the same test.
        EXPECT_EQ(host.Log().find("W:") != std::string::npos, c.warned) << host.Log();
    }
}

} // namespace Velmor::AppEngine::Testing
