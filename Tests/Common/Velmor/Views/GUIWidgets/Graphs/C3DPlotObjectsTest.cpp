/*
 * Tests the 3D plot objects mostly through OpenGL feedback: an object is drawn in a current
 * context and the primitives come back as tokens with positions and colours, which are counted and
 * compared. Small models with known values over 0..1 make the expected geometry easy to work out.
 * Other tests render whole frames through the 3D viewer and read pixels, or only count change
 * notifications and need no context. Huge position counts recur to show that sampling is capped.
 * The last test composes grid, surface and curves into one picture.
 */
#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/Views/GUIWidgets/Graphs/Plot3DValueWrappers.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/Graphics/Bitmaps/IBitmap.h"
#include "Velmor/Math/CConstantBinaryFunction.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <limits>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using GUI::OpenGL::Testing::CCurrentGLContext;
using GUI::OpenGL::Testing::Feedback;
using GUI::OpenGL::Testing::SFeedbackPrimitive;
using Objects::CParamInfo;
using Objects::EParamType;

// The largest count an int can hold; drawing that honoured it literally would neither end in
// reasonable time nor fit a feedback buffer.
constexpr int kHugeCount3D = std::numeric_limits<int>::max();

CParamInfo UnitAxis3DInfo(double defaultValue = 0.0)
{
    return CParamInfo(EParamType::Real, "axis", nullptr, nullptr, nullptr, 0.0, 1.0, defaultValue);
}

/** A surface of one value over 0..1 x 0..1, its values 0..1. */
struct SConstant3DSurface
{
    // The z range of 0..1 is what the colour gradient is measured against: a value of 0 takes the
    // low colour and 1 the high one.
    explicit SConstant3DSurface(double value) : surface(new Math::CConstantBinaryFunction(value), true)
    {
        surface.GetInfoObject().SetXInfo(UnitAxis3DInfo());
        surface.GetInfoObject().SetYInfo(UnitAxis3DInfo());
        surface.GetInfoObject().SetZInfo(UnitAxis3DInfo());
    }
    Objects::CCaptureSurface surface;
};

// OpenGL reports a line segment drawn right after a stipple reset with its own token, so both
// kinds count as lines. A strip of four segments gives one reset token and three plain ones,
// counted as 4.
int CountFeedbackTokens(const std::vector<SFeedbackPrimitive>& primitives, GLfloat token)
{
    int count = 0;
    for (const SFeedbackPrimitive& p : primitives)
        count += p.token == token || (token == GL_LINE_TOKEN && p.token == GL_LINE_RESET_TOKEN) ? 1 : 0;
    return count;
}

