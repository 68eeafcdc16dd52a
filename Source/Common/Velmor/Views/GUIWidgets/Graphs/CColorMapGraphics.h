#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/GUI/CLightWidget.h"

#include <cstdint>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** A premultiplied 0xAARRGGBB word of a colour with an alpha of 0..255. */
std::uint32_t PremultipliedPixel(const Graphics::SRGBColor& color, int alpha);

/** The alpha byte of an opacity (× 255 + 0.5, truncated), NaN and values outside 0..1 held. */
int AlphaOfOpacity(double opacity);

/** Samples along a colour-map axis: the positions count + 0.5, or the pixels × rate of a
    continuous axis, at most kMaxColorMapSamples. */
int ColorMapSamples(const Controls::IParamViewerConfig& config, int pixels, float rate);

/** A 32-bit bitmap that grows to the sizes asked and never shrinks. */
class CGrowingBitmap
{
public:
    /** At least the size; the content is kept only when nothing had to grow. */
    Graphics::CDIBBitmap& Reserve(Core::C2DSize size);
    Graphics::CDIBBitmap* Get() { return mBitmap.get(); }
    std::uint32_t* Row(int y);

private:
    std::unique_ptr<Graphics::CDIBBitmap> mBitmap;
};

/** What the surface and the curve-over-time maps share: the two colours of their HSV gradient,
    the samples per pixel and a stored anti-alias flag, each raising the settings event when it
    changes; the opacity; the extra-pixels event, raised on a size or an axis zoom change. */
class CColorMapDrawerBase : public Graphics::C2DGraphicsBase
{
public:
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void SetLowColor(const Graphics::SRGBColor& color);
    void SetHighColor(const Graphics::SRGBColor& color);
    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }
    /** Stored only: the samples are always stretched bilinearly. */
    void SetAntiAlias(bool antiAlias);
    bool IsAntiAlias() const { return mAntiAlias; }
    Core::IEventProvider& GetSettingsChangedEvent() { return mSettingsChanged; }
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChanged; }

protected:
    explicit CColorMapDrawerBase(Core::IEventProvider& zoomChanged);
    ~CColorMapDrawerBase() override;

    Graphics::CHSVColorGradient mGradient;
    float mSampleRate = 1.0f;
    double mOpacity = 1.0;

private:
    void OnExtraPixelsChanged() { mExtraPixelsChanged.Notify(); }

    Core::IEventProvider& mZoomChanged;
    Graphics::SRGBColor mLow{0, 0, 0};
    Graphics::SRGBColor mHigh{255, 255, 255};
    bool mAntiAlias = false;
    Core::CEventProvider mSettingsChanged;
    Core::CEventProvider mExtraPixelsChanged;
    Core::TCommand<CColorMapDrawerBase> mExtraPixelsCommand{this, &CColorMapDrawerBase::OnExtraPixelsChanged};
};

/** A surface of the model as a two-dimensional colour plot: the surface's normalized value at
    each sample through a two-colour HSV gradient, stretched over the widget. */
class CGUISurfaceColorMapDrawer : public CColorMapDrawerBase
{
public:
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
    ~CGUISurfaceColorMapDrawer() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    /** 0: x horizontal, y vertical; 1: exchanged. */
    void SetOrientation(std::int32_t orientation);
    std::int32_t GetOrientation() const { return mOrientation; }

    double GetXExtraPixels() const { return (mViewer.GetXConfig().GetZoom() - 1.0) * mSize.width; }
    double GetYExtraPixels() const { return (mViewer.GetYConfig().GetZoom() - 1.0) * mSize.height; }

private:
    Controls::ISurfaceViewer& mViewer;
    CGrowingBitmap mBitmap;
    std::int32_t mOrientation = 0;
    Core::TCommand<CGUISurfaceColorMapDrawer> mRedrawCommand{this, &CGUISurfaceColorMapDrawer::RedrawAll};
};

/** SURFACE_COLORMAP_2DPLOT. The mouse passes through it. */
class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
    explicit CGUISurfaceColorMap(Controls::IConstSurfaceObject* surface = nullptr);
    ~CGUISurfaceColorMap() override;

    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    Controls::CSurfaceViewer& GetViewer() { return mViewer; }
    CGUISurfaceColorMapDrawer& GetDrawer() { return mDrawer; }

private:
    Controls::CSurfaceViewer mViewer;
    CGUISurfaceColorMapDrawer mDrawer;
};

/** The gradient itself along a parameter's axis, as a legend. */
class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
    ~CColorScaleGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void SetLowColor(const Graphics::SRGBColor& color);
    void SetHighColor(const Graphics::SRGBColor& color);
    /** 0 horizontal, otherwise vertical with the high colour on top. */
    void SetOrientation(std::int32_t orientation);
    std::int32_t GetOrientation() const { return mOrientation; }

private:
    Core::TCommand<CColorScaleGraphics> mRedrawCommand{this, &CColorScaleGraphics::RedrawAll};
    std::int32_t mOrientation = 0;
    Controls::IParamViewerConfig& mConfig;
    Graphics::CHSVColorGradient mGradient;
    CGrowingBitmap mStrip;
    double mOpacity = 1.0;
};

/** COLOR_SCALE. */
class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
    explicit CGUIColorScaleViewer(const Objects::IConstParamInfo* info = nullptr);
    ~CGUIColorScaleViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CParamViewerConfig& GetConfig() { return mConfig; }
    CColorScaleGraphics& GetScaleGraphics() { return mGraphics; }

private:
    Controls::CParamViewerConfig mConfig;
    CColorScaleGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
