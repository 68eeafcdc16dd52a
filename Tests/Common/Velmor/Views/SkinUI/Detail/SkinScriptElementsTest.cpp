/*
 * Runs scripts embedded in skins and checks their effect on pixels, parameters, return values and
 * the log. Canvas tests load a skin, and the ones that draw then create a view, redraw it and read
 * the back buffer. The 3D object test skips the skin text and calls the begin and end functions by
 * hand, so it also has to fill the container stack and build the script engine itself. Where a
 * script engine is needed, SScripting is created before the host so that it outlives it.
 */
#include "../SkinScriptingTestSupport.h"
#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Common/Velmor/GUI/BackBufferTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// Gives -1 when the parameter isn't found. The draw counter only goes up, so -1 fails the check
// for at least one draw instead of passing as a count.
double ParamValue(CGUISkinWidget& widget, const char* id)
{
    auto* param = FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), id, false);
    return param != nullptr ? param->GetValue() : -1.0;
}

// The render script draws the left half of its 50 × 30 units red and the right half green; in a
// cell of scaling 2 that is 100 × 60 pixels. "this" stands for the canvas's id; the ids a script
// "requires" become required, its ".Invalidate" among them.
const char* const kCanvasSkin =
    "<SKIN width='120' height='80' background_color='#204060'>"
    "<PARAM id='pad.draws' max='1000'/>"
    "<CELL scaling='2' h_align='left' v_align='top'>"
    "<CANVAS id='pad' width='50' height='30' requires='pad.draws;pad.Invalidate' render_script='"
    "  Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
    "  c.source.SetRGB(1, 0, 0); c.path.Rectangle(0, 0, 25, 30); c.FillPath();"
    "  c.source.SetRGB(0, 1, 0); c.path.Clear(); c.path.Rectangle(25, 0, 25, 30); c.FillPath();"
    "  this.draws += 1;'/>"
    "</CELL></SKIN>";

} // namespace

// The script counts its own runs in pad.draws, which lets the test tell a redraw that has nothing
// to do from one that runs the script again. The count is compared with an earlier reading, so it
// doesn't matter how many runs the first display took.
TEST(SkinScriptElements, ACanvasScriptDrawsInSkinUnitsAndInvalidateRunsItAgain)
{
    SScripting scripting;
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    ASSERT_TRUE(widget.LoadSkin(host.Write(kCanvasSkin, "canvas.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath("skin-canvas.png").c_str()), CAIRO_STATUS_SUCCESS);
    // Pixels are halved to get canvas units: (10, 10) is (5, 5), left of the colour change at 25,
    // and (90, 50) is (45, 25), right of it. The canvas ends at pixel (100, 60), so (110, 70) lies
    // outside it.
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 10, 10), 0xFFFF0000u) << "left half, red";
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 90, 50), 0xFF00FF00u) << "right half, green";
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 110, 70), 0xFF204060u) << "the skin's background beside the canvas";

    const double draws = ParamValue(widget, "pad.draws");
    EXPECT_GE(draws, 1.0);
    auto* invalidate = FindAppObject<DataModel::Objects::IConstAction>(widget.GetSkinData().GetSkinModel().GetObjects(),
                                                                       "pad.Invalidate", false);
    ASSERT_NE(invalidate, nullptr);
    adapter.Redraw();
    EXPECT_EQ(ParamValue(widget, "pad.draws"), draws) << "nothing to draw again";
    invalidate->Execute();
    adapter.Redraw();
    EXPECT_EQ(ParamValue(widget, "pad.draws"), draws + 1);
}

