#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"

#include <array>
#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

/** The selection rectangle of the zoom selector: a one-pixel outline, empty at first. */
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override { return mRectangle.SetOpacity(opacity); }
    bool IsTransparent() override { return true; }

    /** Redraws the old rectangle, then the new one, when either changed. */
    void SetSelection(const Core::C2DRectangle& selection);
    Core::C2DRectangle GetSelection() const { return Core::C2DRectangle(mOrigin, mRectangle.GetSize()); }
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { mRectangle.SetColor(r, g, b); }

private:
    void Relay(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }

    Graphics::C2DRectangleGraphics mRectangle;
    Core::C2DPoint mOrigin;
    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> mRelay{this,
                                                                                   &CGUIXYZoomSelectorGraphics::Relay};
};

/** The six controls of the zoom selector, in their order. */
struct SZoomSelectorControls
{
    Controls::CParamControl& x;
    Controls::CParamControl& y;
    Controls::CParamControl& xZoom;
    Controls::CParamControl& yZoom;
    Controls::CParamControl& xOffset;
    Controls::CParamControl& yOffset;
};

/** A left drag selects the rectangle that the graph should show and sets both axes' zoom and
    offset on release; a right click, or a left click with the reset modifier, returns them to
    their defaults. While the mouse moves, the x and y parameters follow the pointer, as over
    the mouse coordinates pad. */
class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& widget,
                                   CGUIXYZoomSelectorGraphics& selection, const SZoomSelectorControls& controls);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    bool OnMouseMove(GUI::IMouseEvent& event) override;

    /** A modifier key code: 0 Alt (the default), 3 Ctrl. */
    void SetResetModifier(std::int32_t modifier) { mResetModifier = modifier; }
    bool IsDragging() const { return mDragging; }

private:
    std::array<Controls::CParamControl*, 4> ZoomAndOffset() const;
    void BeginAll();
    void EndAll();
    void ResetAll();
    /** The rectangle spanned by two points, both included. */
    static Core::C2DRectangle Spanned(Core::C2DPoint a, Core::C2DPoint b);

    GUI::CLightWidget& mWidget;
    CGUIXYZoomSelectorGraphics& mSelection;
    SZoomSelectorControls mControls;
    Core::C2DPoint mStart;
    bool mDragging = false;
    std::int32_t mResetModifier = 0;
};

/** XY_ZOOM_SELECT_PAD: a transparent pad over a graph that selects its zoomed area. */
class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
    CGUIXYZoomSelector(Controls::IParamObject* x = nullptr, Controls::IParamObject* y = nullptr,
                       Controls::IParamObject* xZoom = nullptr, Controls::IParamObject* yZoom = nullptr,
                       Controls::IParamObject* xOffset = nullptr, Controls::IParamObject* yOffset = nullptr);
    ~CGUIXYZoomSelector() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return mGraphics; }
    CGUIXYZoomSelectorMouseControl& GetMouseControl() { return mMouse; }
    Controls::CParamControl& GetXControl() { return mX; }
    Controls::CParamControl& GetYControl() { return mY; }
    Controls::CParamControl& GetXZoomControl() { return mXZoom; }
    Controls::CParamControl& GetYZoomControl() { return mYZoom; }
    Controls::CParamControl& GetXOffsetControl() { return mXOffset; }
    Controls::CParamControl& GetYOffsetControl() { return mYOffset; }

private:
    Controls::CParamControl mX, mY, mXZoom, mYZoom, mXOffset, mYOffset;
    CGUIXYZoomSelectorGraphics mGraphics;
    CGUIXYZoomSelectorMouseControl mMouse;
};

} // namespace Velmor::DataModel::GUIWidgets