TEST(ColorSurface3D, SamplesEachAxisByItsPositionsWithinTheBound)
{
    CCurrentGLContext context;
    // Feedback needs a current context, so the test stops here if none could be made.
    ASSERT_TRUE(context);
    struct SCase
    {
        int xPositions;
        int yPositions;
        // n samples on an axis bound n - 1 quads, so 2 x 2 positions give one and a single
        // position gives none, whatever the other axis has. 4095 therefore means a limit of 4096
        // samples per axis.
        int quads;
    };
    // Continuous axes take 128 samples; far more positions than can be drawn are spread over the
    // same extent.
    const SCase cases[] = {{-1, -1, 127 * 127}, {2, 2, 1}, {1, 5, 0}, {5, 0, 0}, {kHugeCount3D, 2, 4095}, {2, kHugeCount3D, 4095}};
    for (const SCase& c : cases)
    {
        SConstant3DSurface model(0.5);
        C3DColorSurface surface;
        surface.GetSurfaceViewer().Connect(&model.surface);
        surface.GetSurfaceViewer().GetXConfig().SetPositionsCount(c.xPositions);
        surface.GetSurfaceViewer().GetYConfig().SetPositionsCount(c.yPositions);
        // The time limit is generous and meant to catch a loop that runs over the requested count
        // although few primitives come out.
        const auto started = std::chrono::steady_clock::now();
        // The larger buffer is for the densest case: 127 * 127 quads make 32258 triangles.
        const auto primitives = Feedback([&] { surface.Draw(); }, 1 << 21);
        SCOPED_TRACE(testing::Message() << c.xPositions << " x " << c.yPositions);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        // Each quad reaches feedback as two triangles.
        EXPECT_EQ(CountFeedbackTokens(primitives, GL_POLYGON_TOKEN), 2 * c.quads);
        // With no vertices the extremes below would keep their starting values and the checks
        // would fail.
        if (c.quads == 0)
            continue;
        // Started far outside the plot so that the first vertex replaces them. The extremes show
        // that a capped axis is still spread over its full range and not cut off after 4096 steps.
        double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
        for (const SFeedbackPrimitive& p : primitives)
            for (const auto& v : p.vertices)
            {
                lowX = std::min(lowX, v.position[0]);
                highX = std::max(highX, v.position[0]);
                lowY = std::min(lowY, v.position[1]);
                highY = std::max(highY, v.position[1]);
                // An assertion ends the test at the first wrong vertex, instead of reporting
                // thousands.
                ASSERT_NEAR(v.position[2], 0.5, 1e-4);
            }
        EXPECT_NEAR(lowX, 0.0, 1e-4);
        EXPECT_NEAR(highX, 1.0, 1e-4);
        EXPECT_NEAR(lowY, 0.0, 1e-4);
        EXPECT_NEAR(highY, 1.0, 1e-4);
    }
}

TEST(ColorSurface3D, ColoursFollowTheGradientAndStyleSetsThePrimitives)
{
    CCurrentGLContext context;
    ASSERT_TRUE(context);
    // The two ends of the z range, where the colour must be purely the low or the high one.
    for (double value : {0.0, 1.0})
    {
        SConstant3DSurface model(value);
        C3DColorSurface surface;
        surface.GetSurfaceViewer().Connect(&model.surface);
        surface.GetSurfaceViewer().GetXConfig().SetPositionsCount(3);
        surface.GetSurfaceViewer().GetYConfig().SetPositionsCount(3);
        surface.SetLowColor(0, 0, 255);
        surface.SetHighColor(255, 0, 0);
        surface.SetOpacity(0.5f);
        const auto primitives = Feedback([&] { surface.Draw(); });
        // Three positions per axis make 2 x 2 quads, each of two triangles: 8.
        ASSERT_EQ(primitives.size(), 8u);
        // Colour components arrive as fractions of 255, and the opacity arrives as alpha: blue at
        // half opacity is 0, 0, 1, 0.5.
        const std::array<double, 4> expected = value == 0.0 ? std::array<double, 4>{0, 0, 1, 0.5}
                                                            : std::array<double, 4>{1, 0, 0, 0.5};
        for (const SFeedbackPrimitive& p : primitives)
            for (const auto& v : p.vertices)
                for (int i = 0; i < 4; ++i)
                    ASSERT_NEAR(v.color[i], expected[i], 1e-3) << "value " << value;
    }
    struct SStyle
    {
        int style;
        GLfloat token;
    };
    // Style 7 lies outside the known 0..2 and is expected to draw filled, as 2 does.
    for (const SStyle s : {SStyle{0, GL_POINT_TOKEN}, SStyle{1, GL_LINE_TOKEN}, SStyle{2, GL_POLYGON_TOKEN},
                           SStyle{7, GL_POLYGON_TOKEN}})
    {
        // No model is connected here; the surface must still draw its single quad.
        C3DColorSurface surface;
        surface.GetSurfaceViewer().GetXConfig().SetPositionsCount(2);
        surface.GetSurfaceViewer().GetYConfig().SetPositionsCount(2);
        surface.SetDrawStyle(s.style);
        const auto primitives = Feedback([&] { surface.Draw(); });
        // Without this an empty result would pass the next check as 0 equal to 0.
        ASSERT_FALSE(primitives.empty());
        EXPECT_EQ(CountFeedbackTokens(primitives, s.token), static_cast<int>(primitives.size())) << "style " << s.style;
    }
}