// A render script starts from an empty path: what the toolkit built to clip the canvas is not
// part of the script's first shape, so a square filled first covers the square alone.
TEST(SkinScriptElements, ACanvasScriptStartsFromAnEmptyPath)
{
    SScripting scripting;
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    // The script adds its square without clearing the path first. If a 40 × 40 clip rectangle were
    // still in the path, the fill would cover the whole canvas and turn (30, 30) red.
    const char* const skin = "<SKIN width='40' height='40' background_color='#204060'>"
                             "<CELL><CANVAS width='40' height='40' render_script='"
                             "  Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
                             "  c.source.SetRGB(1, 0, 0); c.path.Rectangle(0, 0, 10, 10); c.FillPath();'/>"
                             "</CELL></SKIN>";
    ASSERT_TRUE(widget.LoadSkin(host.Write(skin, "first-shape.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath("skin-canvas-first-shape.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 5, 5), 0xFFFF0000u) << "the square";
    EXPECT_EQ(GUI::TestSupport::PixelAt(picture, 30, 30), 0xFF204060u) << "the canvas beside the square";
}

// The canvas takes its sides at the pixel scale, a missing one fitting its cell; the mouse
// reaches it only when it is mouse sensitive, and the toolkit applies the opacity unless the
// script does.
TEST(SkinScriptElements, ACanvasSizesItselfTakesTheMouseAndOpacityAsItsAttributesSay)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
        bool hit;
        bool scriptOpacity;
    };
    // The cell's scaling of 2 turns 100 × 50 into 200 × 100 and 3 × 4 into 6 × 8. A side that is
    // left out is 0 at this stage, while the given one is still scaled: a height of 10 gives 20.
    const SCase cases[] = {
        {"width='100' height='50'", {200, 100}, false, false},
        {"width='100'", {200, 0}, false, false}, // the placement's side; the other fits the cell
        {"height='10' mouse_sensitive='true'", {0, 20}, true, false},
        {"width='3' height='4' script_handles_opacity='1' mouse_sensitive='1'", {6, 8}, true, true},
    };
    SScripting scripting;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        // The script only has to be present: nothing is drawn here, but a canvas with an empty
        // script would fail the load.
        const std::string skin = std::string("<SKIN><CELL scaling='2'><CANVAS render_script='int a = 1;' ") + c.attributes +
                                 "/></CELL></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        GUI::LightWidgets::CGraphicsLightWidget* canvas = nullptr;
        for (const auto& widget : host.mSkinUI.mLightWidgets)
            if (auto* found = dynamic_cast<GUI::LightWidgets::CGraphicsLightWidget*>(widget.get()))
                canvas = found;
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->GetGraphics().GetSize(), c.size);
        // The third case expects a hit although its width is 0, so the answer comes from
        // mouse_sensitive and not from the sides.
        EXPECT_EQ(canvas->GetGraphics().HitTest(Core::C2DPoint(1, 1)), c.hit);
        // A true result means that the opacity is left to the script; false leaves it to the
        // toolkit.
        EXPECT_EQ(canvas->GetGraphics().SetOpacity(0.5), c.scriptOpacity);
    }
}

// One canvas that can't be built, with the expected outcome. The load result and the message are
// separate fields because a missing engine is reported without failing the load, while a missing
// script fails it.
struct SCanvasMessage
{
    const char* what;
    const char* canvas;
    bool scripting;
    bool loads;
    const char* message;
};

TEST(SkinScriptElements, ACanvasWithoutEngineOrScriptBuildsNothingAndSaysWhy)
{
    const SCanvasMessage cases[] = {
        {"no script engine", "<CANVAS render_script='int a = 1;'/>", false, true,
         "No script engine available, cannot use script canvas."},
        {"no script", "<CANVAS width='10' height='10'/>", true, false, "render_script attribute is empty"},
        {"empty script", "<CANVAS render_script=''/>", true, false, "render_script attribute is empty"},
    };
    for (const SCanvasMessage& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Null when the case wants no engine. It is declared ahead of the host so that an engine,
        // when there is one, is destroyed after it.
        std::unique_ptr<SScripting> scripting(c.scripting ? new SScripting : nullptr);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN>") + c.canvas + "</SKIN>";
        EXPECT_EQ(host.mFactory.LoadFromString(skin.c_str(), nullptr), c.loads) << host.Log();
        EXPECT_NE(host.Log().find(c.message), std::string::npos) << host.Log();
        // Compared with a default-constructed value: whatever the build pushed on its stacks must
        // have been popped again, also when the load failed.
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), Detail::SStackDepths{});
    }
}

