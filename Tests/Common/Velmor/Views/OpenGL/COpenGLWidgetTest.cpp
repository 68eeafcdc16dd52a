/*
 * Checks that an OpenGL view renders its scene offscreen, hands the result over as a bitmap and
 * paints it on an ordinary drawing surface. A CCommandFunction wraps a drawing function as the
 * render command of a script object, which serves as the viewer's root or as a child of it.
 * RenderFrame needs a size and a context; after it succeeds, GetFrame gives the pixels that
 * PixelAt probes. The last test takes the context away and checks what still works.
 */
#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"
#include "Platform/OffscreenGL/OffscreenGL.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmor::GUI::OpenGL
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

class CCommandFunction : public Core::ICommand
{
public:
    // Lets a plain function or lambda stand where a script object expects a command.
    explicit CCommandFunction(std::function<void()> f) : mF(std::move(f)) {}
    void Execute() override { mF(); }

private:
    std::function<void()> mF;
};

/** A red square over x and y in -1..0 .. 1 with the upper half y >= 0 only. */
void DrawUpperHalf()
{
    // The quad runs from -3 to 3 in x and from 0 to 3 in y, far past the edges of a view two units
    // away. The view is therefore red above its middle and empty below, whatever its width here,
    // and a flipped read-back shows at once.
    glBegin(GL_QUADS);
    glColor4d(1, 0, 0, 1);
    glVertex3d(-3, 0, 0);
    glVertex3d(3, 0, 0);
    glVertex3d(3, 3, 0);
    glVertex3d(-3, 3, 0);
    glEnd();
}

// Expects a 32-bit bitmap with unpadded rows and a point inside it; y counts from the top row.
std::uint32_t PixelAt(const Graphics::IBitmap& bitmap, int x, int y)
{
    return static_cast<const std::uint32_t*>(bitmap.GetPixels())[y * bitmap.GetSize().width + x];
}

TEST(OpenGLViewer, RendersTheSceneAndReadsItBackTopRowFirst)
{
    CCommandFunction render(DrawUpperHalf);
    auto* object = new C3DGLScriptObject;
    object->SetRenderCommand(&render);
    auto* root = new C3DCompositeObject;
    root->AddChild(object, nullptr);
    CGUI3DObjectViewer viewer(root);
    // The context is made on first use, so this has to be asked before RenderFrame.
    EXPECT_STREQ(viewer.GetVersion(), "") << "no context before the first use";
    viewer.SetSize(C2DSize(64, 64));
    viewer.SetTz(-2.0f);
    ASSERT_TRUE(viewer.RenderFrame());
    EXPECT_NE(std::string(viewer.GetVendor()), "");
    EXPECT_NE(std::string(viewer.GetRenderer()), "");
    EXPECT_NE(std::string(viewer.GetVersion()), "");
    // The reference is used again after the second RenderFrame below, so it relies on the viewer
    // keeping the same bitmap while the size stays the same.
    const Graphics::IBitmap& frame = *viewer.GetFrame();
    EXPECT_EQ(PixelAt(frame, 32, 8), 0xFFFF0000u) << "upper half";
    EXPECT_EQ(PixelAt(frame, 32, 56), 0u) << "cleared to transparent black";

    // The picture reaches the surface the widget is drawn on.
    Graphics::CDIBBitmap target(C2DSize(64, 64), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    viewer.OnDraw(*surface);
    surface.reset();
    EXPECT_EQ(PixelAt(target, 32, 8), 0xFFFF0000u);

    root->SetVisible(false);
    ASSERT_TRUE(viewer.RenderFrame());
    // Steps of 7 run from 0 to 63, so the samples include the corners and edges of the picture.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(PixelAt(frame, x, y), 0u) << "a hidden root draws nothing";
    object->Disconnect();
}

TEST(OpenGLViewer, ANewSizeGetsANewViewportAndPicture)
{
    CCommandFunction render(DrawUpperHalf);
    auto* object = new C3DGLScriptObject;
    object->SetRenderCommand(&render);
    CGUI3DObjectViewer viewer(object);
    viewer.SetTz(-2.0f);
    EXPECT_FALSE(viewer.RenderFrame()) << "no size, no frame";
    // Shrinks the view and then grows it back, so a viewport or bitmap left over from the previous
    // size would show.
    for (const C2DSize size : {C2DSize(64, 64), C2DSize(40, 16), C2DSize(64, 64)})
    {
        viewer.SetSize(size);
        ASSERT_TRUE(viewer.RenderFrame());
        const Graphics::IBitmap& frame = *viewer.GetFrame();
        ASSERT_EQ(frame.GetSize().width, size.width);
        ASSERT_EQ(frame.GetSize().height, size.height);
        // Probes three rows to either side of the middle, clear of the edge of the quad: rows 29
        // and 35 at height 64, rows 5 and 11 at height 16.
        EXPECT_EQ(PixelAt(frame, size.width / 2, size.height / 2 - 3), 0xFFFF0000u) << size.width;
        EXPECT_EQ(PixelAt(frame, size.width / 2, size.height / 2 + 3), 0u) << size.width;
    }
}

TEST(OpenGLViewer, ViewersTakeTurnsEachInItsOwnContext)
{
    CCommandFunction render(DrawUpperHalf);
    auto* object = new C3DGLScriptObject;
    object->SetRenderCommand(&render);
    CGUI3DObjectViewer drawing(object);
    auto* hidden = new C3DCompositeObject;
    hidden->SetVisible(false);
    CGUI3DObjectViewer empty(hidden);
    for (CGUI3DObjectViewer* viewer : {&drawing, &empty})
    {
        viewer->SetSize(C2DSize(32, 32));
        viewer->SetTz(-2.0f);
    }
    // Both viewers render before either frame is read, and the second round returns to the first
    // viewer after the other had its turn. Drawing into the wrong context could show as red in the
    // empty frame or as a missing quad in the other.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(drawing.RenderFrame());
        ASSERT_TRUE(empty.RenderFrame());
        EXPECT_EQ(PixelAt(*drawing.GetFrame(), 16, 4), 0xFFFF0000u) << round;
        EXPECT_EQ(PixelAt(*empty.GetFrame(), 16, 4), 0u) << round;
    }
}