TEST(ColorSurface3D, AConstantSurfaceColoursTheViewersPixel)
{
    SConstant3DSurface model(1.0);
    auto* surface = new C3DColorSurface;
    surface->GetSurfaceViewer().Connect(&model.surface);
    surface->SetLowColor(0, 0, 255);
    surface->SetHighColor(255, 128, 0);
    // Centred on the axis of view, one unit in front of the camera's default distance.
    surface->SetPosition(-0.5f, -0.5f, -1.0f);
    auto* root = new GUI::OpenGL::C3DCompositeObject;
    root->AddChild(surface, nullptr);
    GUI::OpenGL::CGUI3DObjectViewer viewer(root);
    viewer.SetSize(Core::C2DSize(64, 64));
    viewer.SetTz(-2.0f);
    ASSERT_TRUE(viewer.RenderFrame());
    const auto* pixels = static_cast<const std::uint32_t*>(viewer.GetFrame()->GetPixels());
    // The centre pixel, element 32 * 64 + 32 = 2080, as ARGB: opaque, red 255, green 128, blue 0,
    // which is the high colour.
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFFFF8000u);
    EXPECT_EQ(pixels[2 * 64 + 2], 0u) << "outside the surface";
}

TEST(ColorSurface3D, NonFiniteValuesRenderWithoutHarm)
{
    // 1e300 is finite as a double but far beyond what a float can hold, so it covers overflow on
    // the way to single precision.
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 1e300})
    {
        SConstant3DSurface model(value);
        auto* surface = new C3DColorSurface;
        surface->GetSurfaceViewer().Connect(&model.surface);
        GUI::OpenGL::CGUI3DObjectViewer viewer(surface);
        viewer.SetSize(Core::C2DSize(32, 32));
        viewer.SetTz(-2.0f);
        // Only the success of the frame is checked; what gets painted for such values is left
        // open.
        EXPECT_TRUE(viewer.RenderFrame()) << value;
        surface->GetSurfaceViewer().Disconnect();
    }
}

TEST(ColorSurface3D, ModelChangesAndSettingsRefresh)
{
    SConstant3DSurface model(0.25);
    C3DColorSurface surface;
    surface.GetSurfaceViewer().Connect(&model.surface);
    GUI::OpenGL::Testing::CCountCommand changes;
    surface.GetChangedEvent().AddListener(changes);
    // Replacing the function in the model must pass through the connected viewer and reach the
    // surface's listeners once.
    model.surface.SetValue(Math::CConstantBinaryFunction(0.75));
    EXPECT_EQ(changes.count, 1);
    // White and style 2 are what a new surface already has, so neither call may raise the event.
    surface.SetHighColor(255, 255, 255);
    surface.SetDrawStyle(2);
    EXPECT_EQ(changes.count, 1) << "unchanged settings";
    // Two settings that really change, one notification each: 1 + 2 = 3.
    surface.SetLowColor(1, 2, 3);
    surface.SetDrawStyle(1);
    EXPECT_EQ(changes.count, 3);
}

/** The x of each line across x (parallel to y in the plane z = z default), in drawing order. */
std::vector<double> GridLinesAcrossX(const std::vector<SFeedbackPrimitive>& primitives, double zDefault)
{
    std::vector<double> xs;
    for (const SFeedbackPrimitive& p : primitives)
    {
        // Triangles and points are skipped; a line has exactly two vertices.
        if (p.vertices.size() != 2)
            continue;
        const auto& a = p.vertices[0].position;
        const auto& b = p.vertices[1].position;
        // A match has the same x at both ends, lies wholly in the plane z = zDefault and runs more
        // than 0.5 along y. Lines that run along z fail the plane test, so of the two lines drawn
        // per x step one is kept.
        if (std::abs(a[0] - b[0]) < 1e-6 && std::abs(a[2] - zDefault) < 1e-4 && std::abs(b[2] - zDefault) < 1e-4 &&
            std::abs(a[1] - b[1]) > 0.5)
            xs.push_back(a[0]);
    }
    return xs;
}

