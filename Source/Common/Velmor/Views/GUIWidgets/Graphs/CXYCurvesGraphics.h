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

/** A parametric curve: for t from 0 to 1 the x curve gives the horizontal position and the y
    curve the vertical one, drawn as dots or joined by segments. A point with a NaN coordinate is
    left out; infinite ones leave the area as on the curve graph. */
class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : std::int32_t
    {
        kDots = 0,
        kCurve = 1
    };

    CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y);
    ~CXYCurvesGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void SetColor(const Graphics::SRGBColor& color);
    void SetPenStyle(std::int32_t style);
    /** Any value is stored; those other than kCurve draw dots. */
    void SetGraphStyle(std::int32_t style);
    EGraphStyle GetGraphStyle() const { return mGraphStyle; }
    void SetPositionsCount(std::int32_t count);
    std::int32_t GetPositionsCount() const { return mPositionsCount; }
    void SetAntiAlias(bool antiAlias);
    bool IsAntiAlias() const { return mAntiAlias; }
    /** A mode of 0 is stored without a redraw. */
    void SetAntiAliasMode(std::int32_t mode);
    void SetLineWidth(double width);

    double GetXExtraPixels() const { return (mX.GetYConfig().GetZoom() - 1.0) * mSize.width; }
    double GetYExtraPixels() const { return (mY.GetYConfig().GetZoom() - 1.0) * mSize.height; }
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChanged; }

    /** The values of t a drawing takes: the positions count, at most 16 a pixel of width and
        height together. */
    int GetDrawnPositionsCount() const;

private:
    void OnExtraPixelsChanged() { mExtraPixelsChanged.Notify(); }

    Controls::ICurveViewer& mX;
    Controls::ICurveViewer& mY;
    Graphics::SRGBColor mColor;
    std::int32_t mPenStyle = 0;
    EGraphStyle mGraphStyle = kDots;
    Core::CEventProvider mExtraPixelsChanged;
    bool mClamp = false;
    bool mAntiAlias = false;
    std::int32_t mAntiAliasMode = 6;
    std::int32_t mPositionsCount = 4;
    double mOpacity = 1.0;
    double mLineWidth = 1.0;
    Core::TCommand<CXYCurvesGraphics> mExtraPixelsCommand{this, &CXYCurvesGraphics::OnExtraPixelsChanged};
    Core::TCommand<CXYCurvesGraphics> mRedrawCommand{this, &CXYCurvesGraphics::RedrawAll};
};

/** XY_CURVES_GRAPH: two curve viewers sharing t and their drawer. The mouse passes through it. */
class CXYCurvesViewer : public GUI::CLightWidget
{
public:
    CXYCurvesViewer(Controls::IConstCurveObject* x = nullptr, Controls::IConstCurveObject* y = nullptr);
    ~CXYCurvesViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CCurveViewer& GetXViewer() { return mX; }
    Controls::CCurveViewer& GetYViewer() { return mY; }
    CXYCurvesGraphics& GetXYGraphics() { return mGraphics; }

private:
    Controls::CCurveViewer mX;
    Controls::CCurveViewer mY;
    CXYCurvesGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
