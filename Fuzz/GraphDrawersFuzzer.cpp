// The graph, grid, ruler and colour-map drawers over random axes (positions counts up to
// 2^31 − 1, zooms, offsets, reverse, log scales, far or non-finite origins) and random curve and
// surface values (NaN and infinities among them), drawn into a 64 × 64 bitmap. Every drawer bounds
// its work by the pixels it fills, so each input draws in a bounded time; the harness checks that
// no drawing leaves the surface in cairo's error state, which would lose the rest of a frame.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/ICurveViewer.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/DrawTypes.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::GUIWidgets;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/** A value from a table of the awkward ones, or any double of the input. */
double AnyValue(Fuzz::CByteReader& in)
{
    static constexpr double kTable[] = {0.0, 1.0, 0.5, -1.0, 2.0, kNaN, kInf, -kInf, 1e300, -1e300, 1e-300, 0.1};
    const std::uint8_t pick = in.Byte();
    // A byte below 200 picks from the table, and one from 200 up reads a whole double. The byte
    // 17, for example, gives 17 % 12 = 5, which is NaN.
    if (pick < 200)
        return kTable[pick % std::size(kTable)];
    return in.Value<double>();
}

/** One axis: a parameter info and a viewer configuration over it, configured by the input. */
struct SAxis
{
    // The info is declared before the configuration that is connected to it, so it is also
    // destroyed after it.
    Objects::CParamInfo info;
    Controls::CParamViewerConfig config;

    // Fills the info, connects the configuration to it and only then sets the options of the view.
    // How many bytes are used depends on the input, as some choices read a further value.
    void Configure(Fuzz::CByteReader& in)
    {
        // The last two ranges are an empty one and one whose minimum is above its maximum.
        static constexpr double kRanges[][2] = {{0, 1}, {0, 100}, {-12, 12}, {20, 20000}, {1, 100}, {0, 0}, {5, -5}};
        const auto& range = kRanges[in.Byte() % std::size(kRanges)];
        const std::uint8_t kind = in.Byte();
        // Remainders 0 and 3 both give a real parameter, so half of the byte values do.
        const Objects::EParamType type = kind % 4 == 1   ? Objects::EParamType::Integer
                                         : kind % 4 == 2 ? Objects::EParamType::Boolean
                                                         : Objects::EParamType::Real;
        info.SetType(type);
        info.SetMinValue(range[0]);
        info.SetMaxValue(range[1]);
        // The origin: inside the range, or anywhere.
        info.SetDefaultValue(in.Bool() ? range[0] + (range[1] - range[0]) * (in.Byte() / 255.0) : AnyValue(in));
        config.Connect(info);
        // A byte below 240 picks one of these eleven counts: 21 gives 21 % 11 = 10, the largest
        // int. From 240 up any 32-bit number is read, negative ones included.
        static constexpr int kCounts[] = {-1, 0, 1, 2, 3, 5, 6, 11, 64, 1000, 2147483647};
        const std::uint8_t count = in.Byte();
        config.SetPositionsCount(count < 240 ? kCounts[count % std::size(kCounts)] : in.Value<std::int32_t>());
        // One bit for each option. A value of 10 is 8 + 2: a log scale and a zoom read from the
        // input, with no reverse and no offset. The zoom and the offset take bytes only when their
        // bit is set.
        const std::uint8_t flags = in.Byte();
        config.SetReverse((flags & 1) != 0);
        config.SetLogScale((flags & 2) != 0);
        config.SetPositionsZoomEnabled((flags & 4) != 0);
        if ((flags & 8) != 0)
            config.SetZoom(AnyValue(in));
        if ((flags & 16) != 0)
            config.SetOffset(AnyValue(in));
    }
};

/** Curve values from a small table of the input, looked up by the x position. */
class CFuzzCurveViewer final : public Controls::ICurveViewer
{
public:
    // Appends to the values, so it is meant to be called once for each viewer.
    void Configure(Fuzz::CByteReader& in)
    {
        mX.Configure(in);
        mY.Configure(in);
        mVertical = in.Bool();
        // Between 1 and 16 values, so a configured viewer has at least one to return.
        const int count = 1 + in.Byte() % 16;
        for (int i = 0; i < count; ++i)
            mValues.push_back(AnyValue(in));
    }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents[0]; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents[1]; }
    bool IsCapturing() const override { return false; }
    void SetVertical(bool vertical) override { mVertical = vertical; }
    bool IsVertical() const override { return mVertical; }
    const Controls::IParamViewerConfig& GetXConfig() const override { return mX.config; }
    Controls::IParamViewerConfig& GetXConfig() override { return mX.config; }
    const Controls::IParamViewerConfig& GetYConfig() const override { return mY.config; }
    Controls::IParamViewerConfig& GetYConfig() override { return mY.config; }
    // There is no curve object behind this viewer, so its values are to be had from GetPositionAt
    // alone.
    Controls::IConstCurveObject* GetCurve() override { return nullptr; }
    // The flag is ignored; the same position gives the same value either way.
    double GetPositionAt(bool, double x) const override { return Lookup(mValues, x); }
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mEvents[2]; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mEvents[3]; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mEvents[4]; }

    // Turns a position into an index into the values, and is static so that the surface viewer can
    // use it too. With four values, x = 0.5 gives 3.5, which is cut to index 3.
    static double Lookup(const std::vector<double>& values, double x)
    {
        if (values.empty())
            return 0.0;
        // The factor 7 makes nearby positions fall on different values. The sign is dropped, and a
        // NaN or an infinity is looked up as 0.
        const double at = std::isfinite(x) ? std::fabs(x) * 7.0 : 0.0;
        return values[static_cast<std::size_t>(std::fmod(at, static_cast<double>(values.size())))];
    }

