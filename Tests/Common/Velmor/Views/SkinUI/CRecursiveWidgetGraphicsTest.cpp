/*
 * Draws a parent widget and its child through CRecursiveWidgetGraphics into a cairo image, then
 * reads pixels back. Each widget fills itself with one flat colour, so the colour at a point tells
 * which widget was drawn there. The test also checks that size, size event and transparency come
 * from the parent, and that a new size is passed on to it.
 */
#include "Velmor/Views/SkinUI/CRecursiveWidgetGraphics.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** A native widget filled with one colour. */
class CFilledWidget final : public GUI::CWidget
{
public:
    CFilledWidget(Core::C2DRectangle frame, double r, double g, double b) : mR(r), mG(g), mB(b) { SetFrame(frame); }
    void OnDraw(Graphics::IDrawSurface& surface) override
    {
        surface.GetSource().SetRGB(mR, mG, mB);
        surface.GetPath().Clear();
        // The origin is the widget's own corner, not its place in the parent: the child at x 20
        // still fills from 0.
        surface.GetPath().Rectangle(0, 0, GetFrame().GetWidth(), GetFrame().GetHeight());
        surface.FillPath();
    }

protected:
    // With an opaque widget, the transparency checked later can come from the opacity alone.
    bool IsOpaque() const override { return true; }

private:
    double mR, mG, mB;
};

std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(surface);
    // The stride counts bytes and may exceed the width, so the row is found on a byte pointer and
    // x is applied after the cast to 32-bit pixels.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The drawable shows the widget with its child widgets, at the widget's size, and tells the
// widget's transparency.
TEST(CRecursiveWidgetGraphicsTest, DrawsTheWidgetWithItsChildren)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    CFilledWidget parent(Core::C2DRectangle(0, 0, 40, 20), 1.0, 0.0, 0.0);
    CFilledWidget child(Core::C2DRectangle(20, 0, 20, 20), 0.0, 0.0, 1.0);
    GUI::CWidgetWindow view(backend, parent);
    ASSERT_TRUE(view.Create({0, 0}));
    ASSERT_TRUE(child.CreateInWidget(parent));

    CRecursiveWidgetGraphics image(parent);
    EXPECT_EQ(image.GetSize(), Core::C2DSize(40, 20));
    // Comparing addresses shows that the drawable hands out the parent's event itself.
    EXPECT_EQ(&image.GetSizeChangedEvent(), &parent.GetSizeChangedEvent());
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    {
        // The scope ends the draw surface, then the bitmap, before the pixels are read and the
        // target is destroyed.
        Graphics::CCairoBitmap bitmap(target);
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        image.Draw(*surface);
        surface->FlushToNative();
    }
    // The child covers x 20 to 39, so x 5 shows the parent's red and x 30 the child's blue.
    EXPECT_EQ(PixelAt(target, 5, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(target, 30, 10), 0xFF0000FFu);
    cairo_surface_destroy(target);

    EXPECT_FALSE(image.IsTransparent());
    parent.SetOpacity(0.5f);
    EXPECT_TRUE(image.IsTransparent());
    image.SetSize(Core::C2DSize(30, 10));
    EXPECT_EQ(parent.GetSize(), Core::C2DSize(30, 10));
}

} // namespace
} // namespace Velmor::AppEngine::Testing