TEST(Grid3D, LinesStepFromTheDefaultPointUpThenDown)
{
    CCurrentGLContext context;
    ASSERT_TRUE(context);
    // Declared before the grid, whose configurations connect to them. The x default of 0.3 is off
    // centre so that the upward and downward parts differ in length.
    const CParamInfo x = UnitAxis3DInfo(0.3), y = UnitAxis3DInfo(0.5), z = UnitAxis3DInfo(0.0);
    C3DGrid grid;
    grid.GetXConfig().Connect(x);
    grid.GetYConfig().Connect(y);
    grid.GetZConfig().Connect(z);
    const auto primitives = Feedback([&] { grid.Draw(); });
    // Steps of 0.1 from the default: eight lines from 0.3 up to 1.0, then three from 0.2 down to
    // 0.0. The default itself appears once.
    const std::vector<double> expected = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0.2, 0.1, 0.0};
    // The lines across x come first: two per step.
    const std::vector<SFeedbackPrimitive> acrossX(primitives.begin(),
                                                  primitives.begin() + std::min<std::size_t>(22, primitives.size()));
    // Of the 22 lines handed over, 11 lie in the plane of the z default, one per x step.
    const std::vector<double> xs = GridLinesAcrossX(acrossX, 0.0);
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], expected[i], 1e-4) << i;
    // Two lines per step of each axis: 11 on x, 11 on y (from 0.5), 11 on z (from 0).
    EXPECT_EQ(CountFeedbackTokens(primitives, GL_LINE_TOKEN), 2 * 33);
    // The grid's colour was not set, so this is its default grey; the first vertex of each line
    // stands for the whole.
    for (const SFeedbackPrimitive& p : primitives)
        EXPECT_NEAR(p.vertices[0].color[0], 225.0 / 255.0, 1e-3);
}

TEST(Grid3D, FewPositionsDrawNothingAndHugeCountsStayBounded)
{
    CCurrentGLContext context;
    ASSERT_TRUE(context);
    const CParamInfo unit = UnitAxis3DInfo(0.5);
    C3DGrid grid;
    grid.GetXConfig().Connect(unit);
    grid.GetYConfig().Connect(unit);
    grid.GetZConfig().Connect(unit);
    // A single position on one axis is enough to suppress the whole grid, although x and z still
    // have theirs.
    grid.GetYConfig().SetPositionsCount(1);
    EXPECT_TRUE(Feedback([&] { grid.Draw(); }).empty());
    grid.GetYConfig().SetPositionsCount(kHugeCount3D);
    grid.GetXConfig().SetPositionsCount(kHugeCount3D);
    // Zoom is raised together with the huge counts so that the two cannot combine to defeat the
    // limit.
    grid.GetXConfig().SetZoom(1e6);
    const auto started = std::chrono::steady_clock::now();
    const auto primitives = Feedback([&] { grid.Draw(); }, 1 << 22);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_FALSE(primitives.empty()) << "the feedback buffer held every line";
    // Two lines per step, with up to 4096 steps upward and 4096 downward on x and on y, and 11 on
    // z: 2 * (8192 + 8192 + 11) = 32790 at most.
    EXPECT_LE(CountFeedbackTokens(primitives, GL_LINE_TOKEN), 2 * (2 * 4096 + 2 * 4096 + 11));
}

