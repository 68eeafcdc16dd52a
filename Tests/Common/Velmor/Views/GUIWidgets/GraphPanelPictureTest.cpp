/*
 * Sets up the graph drawers over fake curve viewers and real axis configurations, then paints them
 * one after another into a single white bitmap. A small lambda places a drawer by translating and
 * clipping the shared surface and restoring it afterwards. The curve history is fed beforehand by
 * ticks on a clock the test controls. The checks are coarse: cairo must report no error and one
 * pixel inside the history must differ from the background. The picture can also be written out
 * for viewing by eye.
 */
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{
namespace GraphPanelCases
{

using Core::C2DSize;
using Testing::AxisInfo;
using Testing::CFakeCurveViewer;

/** Every graph drawer laid out as an editor would: a grid under a filled curve with its two
    rulers and a zoom selection, a colour scale and a curve history, drawn into one bitmap. */
TEST(GraphPanelPictureTests, EveryGraphDrawerDrawsIntoOnePanel)
{
    // A damped sine around 0.5 with an amplitude of at most 0.35, so it stays within 0.15..0.85
    // and inside the viewer's 0..1 value axis.
    const auto wave = [](double x) { return 0.5 + 0.35 * std::sin(2 * M_PI * 1.5 * x) * std::exp(-x); };
    CFakeCurveViewer viewer(wave, 0.5);
    // Eleven positions make ten steps; 201 pixels have 200 gaps, 20 to a step. Likewise five
    // positions over 101 pixels give 25 to a step, so lines can fall on whole pixels.
    viewer.GetXConfig().SetPositionsCount(11);
    viewer.GetYConfig().SetPositionsCount(5);
    CGridGraphics grid(viewer.GetXConfig(), viewer.GetYConfig());
    grid.SetSize(C2DSize(201, 101));
    grid.SetColor({170, 170, 170});
    grid.SetOriginColor({80, 80, 80});
    grid.SetSubdivisionColor({225, 225, 225});
    grid.SetXSubdivisionCount(1);

    // A second viewer over the same function, so the position counts set above for the grid do not
    // reach the curve drawers.
    CFakeCurveViewer continuous(wave, 0.5);
    CCurveGraphics curve(continuous);
    curve.SetSize(C2DSize(201, 101));
    curve.SetColor({40, 110, 200});
    curve.SetGraphStyle(CCurveGraphics::kFilled);
    curve.SetOpacity(0.4);
    CCurveGraphics line(continuous);
    line.SetSize(C2DSize(201, 101));
    line.SetColor({20, 60, 140});
    line.SetAntiAlias(true);
    line.SetLineWidth(1.5);

    // The infos are declared before the configurations that take their addresses and so outlive
    // them. Six positions over 0..100 are 20 apart, five over -12..12 are 6 apart.
    Objects::CParamInfo xInfo = AxisInfo(0, 100, 0), yInfo = AxisInfo(-12, 12, -12);
    Controls::CParamViewerConfig xAxis(&xInfo), yAxis(&yInfo);
    xAxis.SetPositionsCount(6);
    yAxis.SetPositionsCount(5);
    CGUIRulerGraphics xRuler(xAxis), yRuler(yAxis);
    xRuler.SetSize(C2DSize(201, 16));
    yRuler.SetSize(C2DSize(46, 101));
    yRuler.SetOrientation(1);
    // This is a copy of the drawer's format; changing it has no effect until it is set back below.
    Graphics::CTextFormat right = yRuler.GetTextDrawer().GetTextFormat();
    right.horizontalAlignment = 2;
    yRuler.GetTextDrawer().SetTextFormat(right);

    CGUIXYZoomSelectorGraphics selection;
    selection.SetSize(C2DSize(201, 101));
    selection.SetColor(200, 30, 30);
    selection.SetSelection(Core::C2DRectangle(120, 20, 50, 40));

    Objects::CParamInfo scaleInfo = AxisInfo(0, 1, 0);
    Controls::CParamViewerConfig scaleAxis(&scaleInfo);
    CColorScaleGraphics scale(scaleAxis);
    scale.SetSize(C2DSize(201, 10));
    scale.SetLowColor({0, 0, 128});
    scale.SetHighColor({255, 220, 0});

    // Both are captured by reference below, so advancing them in the loop changes what the history
    // sees; they must outlive the viewer and the drawer.
    double now = 0.0, phase = 0.0;
    CFakeCurveViewer moving([&](double x) { return 0.5 + 0.45 * std::sin(2 * M_PI * (2 * x + phase)); });
    CGUICurveOverTimeColorMapDrawer history(moving);
    history.SetClock([&] { return now; });
    history.SetSize(C2DSize(201, 50));
    history.SetLowColor({0, 0, 128});
    history.SetHighColor({255, 220, 0});
    // Each tick samples the curve first and advances afterwards: the first sees time 0, the last
    // 2950. Over the 60 ticks the phase grows by 1.2, so the wave moves on by more than one full
    // period.
    for (int tick = 0; tick < 60; ++tick, now += 50.0, phase += 0.02)
        history.Tick();

    Testing::SDrawn panel;
    panel.width = 260;
    panel.height = 200;
    panel.bitmap = std::make_unique<Graphics::CDIBBitmap>(C2DSize(panel.width, panel.height), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(panel.bitmap->CreateDrawSurface());
    // The opaque white background reads as 0xFFFFFFFF, the value the pixel check at the end
    // compares against.
    Graphics::SelectSourceColor(*surface, 255, 255, 255, 1.0);
    Graphics::FillRectangle(*surface, Core::C2DRectangle(0, 0, panel.width, panel.height));
    // Lets a drawer work from its own origin and keeps it within its size. Without the restore the
    // offsets would add up: a second call at (50, 4) would land at (100, 8).
    const auto at = [&](Graphics::I2DGraphics& g, int x, int y) {
        surface->SaveState();
        surface->GetTransform().Translate(x, y);
        Graphics::ClipToRectangle(*surface, Core::C2DRectangle(Core::C2DPoint(), g.GetSize()));
        g.Draw(*surface);
        surface->RestoreState();
    };
    // Later drawers cover earlier ones, so the grid goes first, then the fill, the line on top of
    // it and the selection last.
    at(grid, 50, 4);
    at(curve, 50, 4);
    at(line, 50, 4);
    at(selection, 50, 4);
    at(yRuler, 2, 4);
    // The rows are stacked without overlap: the grid takes 4..104, this ruler 106..121, the scale
    // 126..135 and the history 142..191, all within the 200 rows.
    at(xRuler, 50, 106);
    at(scale, 50, 126);
    at(history, 50, 142);
    EXPECT_EQ(cairo_status(Testing::CairoOf(*surface)), CAIRO_STATUS_SUCCESS);
    EXPECT_NE(panel.At(50 + 100, 142 + 25), 0xFFFFFFFFu) << "the history is drawn";
    Testing::WriteScreenshot("graph-panel.png", {&panel}, 3);
}

} // namespace GraphPanelCases
} // namespace Velmor::DataModel::GUIWidgets