private:
    SAxis mX, mY;
    bool mVertical = false;
    std::vector<double> mValues;
    // One provider for each kind of event, so that a listener to one is not attached to another.
    Core::CEventProvider mEvents[5];
};

// The same idea with three axes: random values stand behind the interface, and no surface object
// is offered.
class CFuzzSurfaceViewer final : public Controls::ISurfaceViewer
{
public:
    void Configure(Fuzz::CByteReader& in)
    {
        mX.Configure(in);
        mY.Configure(in);
        mZ.Configure(in);
        const int count = 1 + in.Byte() % 16;
        for (int i = 0; i < count; ++i)
            mValues.push_back(AnyValue(in));
    }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents[0]; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents[1]; }
    bool IsCapturing() const override { return false; }
    const Controls::IParamViewerConfig& GetXConfig() const override { return mX.config; }
    Controls::IParamViewerConfig& GetXConfig() override { return mX.config; }
    const Controls::IParamViewerConfig& GetYConfig() const override { return mY.config; }
    Controls::IParamViewerConfig& GetYConfig() override { return mY.config; }
    const Controls::IParamViewerConfig& GetZConfig() const override { return mZ.config; }
    Controls::IParamViewerConfig& GetZConfig() override { return mZ.config; }
    double GetPositionAt(bool, double x, double y) const override
    {
        // Folds the two positions into one for the shared lookup, with different weights so that
        // swapping x and y matters. With 16 values, x = 0.5 and y = 0.25 give 1.75, then 12.25,
        // and so index 12.
        return CFuzzCurveViewer::Lookup(mValues, x * 3.0 + y);
    }
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mEvents[2]; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mEvents[3]; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mEvents[4]; }
    Controls::IConstSurfaceObject* GetSurface() override { return nullptr; }

private:
    SAxis mX, mY, mZ;
    std::vector<double> mValues;
    Core::CEventProvider mEvents[5];
};

/** Draws into a 64 × 64 bitmap, clipped to a part of it, and checks cairo's state. */
void DrawChecked(Graphics::I2DGraphics& drawer, Fuzz::CByteReader& in)
{
    // Opacity 0 is among the choices, so a drawing that should show nothing is tried as well.
    static constexpr double kOpacities[] = {1.0, 0.5, 0.0};
    drawer.SetOpacity(kOpacities[in.Byte() % 3]);
    Graphics::CDIBBitmap target(Core::C2DSize(64, 64), 32);
    target.Clear();
    std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
    // The cairo context is reached through the surface, so that the clip and the final check act
    // on the same context the drawer uses.
    auto* cr = static_cast<cairo_t*>(surface->QueryInterface(Graphics::kCairoContextInterfaceId));
    if (in.Bool())
    {
        // The corner lies within the bitmap, at 0 to 63, but the rectangle may reach past its
        // edge, and a width or height of 0 leaves an empty clip.
        cairo_rectangle(cr, in.Byte() % 64, in.Byte() % 64, in.Byte() % 65, in.Byte() % 65);
        cairo_clip(cr);
    }
    drawer.Draw(*surface);
    // A cairo context keeps its first error, so one check after the drawing also finds an error
    // raised early in it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        Fuzz::Fail("GraphDrawers", cairo_status_to_string(cairo_status(cr)));
}

// Each side is 0 to 64, so an empty size is included and no size exceeds the bitmap.
Core::C2DSize AnySize(Fuzz::CByteReader& in) { return Core::C2DSize(in.Byte() % 65, in.Byte() % 65); }

} // namespace