// The object draws its script in the viewer's scene; without a script engine nothing is built, and
// disconnecting the model silences the script.
TEST(SkinScriptElements, AGLObjectDrawsItsScriptInTheViewersScene)
{
    SScripting scripting;
    CSkinHost host(EHost::LightOnly);
    Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
    auto* root = new GUI::OpenGL::C3DCompositeObject;
    GUI::OpenGL::CGUI3DObjectViewer viewer(root);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "scene");
    // The quad spans x from -3 to 3 and y from 0 to 3, so it covers only the part of the scene
    // above the origin. The pixel checked later, (32, 8), is in the middle column, 8 rows from the
    // top of the 64 × 64 view.
    attributes.SetValue("render_script", "glBegin(GL_QUADS); glColor3d(1, 0, 0); glVertex3d(-3, 0, 0); glVertex3d(3, 0, 0);"
                                         "glVertex3d(3, 3, 0); glVertex3d(-3, 3, 0); glEnd();");

    // With no container on the stack the object is refused, yet End3DObject is still called and
    // succeeds, so begin and end stay paired after a refusal.
    EXPECT_FALSE(Detail::BeginGLObject3D(attributes, state));
    EXPECT_TRUE(Detail::End3DObject(state));
    EXPECT_NE(host.Log().find("Cannot create 3D Object outside of a 3D Viewer"), std::string::npos) << host.Log();

    state.mContainers3D.push_back(root);
    // Begin returns true here although no object is made: a missing engine is logged and doesn't
    // count as a failure.
    EXPECT_TRUE(Detail::BeginGLObject3D(attributes, state));
    EXPECT_TRUE(Detail::End3DObject(state));
    EXPECT_NE(host.Log().find("no script engine available, cannot use script."), std::string::npos) << host.Log();
    EXPECT_TRUE(root->GetChildren().empty());

    // SScripting alone wasn't enough for the attempt above. After this call on the model factory
    // the same attributes do produce an object.
    IAppScriptEngine* engine = state.mModelFactory.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(Detail::BeginGLObject3D(attributes, state)) << host.Log();
    EXPECT_TRUE(Detail::End3DObject(state));
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(state.mLastClosed3DSibling, root->GetChildren()[0]);
    state.mContainers3D.clear();
    // The scripts are built before the first redraw, which runs the object's script.
    ASSERT_TRUE(engine->Build(&host.mLog)) << host.Log();

    GUI::CWidget panel;
    panel.SetFrame(Core::C2DRectangle(0, 0, 64, 64));
    viewer.SetFrame(Core::C2DRectangle(0, 0, 64, 64));
    viewer.SetDefaultTz(-2.0f);
    viewer.ResetViewpoint();
    panel.AddChild(viewer);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::CWidgetWindow window(backend, panel);
    ASSERT_TRUE(window.Create(Core::C2DPoint(0, 0)));
    ASSERT_TRUE(window.Redraw());
    cairo_surface_t* buffer = backend.GetBackBuffer(window.GetWindow());
    EXPECT_EQ(cairo_surface_write_to_png(buffer, ArtifactPath("skin-gl-object.png").c_str()), CAIRO_STATUS_SUCCESS);
    if (*viewer.GetRenderer() == '\0')
        GTEST_SKIP() << "no OpenGL driver";
    EXPECT_EQ(GUI::TestSupport::PixelAt(buffer, 32, 8), 0xFFFF0000u) << "the scene's upper half";

    host.mSkinUI.mModel.DisconnectAll();
    // Without this the redraw could leave the old picture in the buffer, and the pixel would stay
    // red whatever the disconnection did.
    viewer.InvalidateAll();
    ASSERT_TRUE(window.Redraw());
    EXPECT_NE(GUI::TestSupport::PixelAt(buffer, 32, 8), 0xFFFF0000u) << "a disconnected object draws nothing";
    panel.RemoveChild(viewer);
}

} // namespace Velmor::AppEngine::Testing
