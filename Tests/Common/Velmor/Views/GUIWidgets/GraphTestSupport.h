/*
 * Gives graph tests a curve viewer driven by a plain function and the means to look at what a
 * drawer produced. DrawInto renders a drawer into a transparent bitmap and returns it as an
 * SDrawn, whose pixels are then read by position or counted by alpha. Its two callbacks reach the
 * surface around the drawing, for instance to read the path with CurrentPath. WriteScreenshot puts
 * several results into one PNG. Pixels are taken as 32 bits with alpha in the top byte and rows
 * without padding.
 */
#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/ControlTypes.h"
#include "Velmor/Views/Controls/ICurveViewer.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/DrawTypes.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets::Testing
{

inline Objects::CParamInfo AxisInfo(double min, double max, double defaultValue)
{
    return Objects::CParamInfo(Objects::EParamType::Real, "axis", nullptr, nullptr, nullptr, min, max, defaultValue);
}

/** A curve viewer over real axis configurations whose curve is a function of the x position
    given by the test, so that NaN and infinities can be answered. */
class CFakeCurveViewer final : public Controls::ICurveViewer
{
public:
    // The x axis is fixed at 0..1 and only the y default can be chosen. An empty function is
    // accepted here but throws as soon as a position is evaluated.
    explicit CFakeCurveViewer(std::function<double(double)> curve, double yDefault = 0.0)
        : mXInfo(AxisInfo(0, 1, 0)), mYInfo(AxisInfo(0, 1, yDefault)), mX(&mXInfo), mY(&mYInfo), mCurve(std::move(curve))
    {
    }
    // The capture events exist so that listeners can be attached; nothing in this class raises
    // them, and IsCapturing stays false.
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBegin; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEnd; }
    bool IsCapturing() const override { return false; }
    void SetVertical(bool vertical) override { mVertical = vertical; }
    bool IsVertical() const override { return mVertical; }
    const Controls::IParamViewerConfig& GetXConfig() const override { return mX; }
    Controls::IParamViewerConfig& GetXConfig() override { return mX; }
    const Controls::IParamViewerConfig& GetYConfig() const override { return mY; }
    Controls::IParamViewerConfig& GetYConfig() override { return mY; }
    // There is no curve object behind this viewer, so code under test has to get its values
    // through GetPositionAt.
    Controls::IConstCurveObject* GetCurve() override { return nullptr; }
    // The flag is ignored and the result is passed on without clamping, which is how a test can
    // return NaN or a value outside 0..1.
    double GetPositionAt(bool, double x) const override
    {
        ++evaluations;
        return mCurve(x);
    }
    // Does nothing, so position counts set by a test remain in force.
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mChanged; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mConfigChanged; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mZoomChanged; }

    // Swaps the function silently; call RaiseChanged afterwards if listeners are to learn of it.
    void SetCurve(std::function<double(double)> curve) { mCurve = std::move(curve); }
    void RaiseChanged() { mChanged.Notify(); }
    void RaiseZoomChanged() { mZoomChanged.Notify(); }

    // Counts the calls of GetPositionAt and is mutable because that method is const. Nothing here
    // resets it, so measure one step by the difference.
    mutable long evaluations = 0;

private:
    // The infos have to stay declared before the configurations: those take the infos' addresses
    // during construction and are destroyed before them.
    Objects::CParamInfo mXInfo;
    Objects::CParamInfo mYInfo;
    Controls::CParamViewerConfig mX;
    Controls::CParamViewerConfig mY;
    std::function<double(double)> mCurve;
    bool mVertical = false;
    Core::CEventProvider mBegin, mEnd, mChanged, mConfigChanged, mZoomChanged;
};

/** A drawing of a drawable into a bitmap of its size, with pixel reads. */
struct SDrawn
{
    std::unique_ptr<Graphics::CDIBBitmap> bitmap;
    int width = 0;
    int height = 0;
    // Keeps its initial true in an SDrawn that is filled in by hand; DrawInto sets it from cairo's
    // status.
    bool cairoOk = true;

