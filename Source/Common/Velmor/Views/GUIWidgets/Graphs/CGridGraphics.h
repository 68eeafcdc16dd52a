/*
 * Draws a grid over two axis configurations that the graphics only references; the widgets own
 * them, directly or inside a curve viewer, and pass them in. The setters for style, visibility and
 * subdivisions share one path that stores a changed value and asks for a redraw, and Draw then
 * reads the stored values. Configuration changes also ask for a redraw, while size and zoom
 * changes are announced through a separate event.
 */
#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Velmor/GUI/CLightWidget.h"

#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** The colour, pen style and width of one kind of grid line. */
struct SGridLineStyle
{
    Graphics::SRGBColor color;
    std::int32_t penStyle = 0;
    double width = 1.0;

    bool operator==(const SGridLineStyle&) const = default;
};

/** Vertical lines for an x axis and horizontal lines for a y axis: the origin line at each axis's
    default position, main lines at every position step and subdivisions between them, aligned
    with graphs over the same axis configurations. */
class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Both configurations must outlive this object, because its destructor still unregisters from
    // their events.
    CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y);
    ~CGridGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void ShowXLines(bool show);
    bool AreXLinesShown() const { return mXLines; }
    void ShowYLines(bool show);
    bool AreYLinesShown() const { return mYLines; }
    void SetColor(const Graphics::SRGBColor& color) { SetStyleMember(mMain.color, color); }
    void SetPenStyle(std::int32_t style) { SetStyleMember(mMain.penStyle, style); }
    void SetLineWidth(double width) { SetStyleMember(mMain.width, width); }
    void SetOriginColor(const Graphics::SRGBColor& color) { SetStyleMember(mOrigin.color, color); }
    void SetOriginPenStyle(std::int32_t style) { SetStyleMember(mOrigin.penStyle, style); }
    void SetOriginLineWidth(double width) { SetStyleMember(mOrigin.width, width); }
    void SetSubdivisionColor(const Graphics::SRGBColor& color) { SetStyleMember(mSubdivision.color, color); }
    void SetSubdivisionPenStyle(std::int32_t style) { SetStyleMember(mSubdivision.penStyle, style); }
    void SetSubdivisionLineWidth(double width) { SetStyleMember(mSubdivision.width, width); }
    const SGridLineStyle& GetMainStyle() const { return mMain; }
    const SGridLineStyle& GetOriginStyle() const { return mOrigin; }
    const SGridLineStyle& GetSubdivisionStyle() const { return mSubdivision; }
    // The count is not checked here; Draw passes it to ForEachGridLine as it is.
    void SetXSubdivisionCount(std::int32_t count) { SetStyleMember(mXSubdivisions, count); }
    std::int32_t GetXSubdivisionCount() const { return mXSubdivisions; }
    void SetYSubdivisionCount(std::int32_t count) { SetStyleMember(mYSubdivisions, count); }
    std::int32_t GetYSubdivisionCount() const { return mYSubdivisions; }

    // The pixels by which the zoomed axis exceeds the visible width: a zoom of 2.5 on a width of
    // 200 gives 300, a zoom of 1 gives 0, and a smaller zoom gives a negative number.
    double GetXExtraPixels() const { return (mX.GetZoom() - 1.0) * mSize.width; }
    double GetYExtraPixels() const { return (mY.GetZoom() - 1.0) * mSize.height; }
    // Notifies on a size or zoom change without comparing results, so a listener may find both
    // values unchanged, as after a resize at zoom 1.
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChanged; }

private:
    // T is deduced from both arguments, so a setter's parameter must have exactly the type of its
    // member, or the call does not compile. Writing the value already held returns early and costs
    // no redraw; floating-point widths are compared exactly, without a tolerance.
    template <class T>
    void SetStyleMember(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        RedrawAll();
    }
    void SelectStyle(Graphics::IDrawSurface& surface, const SGridLineStyle& style) const;
    void OnExtraPixelsChanged() { mExtraPixelsChanged.Notify(); }

    Controls::IParamViewerConfig& mX;
    Controls::IParamViewerConfig& mY;
    bool mXLines = true;
    bool mYLines = true;
    // The three styles start out alike, so origin and subdivision lines look like main lines until
    // a setter tells them apart.
    SGridLineStyle mMain;
    SGridLineStyle mOrigin;
    SGridLineStyle mSubdivision;
    Core::CEventProvider mExtraPixelsChanged;
    std::int32_t mXSubdivisions = 0;
    std::int32_t mYSubdivisions = 0;
    // Shared by the three styles: SelectStyle applies it to whichever colour it selects.
    double mOpacity = 1.0;
    // Both commands call back into this object through a stored pointer, so they are valid as
    // listeners only while it lives and stays at the same address.
    Core::TCommand<CGridGraphics> mRedrawCommand{this, &CGridGraphics::RedrawAll};
    Core::TCommand<CGridGraphics> mExtraPixelsCommand{this, &CGridGraphics::OnExtraPixelsChanged};
};

/** GRID: a grid over two parameter axes. The mouse passes through it. */
class CGUIGrid : public GUI::CLightWidget
{
public:
    CGUIGrid(const Objects::IConstParamInfo* xInfo = nullptr, const Objects::IConstParamInfo* yInfo = nullptr);
    ~CGUIGrid() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CParamViewerConfig& GetXConfig() { return mX; }
    Controls::CParamViewerConfig& GetYConfig() { return mY; }
    CGridGraphics& GetGridGraphics() { return mGraphics; }

private:
    // The configurations must stay declared above mGraphics: it registers with them when built and
    // unregisters when destroyed, and members are destroyed in reverse order.
    Controls::CParamViewerConfig mX;
    Controls::CParamViewerConfig mY;
    CGridGraphics mGraphics;
};

/** CURVE_GRID: a grid over a curve's two axes. */
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveGridViewer(Controls::IConstCurveObject* curve = nullptr);
    ~CGUICurveGridViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CCurveViewer& GetViewer() { return mViewer; }
    CGridGraphics& GetGridGraphics() { return mGraphics; }

private:
    // Owns the two configurations that mGraphics refers to, so it too must stay declared first.
    Controls::CCurveViewer mViewer;
    CGridGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