TEST(XYZCurves3D, TheCurveAndItsRibbonFollowBothCurves)
{
    CCurrentGLContext context;
    ASSERT_TRUE(context);
    struct SCase
    {
        int positions;
        // n positions give n - 1 segments, none for 0 or 1, and a count beyond the limit of 4096
        // gives 4095.
        int segments;
    };
    for (const SCase c : {SCase{1, 0}, SCase{0, 0}, SCase{2, 1}, SCase{5, 4}, SCase{kHugeCount3D, 4095}})
    {
        Objects::CCaptureCurve xCurve, yCurve; // identities over 0..1
        for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve})
        {
            curve->GetInfoObject().SetXInfo(UnitAxis3DInfo());
            // A default of 0.25 keeps the ribbon's axis apart from the curve, except where the
            // curve passes through that value.
            curve->GetInfoObject().SetYInfo(UnitAxis3DInfo(0.25));
        }
        C3DXYZCurves curves;
        curves.GetXCurveViewer().Connect(&xCurve);
        curves.GetYCurveViewer().Connect(&yCurve);
        curves.SetColor(255, 0, 0);
        curves.SetPositionsCount(c.positions);
        const auto primitives = Feedback([&] { curves.Draw(); }, 1 << 20);
        SCOPED_TRACE(c.positions);
        EXPECT_EQ(CountFeedbackTokens(primitives, GL_LINE_TOKEN), c.segments);
        // Each segment also spans one quad of the ribbon, which arrives as two triangles.
        EXPECT_EQ(CountFeedbackTokens(primitives, GL_POLYGON_TOKEN), 2 * c.segments);
        for (const SFeedbackPrimitive& p : primitives)
        {
            // The ribbon is drawn at half the opacity of the line.
            const double alpha = p.token == GL_POLYGON_TOKEN ? 0.5 : 1.0;
            for (const auto& v : p.vertices)
            {
                ASSERT_NEAR(v.color[3], alpha, 1e-3);
                // On the diagonal, or on the ribbon's axis through the value default (0.25, 0.25).
                const bool onCurve = std::abs(v.position[0] - v.position[2]) < 1e-4 &&
                                     std::abs(v.position[1] - v.position[2]) < 1e-4;
                const bool onAxis = std::abs(v.position[0] - 0.25) < 1e-4 && std::abs(v.position[1] - 0.25) < 1e-4;
                ASSERT_TRUE(onCurve || onAxis) << v.position[0] << ", " << v.position[1] << ", " << v.position[2];
            }
        }
    }
}

TEST(Plot3DValues, DrawStyleAndPositionsCountArePublishedAsTheyAre)
{
    C3DColorSurface surface;
    auto style = CreateDrawStyleParam(surface, "surface.draw_style");
    // A new surface draws filled, which is style 2.
    EXPECT_EQ(style->GetValue(), 2.0);
    EXPECT_EQ(style->GetInfo().GetMinValue(), 0.0);
    EXPECT_EQ(style->GetInfo().GetMaxValue(), 2.0);
    style->SetValue(1.0);
    EXPECT_EQ(surface.GetDrawStyle(), E3DDrawStyle::kWireframe);
    // One above the published maximum of 2: the range is information for the user of the parameter
    // and not a limit on writes.
    style->SetValue(3.0);
    EXPECT_EQ(static_cast<int>(surface.GetDrawStyle()), 3) << "handed over unchanged";
    char* text = nullptr;
    // The call stores a newly allocated array in text. It belongs to the caller and is released
    // with delete[] before the pointer is used for the next call.
    style->GetInfo().GetValueToText()->ValueToText(text, style->GetValue());
    EXPECT_STREQ(text, "Out Of Bounds");
    delete[] text;
    style->GetInfo().GetValueToText()->ValueToText(text, 1.0);
    EXPECT_STREQ(text, "wireframe");
    delete[] text;

    C3DXYZCurves curves;
    auto count = CreateCurvesPositionsCountParam(curves, "curves.positions_count");
    EXPECT_EQ(count->GetValue(), 1024.0);
    // The largest 32-bit int, which a double represents exactly.
    EXPECT_EQ(count->GetInfo().GetMaxValue(), 2147483647.0);
    // The fraction is dropped, not rounded, so 64.7 becomes 64.
    count->SetValue(64.7);
    EXPECT_EQ(curves.GetPositionsCount(), 64);
}

