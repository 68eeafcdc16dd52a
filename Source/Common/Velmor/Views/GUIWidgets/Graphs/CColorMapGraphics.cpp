/*
 * Paints a two-colour gradient, either over a model surface or along a parameter's axis as a
 * legend. Both drawers compute one premultiplied pixel per sample into a reused bitmap, then
 * stretch that bilinearly over the widget. Each widget owns a viewer or config and the drawer that
 * refers to it, and connects the drawer once both exist. Changes of the viewer or config redraw;
 * the map's colour setters raise the settings event, while the scale's redraw directly.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"

#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Graphics/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

std::uint32_t PremultipliedPixel(const Graphics::SRGBColor& color, int alpha)
{
    // Adding 127 rounds to the nearest value: 3 at alpha 128 gives (384 + 127) / 255 = 2, where
    // plain division gives 1. The alpha must be 0..255, or a channel would spill into its
    // neighbour.
    const auto scale = [alpha](std::uint8_t c) { return static_cast<std::uint32_t>((c * alpha + 127) / 255); };
    return static_cast<std::uint32_t>(alpha) << 24 | scale(color.r) << 16 | scale(color.g) << 8 | scale(color.b);
}

int AlphaOfOpacity(double opacity)
{
    const double alpha = opacity * 255.0 + 0.5;
    // The negated test also catches NaN. Both bounds are checked before the cast, which is
    // undefined for values an int cannot hold. An opacity of 0.5 gives 128.
    if (!(alpha > 0.0))
        return 0;
    return alpha >= 255.0 ? 255 : static_cast<int>(alpha);
}

int ColorMapSamples(const Controls::IParamViewerConfig& config, int pixels, float rate)
{
    const double n = config.GetVisiblePositionsCount();
    if (n == -1.0)
    {
        const float samples = static_cast<float>(pixels) * rate;
        // Also rejects a NaN or negative rate. 300 pixels at rate 0.5 give 150 samples.
        if (!(samples >= 1.0f))
            return 0;
        return samples >= kMaxColorMapSamples ? kMaxColorMapSamples : static_cast<int>(samples);
    }
    return BoundedCount(n, kMaxColorMapSamples);
}

Graphics::CDIBBitmap& CGrowingBitmap::Reserve(Core::C2DSize size)
{
    if (mBitmap != nullptr)
    {
        const Core::C2DSize current = mBitmap->GetSize();
        if (current.width >= size.width && current.height >= size.height)
            return *mBitmap;
        // Each dimension keeps its maximum, so 100 x 20 followed by 50 x 40 gives 100 x 40, and
        // alternating between the two no longer reallocates. Growing replaces the bitmap, so
        // earlier references and row pointers become invalid.
        size = Core::C2DSize(std::max(current.width, size.width), std::max(current.height, size.height));
    }
    mBitmap = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    mBitmap->Clear();
    return *mBitmap;
}

std::uint32_t* CGrowingBitmap::Row(int y)
{
    // Rows are spaced by the bitmap's real width, which may exceed the width last asked for.
    // Reserve must have been called before.
    return static_cast<std::uint32_t*>(mBitmap->GetPixels()) + static_cast<std::size_t>(y) * mBitmap->GetSize().width;
}

CColorMapDrawerBase::CColorMapDrawerBase(Core::IEventProvider& zoomChanged) : mZoomChanged(zoomChanged)
{
    mGradient.SetStartColor(mLow);
    mGradient.SetEndColor(mHigh);
    // The extra pixels are (zoom - 1) x size, for example 400 at zoom 3 over 200 pixels, so a
    // change of either must raise the event. The zoom event is held by reference and has to
    // outlive this object.
    mZoomChanged.AddListener(mExtraPixelsCommand);
    mSizeEvent.AddListener(mExtraPixelsCommand);
}

CColorMapDrawerBase::~CColorMapDrawerBase()
{
    mZoomChanged.PurgeListener(&mExtraPixelsCommand);
    mSizeEvent.PurgeListener(&mExtraPixelsCommand);
}

bool CColorMapDrawerBase::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CColorMapDrawerBase::SetLowColor(const Graphics::SRGBColor& color)
{
    if (color == mLow)
        return;
    mLow = color;
    mGradient.SetStartColor(color);
    mSettingsChanged.Notify();
}

void CColorMapDrawerBase::SetHighColor(const Graphics::SRGBColor& color)
{
    if (color == mHigh)
        return;
    mHigh = color;
    mGradient.SetEndColor(color);
    mSettingsChanged.Notify();
}

void CColorMapDrawerBase::SetSampleRate(float rate)
{
    if (rate == mSampleRate)
        return;
    mSampleRate = rate;
    mSettingsChanged.Notify();
}

void CColorMapDrawerBase::SetAntiAlias(bool antiAlias)
{
    if (antiAlias == mAntiAlias)
        return;
    mAntiAlias = antiAlias;
    mSettingsChanged.Notify();
}

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer)
    : CColorMapDrawerBase(*viewer.GetZoomChangedEventProvider()), mViewer(viewer)
{
    mViewer.GetChangedEventProvider()->AddListener(mRedrawCommand);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    mViewer.GetChangedEventProvider()->PurgeListener(&mRedrawCommand);
}

void CGUISurfaceColorMapDrawer::SetOrientation(std::int32_t orientation)
{
    if (orientation == mOrientation)
        return;
    mOrientation = orientation;
    RedrawAll();
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    // Stretching onto an empty area would leave the surface in cairo's error state.
    if (mSize.width < 1 || mSize.height < 1)
        return;
    int nx = ColorMapSamples(mViewer.GetXConfig(), mSize.width, mSampleRate);
    int ny = ColorMapSamples(mViewer.GetYConfig(), mSize.height, mSampleRate);
    BoundColorMapCells(nx, ny);
    const bool exchanged = mOrientation == 1;
    const int columns = exchanged ? ny : nx;
    const int rows = exchanged ? nx : ny;
    // Fewer than two samples on an axis leave nothing to interpolate: nothing is drawn.
    if (columns < 2 || rows < 2)
        return;
    mBitmap.Reserve(Core::C2DSize(columns, rows));
    const int alpha = AlphaOfOpacity(mOpacity);
    for (int j = 0; j < rows; ++j)
    {
        // Bitmap rows run downwards and positions upwards: with 3 rows, j = 0 fills row 2, the
        // bottom one.
        std::uint32_t* row = mBitmap.Row(rows - 1 - j);
        const double v = static_cast<double>(j) / (rows - 1);
        for (int i = 0; i < columns; ++i)
        {
            const double u = static_cast<double>(i) / (columns - 1);
            // The viewer takes x first. When exchanged, columns count y samples and rows x
            // samples, so v is passed as x and u as y.
            const double z = exchanged ? mViewer.GetPositionAt(true, v, u) : mViewer.GetPositionAt(true, u, v);
            row[i] = PremultipliedPixel(mGradient.GetColorAt(z), alpha);
        }
    }
    // The source is limited to the samples just written, as the bitmap may be larger from an
    // earlier draw.
    Graphics::DrawBitmap(surface, *mBitmap.Get(), Core::C2DRectangle(0, 0, columns, rows),
                         Core::C2DRectangle(0, 0, mSize.width, mSize.height), Graphics::kFilterBilinear, 1.0);
}

// The viewer is declared before the drawer, whose constructor already subscribes to its events.
// Destruction in reverse order lets the drawer unsubscribe while the viewer still exists.
CGUISurfaceColorMap::CGUISurfaceColorMap(Controls::IConstSurfaceObject* surface) : mViewer(surface), mDrawer(mViewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
    DisconnectGraphics();
}

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config) : mConfig(config)
{
    mGradient.SetStartColor({0, 0, 0});
    mGradient.SetEndColor({255, 255, 255});
    mConfig.GetConfigChangedEventProvider()->AddListener(mRedrawCommand);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
    mConfig.GetConfigChangedEventProvider()->PurgeListener(&mRedrawCommand);
}

bool CColorScaleGraphics::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CColorScaleGraphics::SetLowColor(const Graphics::SRGBColor& color)
{
    mGradient.SetStartColor(color);
    RedrawAll();
}

void CColorScaleGraphics::SetHighColor(const Graphics::SRGBColor& color)
{
    mGradient.SetEndColor(color);
    RedrawAll();
}

void CColorScaleGraphics::SetOrientation(std::int32_t orientation)
{
    if (orientation == mOrientation)
        return;
    mOrientation = orientation;
    RedrawAll();
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = mConfig.GetParamInfo();
    if (info == nullptr || mSize.width < 1 || mSize.height < 1)
        return;
    const bool horizontal = mOrientation == 0;
    const int n = ColorMapSamples(mConfig, horizontal ? mSize.width : mSize.height, 1.0f);
    if (n < 2)
        return;
    const int alpha = AlphaOfOpacity(mOpacity);
    const double min = info->GetMinValue();
    const double max = info->GetMaxValue();
    // One pixel thick, since the colour varies only along the axis; the final stretch fills the
    // thickness.
    mStrip.Reserve(horizontal ? Core::C2DSize(n, 1) : Core::C2DSize(1, n));
    for (int i = 0; i < n; ++i)
    {
        // Colours follow the value, not the position: if position 0.5 stands for 200 in a range of
        // 20..2000, t is 180 / 1980, about 0.09. A vertical strip starts at position 1 because its
        // row 0 is the top.
        const double step = static_cast<double>(i) / (n - 1);
        const double position = horizontal ? step : 1.0 - step;
        // A parameter without a range has one value everywhere: the scale then runs from the low to
        // the high colour along its positions rather than showing one colour.
        const double t = max == min ? position : (mConfig.PositionToValue(position) - min) / (max - min);
        const std::uint32_t pixel = PremultipliedPixel(mGradient.GetColorAt(t), alpha);
        if (horizontal)
            mStrip.Row(0)[i] = pixel;
        else
            mStrip.Row(i)[0] = pixel;
    }
    Graphics::DrawBitmap(surface, *mStrip.Get(),
                         horizontal ? Core::C2DRectangle(0, 0, n, 1) : Core::C2DRectangle(0, 0, 1, n),
                         Core::C2DRectangle(0, 0, mSize.width, mSize.height), Graphics::kFilterBilinear, 1.0);
}

CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo* info) : mConfig(info), mGraphics(mConfig)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
    // Has to happen here, as mGraphics, which GetGraphics returns, is destroyed once this body
    // ends.
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