VELMOR_FUZZ_TARGET(GraphDrawers)
{
    Fuzz::CByteReader in(data, size);
    static constexpr double kLineWidths[] = {1.0, 0.0, 2.5, 20.0};
    // The first byte picks one of seven drawers and the rest sets it up. In each case the viewer
    // or axis is declared before the drawer that refers to it, so it outlives the drawer.
    switch (in.Byte() % 7)
    {
    case 0:
    {
        CFuzzCurveViewer viewer;
        viewer.Configure(in);
        CCurveGraphics graph(viewer);
        graph.SetSize(AnySize(in));
        graph.SetGraphStyle(in.Byte() % 4);
        // Either the bits of any float, which may be NaN, negative or huge, or one of 1, 1/2, 1/3
        // and 1/4: a byte of 6 gives 1 / (1 + 2) = 1/3.
        graph.SetSampleRate(in.Bool() ? in.Value<float>() : 1.0f / (1 + in.Byte() % 4));
        graph.SetAntiAlias(in.Bool());
        // Takes any signed byte, so modes outside a drawer's own list are tried too.
        graph.SetAntiAliasMode(in.Value<std::int8_t>());
        graph.SetLineWidth(kLineWidths[in.Byte() % 4]);
        DrawChecked(graph, in);
        // Hit tests come after the drawing, at points from -128 to 127 on both axes, so both
        // inside and outside the graph. The answers are not checked; the calls only have to
        // return.
        for (int i = 0; i < 4; ++i)
            graph.HitTest(Core::C2DPoint(in.Value<std::int8_t>(), in.Value<std::int8_t>()));
        break;
    }
    case 1:
    {
        SAxis x, y;
        x.Configure(in);
        y.Configure(in);
        CGridGraphics grid(x.config, y.config);
        grid.SetSize(AnySize(in));
        // Half of the inputs take any 32-bit count, negative or very large, and the others a usual
        // one from 0 to 3. The same choice is made for y.
        grid.SetXSubdivisionCount(in.Bool() ? in.Value<std::int32_t>() : in.Byte() % 4);
        grid.SetYSubdivisionCount(in.Bool() ? in.Value<std::int32_t>() : in.Byte() % 4);
        grid.ShowXLines(in.Bool());
        grid.ShowYLines(in.Bool());
        DrawChecked(grid, in);
        break;
    }
    case 2:
    {
        SAxis axis;
        axis.Configure(in);
        CGUIRulerGraphics ruler(axis.config);
        ruler.SetSize(AnySize(in));
        ruler.SetOrientation(in.Byte() % 2);
        // The margin may be negative or wider than the ruler itself.
        ruler.SetMargin(in.Value<std::int8_t>());
        ruler.SetTextCentered(in.Bool());
        DrawChecked(ruler, in);
        break;
    }
    case 3:
    {
        // Two viewers with their own axes and values, so the two curves may differ in range, scale
        // and number of positions.
        CFuzzCurveViewer vx, vy;
        vx.Configure(in);
        vy.Configure(in);
        CXYCurvesGraphics xy(vx, vy);
        xy.SetSize(AnySize(in));
        xy.SetGraphStyle(in.Byte() % 3);
        // Any 32-bit count, or a small one from 0 to 255; this is set apart from the counts of the
        // axes.
        xy.SetPositionsCount(in.Bool() ? in.Value<std::int32_t>() : in.Byte());
        xy.SetLineWidth(kLineWidths[in.Byte() % 4]);
        xy.SetAntiAlias(in.Bool());
        DrawChecked(xy, in);
        break;
    }
    case 4:
    {
        CFuzzSurfaceViewer viewer;
        viewer.Configure(in);
        CGUISurfaceColorMapDrawer map(viewer);
        map.SetSize(AnySize(in));
        map.SetOrientation(in.Byte() % 2);
        map.SetSampleRate(in.Bool() ? in.Value<float>() : 1.0f);
        // The braces fix the order in which the three bytes are read, so an input gives the same
        // colour with any compiler.
        map.SetLowColor({in.Byte(), in.Byte(), in.Byte()});
        DrawChecked(map, in);
        break;
    }
    case 5:
    {
        SAxis axis;
        axis.Configure(in);
        CColorScaleGraphics scale(axis.config);
        scale.SetSize(AnySize(in));
        scale.SetOrientation(in.Byte() % 2);
        scale.SetHighColor({in.Byte(), in.Byte(), in.Byte()});
        DrawChecked(scale, in);
        break;
    }
    // Reached for remainder 6. This drawer is fed over time, so it is ticked before it is drawn.
    default:
    {
        CFuzzCurveViewer viewer;
        viewer.Configure(in);
        CGUICurveOverTimeColorMapDrawer map(viewer);
        double now = 0.0;
        // The drawer reads the time from this variable, so the test sets it without waiting and an
        // input replays the same way.
        map.SetClock([&now] { return now; });
        map.SetSize(AnySize(in));
        map.SetOrientation(in.Byte() % 2);
        map.SetSampleRate(in.Bool() ? in.Value<float>() : 1.0f);
        map.SetDuration(in.Bool() ? in.Value<std::int32_t>() : 5000);
        // The number of ticks, 0 to 7, is read once in the loop's initialiser and not again at
        // each pass. With none, the map is drawn before it has had a tick.
        for (int i = 0, ticks = in.Byte() % 8; i < ticks; ++i)
        {
            // A step is 50, so that seven of them reach 350, or any value, by which the clock may
            // run backwards, jump far ahead or become NaN.
            now += in.Bool() ? AnyValue(in) : 50.0;
            // On one byte value in four the size changes between ticks, so that a resize meets a
            // map already partly filled.
            if (in.Byte() % 4 == 0)
                map.SetSize(AnySize(in));
            map.Tick();
        }
        DrawChecked(map, in);
        break;
    }
    }
    return 0;
}
