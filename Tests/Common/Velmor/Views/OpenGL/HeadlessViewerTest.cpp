/*
 * Renders a small OpenGL scene in a viewer that sits inside a grey panel, on a headless backend,
 * and reads the pixels back from the window's back buffer. The scene covers just the upper half of
 * the viewer in red, so a few pixels tell scene, transparent clear and panel apart. A wheel event
 * sent through the backend must then reach the viewer and make the window need another redraw.
 */
#include "Common/Velmor/GUI/BackBufferTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

namespace Velmor::GUI::OpenGL
{
namespace
{

class CGreyPanel : public CWidget
{
public:
    CGreyPanel() { SetFrame(Core::C2DRectangle(0, 0, 100, 90)); }
    void OnDraw(Graphics::IDrawSurface& surface) override
    {
        surface.GetSource().SetRGB(0.5, 0.5, 0.5);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, 100, 90);
        surface.FillPath();
    }
};

class CUpperHalf : public Core::ICommand
{
public:
    void Execute() override
    {
        glBegin(GL_QUADS);
        glColor3d(1, 0, 0);
        // y grows upwards here, so a quad from 0 to 3 fills the part above the view's centre and
        // leaves the lower half clear.
        glVertex3d(-3, 0, 0);
        glVertex3d(3, 0, 0);
        glVertex3d(3, 3, 0);
        glVertex3d(-3, 3, 0);
        glEnd();
    }
};

TEST(HeadlessViewer, ItsFramesAreDrawnInTheWindowAndTheMouseReachesIt)
{
    CUpperHalf render;
    auto* half = new C3DGLScriptObject;
    half->SetRenderCommand(&render);
    auto* root = new C3DCompositeObject;
    root->AddChild(half, nullptr);
    CGreyPanel panel;
    CGUI3DObjectViewer viewer(root);
    viewer.SetFrame(Core::C2DRectangle(10, 20, 64, 64));
    viewer.SetDefaultTz(-2.0f);
    // Makes the default of -2 the current value, from which the wheel check below starts.
    viewer.ResetViewpoint();
    panel.AddChild(viewer);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CWidgetWindow window(backend, panel);
    ASSERT_TRUE(window.Create(Core::C2DPoint(0, 0)));
    ASSERT_TRUE(window.Redraw());
    cairo_surface_t* buffer = backend.GetBackBuffer(window.GetWindow());
    // The 64 by 64 viewer at (10, 20) has its centre at (42, 52): y 28 is 24 pixels above it, y 76
    // is 24 below, and (5, 5) lies outside the viewer.
    EXPECT_EQ(TestSupport::PixelAt(buffer, 42, 28), 0xFFFF0000u) << "the scene's upper half";
    EXPECT_EQ(TestSupport::PixelAt(buffer, 42, 76), 0xFF808080u) << "the panel through the transparent clear";
    EXPECT_EQ(TestSupport::PixelAt(buffer, 5, 5), 0xFF808080u);
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr)
        Private::WriteBackBufferToPNGFile(backend, window.GetWindow(), (std::string(folder) + "/viewer-in-window.png").c_str());

    Private::SBackendInput wheel;
    wheel.kind = Private::EBackendInput::kWheel;
    wheel.window = window.GetWindow();
    wheel.x = 42;
    wheel.y = 52;
    wheel.wheelY = 1.0;
    backend.Send(wheel);
    EXPECT_NEAR(viewer.GetTz(), -2.3f, 1e-6);
    EXPECT_TRUE(window.Redraw()) << "the change invalidated the view";
    half->Disconnect();
}

} // namespace
} // namespace Velmor::GUI::OpenGL