/** z = (1 + sin(2 pi x) cos(2 pi y)) / 2 over the unit square. */
class CRipple3D final : public Math::IBinaryFunction
{
public:
    // The function has no state, so there is nothing to store or restore, and Clone can return a
    // fresh instance.
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "ripple"; }
    double Evaluate(double x, double y) const override
    {
        // Sine times cosine lies in -1..1, so the result fills 0..1: at (0.25, 0) it is 1 and at
        // (0.75, 0) it is 0, which brings out both ends of the gradient.
        return 0.5 + 0.5 * std::sin(2 * 3.141592653589793 * x) * std::cos(2 * 3.141592653589793 * y);
    }
    IBinaryFunction* Clone() const override { return new CRipple3D; }
};

TEST(Viewer3D, ASurfaceOverItsGridAndACurveMakeAPicture)
{
    Objects::CCaptureSurface model(new CRipple3D, true);
    model.GetInfoObject().SetXInfo(UnitAxis3DInfo());
    model.GetInfoObject().SetYInfo(UnitAxis3DInfo());
    model.GetInfoObject().SetZInfo(UnitAxis3DInfo());
    Objects::CCaptureCurve xCurve, yCurve;
    for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve})
    {
        curve->GetInfoObject().SetXInfo(UnitAxis3DInfo());
        curve->GetInfoObject().SetYInfo(UnitAxis3DInfo());
    }
    // One info serves all three axes of the grid and is declared ahead of it.
    const CParamInfo axis = UnitAxis3DInfo(0.0);
    auto* grid = new C3DGrid;
    grid->GetXConfig().Connect(axis);
    grid->GetYConfig().Connect(axis);
    grid->GetZConfig().Connect(axis);
    grid->SetColor(160, 160, 170);
    auto* surface = new C3DColorSurface;
    surface->GetSurfaceViewer().Connect(&model);
    // 33 positions make 32 steps per axis, so the surface consists of 1024 quads.
    surface->GetSurfaceViewer().GetXConfig().SetPositionsCount(33);
    surface->GetSurfaceViewer().GetYConfig().SetPositionsCount(33);
    surface->SetLowColor(0, 64, 255);
    surface->SetHighColor(255, 32, 0);
    auto* curves = new C3DXYZCurves;
    curves->GetXCurveViewer().Connect(&xCurve);
    curves->GetYCurveViewer().Connect(&yCurve);
    curves->SetColor(255, 255, 0);
    curves->SetPositionsCount(64);
    auto* root = new GUI::OpenGL::C3DCompositeObject;
    // Shifts the unit cube that holds all three children to -0.5..0.5 on each axis, centred on the
    // origin of the root's parent space.
    root->SetPosition(-0.5f, -0.5f, -0.5f);
    root->AddChild(grid, nullptr);
    root->AddChild(surface, nullptr);
    root->AddChild(curves, nullptr);
    GUI::OpenGL::CGUI3DObjectViewer viewer(root);
    viewer.SetSize(Core::C2DSize(240, 180));
    viewer.SetTz(-2.2f);
    viewer.SetRx(-55.0f);
    viewer.SetRz(-30.0f);
    ASSERT_TRUE(viewer.RenderFrame());
    const auto* pixels = static_cast<const std::uint32_t*>(viewer.GetFrame()->GetPixels());
    int drawn = 0;
    // Counts pixels with any alpha. More than a fifth of the 43200, that is over 8640, must be
    // painted, but not all of them, since some background has to remain around the plot.
    for (int i = 0; i < 240 * 180; ++i)
        drawn += pixels[i] >> 24 != 0 ? 1 : 0;
    EXPECT_GT(drawn, 240 * 180 / 5);
    EXPECT_LT(drawn, 240 * 180);
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr)
    {
        // Cairo wraps the frame's pixels without copying, so the viewer must still hold the frame
        // here. The const cast is needed because cairo takes a writable pointer, though the
        // surface is only read.
        cairo_surface_t* shot = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, 240, 180, 240 * 4);
        cairo_surface_write_to_png(shot, (std::string(folder) + "/viewer-3d-surface-grid-curve.png").c_str());
        cairo_surface_destroy(shot);
    }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