    // Does no bounds check, and width must be the bitmap's real width. In a bitmap 260 wide, (150,
    // 167) is element 167 * 260 + 150 = 43570.
    std::uint32_t At(int x, int y) const
    {
        return static_cast<const std::uint32_t*>(bitmap->GetPixels())[y * width + x];
    }
    /** Whether anything was painted at (x, y). */
    bool Painted(int x, int y) const { return (At(x, y) >> 24) != 0; }
    // Counts pixels with any alpha, however faint. It tells something only if the bitmap began
    // transparent; on a filled background it returns width * height.
    int PaintedCount() const
    {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count += Painted(x, y) ? 1 : 0;
        return count;
    }
};

// The surface hands out its context as an untyped pointer, so the interface id and the cast must
// match. The callers here use the context without destroying it.
inline cairo_t* CairoOf(Graphics::IDrawSurface& surface)
{
    return static_cast<cairo_t*>(surface.QueryInterface(Graphics::kCairoContextInterfaceId));
}

/** Draws on a transparent bitmap; before is run on the surface first (a clip, say), after once
    the drawing is done (to read the path, say). */
inline SDrawn DrawInto(Graphics::I2DGraphics& graphics,
                       const std::function<void(Graphics::IDrawSurface&)>& before = {},
                       const std::function<void(Graphics::IDrawSurface&)>& after = {})
{
    SDrawn drawn;
    // Read once, before drawing; the bitmap keeps this size even if drawing changes the drawer's
    // own.
    const Core::C2DSize size = graphics.GetSize();
    drawn.width = size.width;
    drawn.height = size.height;
    drawn.bitmap = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    // Painted and PaintedCount depend on untouched pixels having zero alpha.
    drawn.bitmap->Clear();
    std::unique_ptr<Graphics::IDrawSurface> surface(drawn.bitmap->CreateDrawSurface());
    if (before)
        before(*surface);
    graphics.Draw(*surface);
    // Cairo errors stick to the context, so one check after drawing also catches an earlier
    // failure. It is taken before the after callback, whose own errors therefore do not count.
    drawn.cairoOk = cairo_status(CairoOf(*surface)) == CAIRO_STATUS_SUCCESS;
    if (after)
        after(*surface);
    return drawn;
}

/** The current path of a surface in its user space, one entry per point, with whether the point
    starts a run. */
struct SPathPoint
{
    double x, y;
    bool move;
};

inline std::vector<SPathPoint> CurrentPath(Graphics::IDrawSurface& surface)
{
    std::vector<SPathPoint> points;
    cairo_path_t* path = cairo_copy_path(CairoOf(surface));
    // A path element is a header followed by its points, and length covers both. A move and two
    // lines have headers at 0, 2 and 4, giving three points with move true for the first. Curve
    // and close elements are stepped over without adding an entry.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length)
    {
        const cairo_path_data_t& d = path->data[i];
        if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO)
            points.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y, d.header.type == CAIRO_PATH_MOVE_TO});
    }
    cairo_path_destroy(path);
    return points;
}

/** Writes pictures side by side to the screenshot folder when VELMOR_SCREENSHOTS names one. */
inline void WriteScreenshot(const char* name, const std::vector<const SDrawn*>& shots, int scale = 1)
{
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    // Normal test runs leave the variable unset and write nothing.
    if (folder == nullptr || shots.empty())
        return;
    int width = 0, height = 0;
    for (const SDrawn* shot : shots)
    {
        // Each picture brings a gap of 4 unscaled pixels on its right, the last one too: a panel
        // of 260 x 200 at scale 3 makes an image of 792 x 600.
        width += (shot->width + 4) * scale;
        height = std::max(height, shot->height * scale);
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(out);
    // White paper, so transparent parts of a picture come out white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    int x = 0;
    for (const SDrawn* shot : shots)
    {
        // Wraps the bitmap's pixels without copying them, so the SDrawn must stay alive until this
        // surface is destroyed below.
        cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(shot->bitmap->GetPixels()),
                                                                 CAIRO_FORMAT_ARGB32, shot->width, shot->height,
                                                                 shot->width * 4);
        // Confines the shift and scale to one picture; otherwise the next would be moved and
        // enlarged on top of them.
        cairo_save(cr);
        cairo_translate(cr, x, 0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, s, 0, 0);
        // Applies to the source pattern just set, so it has to follow that call. Nearest sampling
        // keeps enlarged pixels as sharp squares.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
        x += (shot->width + 4) * scale;
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (std::string(folder) + "/" + name).c_str());
    cairo_surface_destroy(out);
}

} // namespace Velmor::DataModel::GUIWidgets::Testing
