#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Velmor/GUI/CLightWidget.h"

#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** Where a curve graph samples its curve: count points step pixels apart along the curve's x
    axis, first index first, in a frame whose x runs along the curve. */
struct SCurveSampling
{
    int count = 0;
    double step = 0.0;
    /** Pixels along the curve's x axis and across it. */
    int length = 0;
    int across = 0;
};

/** A curve of the model drawn as a line, bars or a filled area through its viewer's axes.
    Only positions reach it; a NaN position breaks the line, infinities leave the area. */
class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : std::int32_t
    {
        kCurve = 0,
        kBarGraph = 1,
        kFilled = 2
    };

    explicit CCurveGraphics(Controls::ICurveViewer& viewer);
    ~CCurveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void SetColor(const Graphics::SRGBColor& color);
    Graphics::SRGBColor GetColor() const { return mColor; }
    void SetPenStyle(std::int32_t style);
    std::int32_t GetPenStyle() const { return mPenStyle; }
    void SetGraphStyle(std::int32_t style);
    std::int32_t GetGraphStyle() const { return mGraphStyle; }
    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }
    void SetAntiAlias(bool antiAlias);
    bool IsAntiAlias() const { return mAntiAlias; }
    /** A mode of 0 is stored without a redraw. */
    void SetAntiAliasMode(std::int32_t mode);
    std::int32_t GetAntiAliasMode() const { return mAntiAliasMode; }
    void SetLineWidth(double width);
    double GetLineWidth() const { return mLineWidth; }

    /** Pixels by which the zoomed curve exceeds the area, for scroll bars. */
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChanged; }

    /** The samples a drawing takes at the current size and axes; count 0 draws nothing. */
    SCurveSampling GetSampling() const;

private:
    double Evaluate(double x, const SCurveSampling& sampling) const;
    double BasePosition() const;
    void DrawCurve(Graphics::IDrawSurface& surface, const SCurveSampling& sampling, bool filled);
    void DrawBars(Graphics::IDrawSurface& surface, const SCurveSampling& sampling);
    void OnExtraPixelsChanged() { mExtraPixelsChanged.Notify(); }

    Controls::ICurveViewer& mViewer;
    Graphics::SRGBColor mColor;
    std::int32_t mPenStyle = 0;
    std::int32_t mGraphStyle = kCurve;
    Core::CEventProvider mExtraPixelsChanged;
    bool mClamp = false;
    float mSampleRate = 1.0f;
    double mOpacity = 1.0;
    bool mAntiAlias = false;
    std::int32_t mAntiAliasMode = 6;
    double mLineWidth = 1.0;
    Core::TCommand<CCurveGraphics> mExtraPixelsCommand{this, &CCurveGraphics::OnExtraPixelsChanged};
    Core::TCommand<CCurveGraphics> mRedrawCommand{this, &CCurveGraphics::RedrawAll};
};

/** The CURVE_GRAPH widget: a curve viewer and its drawer. The mouse passes through it. */
class CGUICurveViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveViewer(Controls::IConstCurveObject* curve = nullptr);
    ~CGUICurveViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CCurveViewer& GetViewer() { return mViewer; }
    CCurveGraphics& GetCurveGraphics() { return mGraphics; }

private:
    Controls::CCurveViewer mViewer;
    CCurveGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