TEST(OpenGLViewer, ChangesOfVisibleObjectsRedrawTheView)
{
    auto* root = new C3DCompositeObject;
    auto* child = new C3DGLScriptObject;
    CGUI3DObjectViewer viewer(root);
    // Counts the root's changed event, not rendered frames; no context is needed here.
    Testing::CCountCommand redraws;
    root->GetChangedEvent().AddListener(redraws);
    root->AddChild(child, nullptr);
    child->SetOpacity(0.5f);
    EXPECT_EQ(redraws.count, 2) << "the addition and the child's refresh";
    child->SetVisible(false);
    child->SetOpacity(0.25f);
    EXPECT_EQ(redraws.count, 3) << "hiding is a change, a hidden child's opacity is not";
}

/** A widget whose driver offers no context. */
class CNoContextWidget : public COpenGLWidget
{
protected:
    std::unique_ptr<Platform::OffscreenGL::CContext> CreateContext() override { return nullptr; }
};

TEST(OpenGLViewer, WithoutAContextDrawsNothingAndKeepsTheTextsEmpty)
{
    CNoContextWidget view;
    view.SetSize(C2DSize(64, 64));
    EXPECT_FALSE(view.RenderFrame());
    EXPECT_EQ(view.GetFrame(), nullptr);
    Graphics::CDIBBitmap target(C2DSize(64, 64), 32);
    // A marked pixel in the middle of the target, at index 32 x 64 + 32, must survive OnDraw:
    // without a frame the view may not even clear the surface.
    static_cast<std::uint32_t*>(target.GetPixels())[32 * 64 + 32] = 0xFF123456u;
    std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    view.OnDraw(*surface);
    surface.reset();
    EXPECT_EQ(PixelAt(target, 32, 32), 0xFF123456u);
    EXPECT_STREQ(view.GetVendor(), "");
    EXPECT_STREQ(view.GetRenderer(), "");
    EXPECT_STREQ(view.GetVersion(), "");
    // The wheel still works; a drag has no matrices to turn with.
    Testing::CMouseTestEvent wheel = Testing::CMouseTestEvent::Wheel(1);
    view.GetMouseTarget()->OnMouseWheel(wheel);
    // One wheel step from the initial depth 0 moves the scene 0.3 away.
    EXPECT_FLOAT_EQ(view.GetTz(), -0.3f);
    // The same 16-pixel drag turns a 64 x 64 viewer with a context by about 30 degrees; here the
    // angle must stay exactly 0.
    Testing::CMouseTestEvent down(C2DPoint(32, 32));
    Testing::CMouseTestEvent move(C2DPoint(48, 32));
    view.GetMouseTarget()->OnLeftButtonDown(down);
    view.GetMouseTarget()->OnMouseMove(move);
    view.GetMouseTarget()->OnLeftButtonUp(move);
    EXPECT_EQ(view.GetRy(), 0.0f);
}

} // namespace
} // namespace Velmor::GUI::OpenGL
